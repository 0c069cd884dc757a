// The kit's own small decoders (TGA, PCX, WBMP, PGX, Sun raster, SKA); the first byte picks one.
#include "platform/imaging/cxfile.h"
#include "platform/imaging/cximagepcx.h"
#include "platform/imaging/cximagepgx.h"
#include "platform/imaging/cximageras.h"
#include "platform/imaging/cximageska.h"
#include "platform/imaging/cximagetga.h"
#include "platform/imaging/cximagewbmp.h"

template <class T>
static void run(const uint8_t *data, size_t size)
{
    CxFile file(data, size);
    T img;
    if (img.Decode(&file) && img.IsValid() && img.GetWidth() * uint64_t(img.GetHeight()) <= 512 * 512) {
        img.RotateLeft();
        img.IncreaseBpp(24);
        img.MakeBitmap();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 6) {
    case 0: run<CxImageTGA>(data + 1, size - 1); break;
    case 1: run<CxImagePCX>(data + 1, size - 1); break;
    case 2: run<CxImageWBMP>(data + 1, size - 1); break;
    case 3: run<CxImagePGX>(data + 1, size - 1); break;
    case 4: run<CxImageRAS>(data + 1, size - 1); break;
    default: run<CxImageSKA>(data + 1, size - 1); break;
    }
    return 0;
}
