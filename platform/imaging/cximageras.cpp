/*
 * Decodes a Sun raster held in memory, with its big-endian 32-byte header, optional colour map and
 * rows padded to 16 bits. Decode validates the header fields in an order that keeps the later size
 * arithmetic from wrapping, then reports the size or calls Create. Every row, stored plain or
 * run-length encoded, passes through one line buffer before it is copied or reordered into the
 * bitmap. The read position and run state are shared by all rows, so rows must be decoded in
 * sequence.
 */
#include "platform/imaging/cximageras.h"

#include "platform/imaging/cxfile.h"
#include "platform/imaging/ximabytes_p.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kMagic = 0x59A66A95;
enum { RT_OLD = 0, RT_STANDARD = 1, RT_BYTE_ENCODED = 2, RT_FORMAT_RGB = 3 };

} // namespace

CxImageRAS::CxImageRAS()
    : CxImage(CXIMAGE_FORMAT_RAS)
{
}

bool CxImageRAS::Decode(CxFile *hFile)
{
    if (!hFile || hFile->Remaining() < 32)
        return false;
    const uint8_t *h = hFile->Current();
    const size_t size = hFile->Remaining();
    if (ximabytes::be32(h) != kMagic)
        return false;
    const uint32_t width = ximabytes::be32(h + 4), height = ximabytes::be32(h + 8), depth = ximabytes::be32(h + 12);
    const uint32_t type = ximabytes::be32(h + 20), mapType = ximabytes::be32(h + 24), mapLength = ximabytes::be32(h + 28);
    if (width == 0 || height == 0 || (depth != 1 && depth != 8 && depth != 24 && depth != 32))
        return false;
    // size is at least 32 here, so size - 32 cannot wrap; bounding mapLength by it keeps dataStart
    // inside the data.
    if (type > RT_FORMAT_RGB || mapType > 1 || (mapType == 0 && mapLength != 0) || mapLength > size - 32)
        return false;
    // The map holds three equal tables, and more than 256 entries would overrun pal.
    if (mapType == 1 && (mapLength % 3 != 0 || mapLength / 3 > 256))
        return false;
    const uint32_t bpp = depth <= 8 ? depth : 24;
    // Rows are padded to 16 bits.
    const uint64_t lineBytes = ((uint64_t(width) * depth + 15) / 16) * 2;
    // With this cap the product with a 32-bit height below still fits in 64 bits.
    if (lineBytes > 0x7FFFFFFF)
        return false;
    const size_t dataStart = 32 + size_t(mapLength);
    // An encoded body has no size that could be foretold from the header, so its truncation shows
    // up only while the rows are unpacked.
    if (type != RT_BYTE_ENCODED && lineBytes * height > size - dataStart)
        return false;  // truncated
    if (WantsDimensionsOnly())
        return SetDimensionsOnly(width, height, bpp, CXIMAGE_FORMAT_RAS);
    if (!Create(width, height, bpp, CXIMAGE_FORMAT_RAS))
        return false;

    // For 24 and 32 bits a map may be present too; dataStart skips it and it is not used.
    if (bpp <= 8) {
        RGBQUAD pal[256] = {};
        const uint32_t n = mapLength / 3;
        if (n > 0) {
            const uint8_t *m = h + 32;  // all reds, then all greens, then all blues
            for (uint32_t i = 0; i < n; ++i)
                pal[i] = RGBQUAD{m[2 * n + i], m[n + i], m[i], 0};
        } else if (depth == 1) {
            pal[0] = RGBQUAD{255, 255, 255, 0};  // without a map, 0 is white and 1 black
        } else {
            for (int i = 0; i < 256; ++i)
                pal[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
        }
        SetPalette(pal, 256);
    }

    std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
    const uint8_t *src = h + dataStart;
    const size_t avail = size - dataStart;
    size_t in = 0;
    unsigned runLeft = 0;
    uint8_t runValue = 0;
    const unsigned pixelBytes = depth == 32 ? 4 : 3;
    for (uint32_t y = 0; y < height; ++y) {
        if (type == RT_BYTE_ENCODED) {
            // 0x80 0x00 is one 0x80; 0x80 n v is n + 1 copies of v; any other byte stands for itself.
            for (size_t i = 0; i < line.size(); ++i) {
                if (runLeft == 0) {
                    if (in >= avail)
                        return false;
                    const uint8_t b = src[in++];
                    if (b != 0x80) {
                        runValue = b;
                        runLeft = 1;
                    } else {
                        if (in >= avail)
                            return false;
                        const uint8_t count = src[in++];
                        if (count == 0) {
                            runValue = 0x80;
                            runLeft = 1;
                        } else {
                            if (in >= avail)
                                return false;
                            runValue = src[in++];
                            runLeft = count + 1u;
                        }
                    }
                }
                line[i] = runValue;
                --runLeft;
            }
        } else {
            std::memcpy(line.data(), src + in, line.size());
            in += line.size();
        }
        if (IsCancelled())
            return false;
        uint8_t *dst = GetBits(height - 1 - y);
        if (bpp <= 8) {
            // The file pads rows to 2 bytes and the bitmap has its own row length, so the shorter
            // of the two is copied.
            std::memcpy(dst, line.data(), std::min<size_t>(line.size(), GetEffWidth()));
        } else {
            // Standard rasters store blue, green, red (after a pad byte at 32 bits); the RGB type
            // stores red first.
            const uint8_t *p = line.data() + (depth == 32 ? 1 : 0);
            // At 32 bits p starts one byte in and moves by four, so p[2] of the last pixel is
            // exactly the last byte of its data.
            for (uint32_t x = 0; x < width; ++x, p += pixelBytes, dst += 3) {
                if (type == RT_FORMAT_RGB)
                    dst[0] = p[2], dst[1] = p[1], dst[2] = p[0];
                else
                    dst[0] = p[0], dst[1] = p[1], dst[2] = p[2];
            }
        }
    }
    return true;
}
