/*
 * Decodes colour-mapped, grey and true-colour TGA pictures, plain or run-length encoded. Decode
 * checks the header fields against each other, locates the colour map and pixel data behind the
 * optional ID block, and then reports the size or calls Create. A single loop takes one pixel at a
 * time from the stream and works out its place from the running count and the origin bits, so
 * packets can ignore row ends. from16 serves both 16-bit map entries and 16-bit pixels.
 */
#include "platform/imaging/cximagetga.h"

#include "platform/imaging/cxfile.h"
#include "platform/imaging/ximabytes_p.h"

#include <vector>

namespace {

// A 15- or 16-bit pixel (x RRRRR GGGGG BBBBB, little-endian) as blue, green, red.
inline void from16(const uint8_t *p, uint8_t *bgr)
{
    const unsigned v = ximabytes::le16(p);
    const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    // The top bits are repeated at the bottom so that the full range is reached: 31 becomes 248 |
    // 7 = 255 and 16 becomes 128 | 4 = 132.
    bgr[0] = uint8_t(b << 3 | b >> 2);
    bgr[1] = uint8_t(g << 3 | g >> 2);
    bgr[2] = uint8_t(r << 3 | r >> 2);
}

} // namespace

CxImageTGA::CxImageTGA()
    : CxImage(CXIMAGE_FORMAT_TGA)
{
}

bool CxImageTGA::Decode(CxFile *hFile)
{
    if (!hFile || hFile->Remaining() < 18)
        return false;
    const uint8_t *h = hFile->Current();
    const size_t size = hFile->Remaining();
    const unsigned idLength = h[0], mapType = h[1], type = h[2];
    const unsigned mapFirst = ximabytes::le16(h + 3), mapLength = ximabytes::le16(h + 5), mapDepth = h[7];
    const uint32_t width = ximabytes::le16(h + 12), height = ximabytes::le16(h + 14);
    const unsigned depth = h[16], descriptor = h[17];

    // The format has no signature, so every field must make sense before anything is believed.
    const bool mapped = type == 1 || type == 9, grey = type == 3 || type == 11, rle = type >= 9;
    if (mapType > 1 || !(mapped || grey || type == 2 || type == 10) || width == 0 || height == 0)
        return false;
    // The last condition keeps pal[mapFirst + i] within its 256 entries.
    if (mapped && (mapType != 1 || depth != 8 || mapLength == 0 || mapFirst + mapLength > 256))
        return false;
    if (mapType == 1 && mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32)
        return false;
    if (grey && depth != 8)
        return false;
    if (!mapped && !grey && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return false;

    // A true-colour or grey file may carry a map as well; its bytes are counted so that they can
    // be skipped. A depth of 15 rounds up to 2 bytes.
    const size_t mapBytes = mapType == 1 ? size_t(mapLength) * ((mapDepth + 7) / 8) : 0;
    size_t pos = 18 + idLength;
    if (pos + mapBytes > size)
        return false;
    const uint8_t *map = h + pos;
    pos += mapBytes;
    const unsigned bytesPP = (depth + 7) / 8;
    const uint64_t pixels = uint64_t(width) * height;
    // This covers the whole plain body at once, which is why the plain branch of the loop has no
    // bounds test of its own.
    if (!rle && pixels * bytesPP > size - pos)
        return false;  // truncated
    if (WantsDimensionsOnly())
        return SetDimensionsOnly(width, height, mapped || grey ? 8 : 24, CXIMAGE_FORMAT_TGA);
    if (!Create(width, height, mapped || grey ? 8 : 24, CXIMAGE_FORMAT_TGA))
        return false;

    if (mapped) {
        RGBQUAD pal[256] = {};
        const unsigned entry = (mapDepth + 7) / 8;
        for (unsigned i = 0; i < mapLength; ++i) {
            const uint8_t *e = map + size_t(i) * entry;
            uint8_t bgr[3];
            if (entry == 2)
                from16(e, bgr);
            else
                bgr[0] = e[0], bgr[1] = e[1], bgr[2] = e[2];
            // Entries go in at their absolute index, so pixel values are stored later without
            // subtracting mapFirst. Indices outside the map show black.
            pal[mapFirst + i] = RGBQUAD{bgr[0], bgr[1], bgr[2], 0};
        }
        SetPalette(pal, 256);
    }

    // Pixels in stream order from the origin corner: bottom-left unless the descriptor says top
    // (bit 5) or right (bit 4). Run-length packets may cross rows.
    const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
    const uint8_t *src = h + pos;
    const size_t avail = size - pos;
    size_t in = 0;
    uint64_t done = 0;
    unsigned runLeft = 0;
    bool runIsRepeat = false;
    const uint8_t *runPixel = nullptr;
    while (done < pixels) {
        const uint8_t *px;
        if (!rle) {
            px = src + in;
            in += bytesPP;
        } else {
            if (runLeft == 0) {
                if (in >= avail)
                    return false;
                const uint8_t header = src[in++];
                // The low seven bits hold the count less one and the top bit the kind: 0x82
                // repeats one pixel three times, 0x02 is followed by three separate pixels.
                runLeft = (header & 0x7F) + 1u;
                runIsRepeat = header & 0x80;
                if (runIsRepeat) {
                    if (in + bytesPP > avail)
                        return false;
                    // Only the position is kept, and the same stored pixel is read again for each
                    // repeat, even on a later row.
                    runPixel = src + in;
                    in += bytesPP;
                }
            }
            if (runIsRepeat) {
                px = runPixel;
            } else {
                if (in + bytesPP > avail)
                    return false;
                px = src + in;
                in += bytesPP;
            }
            --runLeft;
        }
        // In a picture 4 wide and 3 high, pixel 2 has sy 0 and sx 2. Stored from the top it goes
        // to row 2, as row 0 is the bottom; stored from the right its x becomes 1.
        const uint32_t sy = uint32_t(done / width), sx = uint32_t(done % width);
        const uint32_t row = topDown ? height - 1 - sy : sy;
        const uint32_t x = rightToLeft ? width - 1 - sx : sx;
        uint8_t *dst = GetBits(row);
        if (mapped || grey) {
            dst[x] = px[0];
        } else if (bytesPP == 2) {
            from16(px, dst + size_t(x) * 3);
        } else {
            dst[size_t(x) * 3] = px[0];  // stored blue, green, red (and alpha, not shown)
            dst[size_t(x) * 3 + 1] = px[1];
            dst[size_t(x) * 3 + 2] = px[2];
        }
        ++done;
        // Cancelling is looked at once every 1,048,576 pixels, not for each one.
        if ((done & 0xFFFFF) == 0 && IsCancelled())
            return false;
    }
    return true;
}
