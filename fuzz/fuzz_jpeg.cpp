// The JPEG path as the viewer drives it: a target size (taken from the input's length, so the same
// bytes always take the same path), the scaled decode with its profile, and a dimensions-only read.
#include "fuzzkitlimit.h"
#include "platform/imaging/cxfile.h"
#include "platform/imaging/cximagejpg.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CxImage img;
    static const int targets[4][2] = {{0, 0}, {500, 500}, {1000, 0}, {64, 48}};
    img.SetJpegTargetSize(targets[size % 4][0], targets[size % 4][1]);
    if (size % 7 == 0)
        img.SetEscape(CXIMAGE_ESCAPE_DIMENSIONS);
    if (size % 5 == 0)
        img.SetCodecOption(CxImageJPG::DECODE_QUANTIZE | CxImageJPG::DECODE_DITHER, CXIMAGE_FORMAT_JPG);
    // Pictures that claim more than a quarter megapixel are only measured: a larger decode runs the
    // same code over more rows, and would slow the fuzzer a hundredfold. The size limits have tests
    // of their own.
    {
        CxFile probeFile(data, size);
        CxImageJPG probe;
        probe.SetEscape(CXIMAGE_ESCAPE_DIMENSIONS);
        if (probe.Decode(&probeFile) && uint64_t(probe.GetWidth()) * probe.GetHeight() > 512u * 512)
            return 0;
    }
    CxFile file(data, size);
    CxImageJPG jpg;
    jpg.CopyInfo(img);
    if (jpg.Decode(&file)) {
        if (jpg.bIccProfile != (jpg.pIccProfile != nullptr))
            std::abort();
        std::free(jpg.pIccProfile);
        // Small pictures only: resampling a huge one would measure the fuzzer's patience, not the decoder.
        if (jpg.IsValid() && uint64_t(jpg.GetWidth()) * jpg.GetHeight() <= 128 * 128) {
            jpg.Resample(long(jpg.GetWidth() / 2 + 1), long(jpg.GetHeight() / 2 + 1), 2);
            jpg.MakeBitmap();
        }
    } else if (jpg.pIccProfile || jpg.bIccProfile) {
        std::abort();  // the error path clears the members
    }
    return 0;
}
