#include "platform/imaging/cximageraw.h"

#include "platform/imaging/cxfile.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <memory>

namespace {

void quietDataError(void *, const char *, const int) {}

} // namespace

CxImageRAW::CxImageRAW()
    : CxImage(CXIMAGE_FORMAT_RAW)
{
}

bool CxImageRAW::Decode(CxFile *hFile)
{
    if (!hFile || hFile->Remaining() < 16)
        return false;
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->set_dataerror_handler(quietDataError, nullptr);
    libraw_data_t &d = raw->imgdata;
    d.params.max_raw_memory_mb = unsigned(std::max<uint64_t>(GetMaxMemory() >> 20, 1));
    if (raw->open_buffer(const_cast<uint8_t *>(hFile->Current()), hFile->Remaining()) != LIBRAW_SUCCESS)
        return false;
    const uint32_t width = d.sizes.width, height = d.sizes.height;
    if (width == 0 || height == 0 || d.sizes.raw_width == 0 || d.sizes.raw_height == 0)
        return false;
    if (WantsDimensionsOnly())
        return SetDimensionsOnly(width, height, 24, CXIMAGE_FORMAT_RAW);

    // LibRaw works on four 16-bit samples a pixel; a picture too large for that at full size is
    // developed at half size, which the viewer shrinks to the screen anyway.
    if (uint64_t(d.sizes.raw_width) * d.sizes.raw_height * 2 > GetMaxMemory())
        return false;
    if (uint64_t(width) * height * 8 > GetMaxMemory())
        d.params.half_size = 1;
    d.params.user_flip = 0;   // rows as stored; the viewer turns by the EXIF orientation itself
    d.params.output_bps = 8;
    d.params.use_camera_wb = 1;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
        return false;
    int err = 0;
    libraw_processed_image_t *img = raw->dcraw_make_mem_image(&err);
    if (!img)
        return false;
    bool ok = false;
    if (img->type == LIBRAW_IMAGE_BITMAP && img->bits == 8 && (img->colors == 3 || img->colors == 1) && img->width
        && img->height && uint64_t(img->width) * img->height * img->colors <= img->data_size
        && Create(img->width, img->height, img->colors == 3 ? 24 : 8, CXIMAGE_FORMAT_RAW)) {
        if (img->colors == 1)
            SetGrayPalette();
        const size_t rowBytes = size_t(img->width) * img->colors;
        for (uint32_t y = 0; y < img->height; ++y) {
            const uint8_t *src = img->data + size_t(y) * rowBytes;
            uint8_t *dst = GetBits(img->height - 1 - y);
            if (img->colors == 1) {
                std::copy(src, src + rowBytes, dst);
            } else {
                for (uint32_t x = 0; x < img->width; ++x, src += 3, dst += 3) {
                    dst[0] = src[2];
                    dst[1] = src[1];
                    dst[2] = src[0];
                }
            }
        }
        ok = true;
    }
    LibRaw::dcraw_clear_mem(img);
    return ok;
}
