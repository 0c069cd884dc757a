// The camera raw decoder on any bytes.
#include "fuzzdecoder.h"
#include "platform/imaging/cximageraw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzDecode(data, size, CxImageRAW());
    return 0;
}
