// The GIF decoder on any bytes.
#include "fuzzdecoder.h"
#include "platform/imaging/cximagegif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzDecode(data, size, CxImageGIF());
    return 0;
}
