// The PNG decoder on any bytes.
#include "fuzzdecoder.h"
#include "platform/imaging/cximagepng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzDecode(data, size, CxImagePNG());
    return 0;
}
