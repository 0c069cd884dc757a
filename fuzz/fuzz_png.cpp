// The PNG decoder on any bytes.
#include "platform/imaging/cxfile.h"
#include "platform/imaging/cximagepng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CxFile file(data, size);
    CxImagePNG img;
    if (img.Decode(&file) && img.IsValid() && img.GetWidth() * uint64_t(img.GetHeight()) <= 512 * 512) {
        // What the viewer does next with a decoded picture.
        img.Resample(long(img.GetWidth() / 2 + 1), long(img.GetHeight() / 3 + 1), 2);
        img.RotateRight();
        img.IncreaseBpp(24);
        img.MakeBitmap();
    }
    return 0;
}
