#include "platform/imaging/cximageraw.h"

#include "platform/imaging/cxfile.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <memory>

namespace {

// Takes the place of LibRaw's default handler, which prints to stderr; failures are still seen
// through the return codes.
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
    // Until the header is read LibRaw knows no picture: its default limit (2 GB of raw data) is
    // lowered to the most any picture the kit holds can need (see below).
    const uint64_t limit = GetMaxMemory(), rawBudget = limit / 3 * 8;
    d.params.max_raw_memory_mb = unsigned(std::max<uint64_t>(rawBudget >> 20, 1));
    if (raw->open_buffer(const_cast<uint8_t *>(hFile->Current()), hFile->Remaining()) != LIBRAW_SUCCESS)
        return false;
    const uint32_t width = d.sizes.width, height = d.sizes.height;
    if (width == 0 || height == 0 || d.sizes.raw_width == 0 || d.sizes.raw_height == 0)
        return false;
    if (WantsDimensionsOnly())
        return SetDimensionsOnly(width, height, 24, CXIMAGE_FORMAT_RAW);

    // The picture the kit holds is developed at full size, or, from a colour filter (the usual
    // sensor), at half size when full size would not fit the pixel limit: four sensor pixels give
    // one. LibRaw keeps the sensor's data while it develops from it, two bytes a sample, a sample a
    // pixel under a filter and up to four without one (which develops at full size only). For a
    // picture the kit holds that is at most 8/3 of the pixel limit (a half-size picture at the limit
    // from four pixels of two bytes each, or a full-size one from four samples a pixel), and what it
    // develops into as much again: LibRaw may take what this picture's data needs, no more.
    const bool filtered = d.idata.filters != 0;
    const bool fullSize = FitsMaxMemory(width, height, 24);
    if (!fullSize && !(filtered && FitsMaxMemory(std::max(width / 2, 1u), std::max(height / 2, 1u), 24)))
        return false;
    const uint64_t planes = filtered || d.idata.colors == 1 ? 1 : 4;
    const uint64_t rawBytes = uint64_t(std::max<uint32_t>(d.sizes.raw_width, width))
                            * (uint64_t(std::max<uint32_t>(d.sizes.raw_height, height)) + 8) * 2 * planes;
    if (rawBytes > rawBudget)
        return false;
    d.params.max_raw_memory_mb = unsigned(std::max<uint64_t>((rawBytes + (1u << 20) - 1) >> 20, 1));
    if (!fullSize)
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
