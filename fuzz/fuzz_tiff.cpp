// The TIFF decoder on any bytes.
#include "fuzzdecoder.h"
#include "platform/imaging/cximagetif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzDecode(data, size, CxImageTIF());
    return 0;
}
