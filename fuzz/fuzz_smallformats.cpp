// The kit's own small decoders (TGA, PCX, WBMP, PGX, Sun raster, SKA); the first byte picks one.
#include "fuzzdecoder.h"
#include "platform/imaging/cximagepcx.h"
#include "platform/imaging/cximagepgx.h"
#include "platform/imaging/cximageras.h"
#include "platform/imaging/cximageska.h"
#include "platform/imaging/cximagetga.h"
#include "platform/imaging/cximagewbmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 6) {
    case 0: fuzzDecode(data + 1, size - 1, CxImageTGA()); break;
    case 1: fuzzDecode(data + 1, size - 1, CxImagePCX()); break;
    case 2: fuzzDecode(data + 1, size - 1, CxImageWBMP()); break;
    case 3: fuzzDecode(data + 1, size - 1, CxImagePGX()); break;
    case 4: fuzzDecode(data + 1, size - 1, CxImageRAS()); break;
    default: fuzzDecode(data + 1, size - 1, CxImageSKA()); break;
    }
    return 0;
}
