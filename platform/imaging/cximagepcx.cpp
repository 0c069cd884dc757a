/*
 * Turns a plain or run-length encoded PCX stream held in memory into the base class's bitmap.
 * Decode checks the 128-byte header, settles the pixel depth, and then either reports the size
 * alone or calls Create and sets palette and resolution before the pixels. Each scan line is first
 * unpacked whole into a buffer, one plane after another, and then rearranged into its destination
 * row. Lines arrive from the top of the picture, while GetBits counts rows from the bottom.
 */
#include "platform/imaging/cximagepcx.h"

#include "platform/imaging/cxfile.h"
#include "platform/imaging/ximabytes_p.h"

#include <cstring>
#include <vector>

CxImagePCX::CxImagePCX()
    : CxImage(CXIMAGE_FORMAT_PCX)
{
}

bool CxImagePCX::Decode(CxFile *hFile)
{
    if (!hFile || hFile->Remaining() < 128)
        return false;
    const uint8_t *h = hFile->Current();
    const size_t size = hFile->Remaining();
    const unsigned version = h[1], encoding = h[2], bits = h[3], planes = h[65];
    const unsigned xmin = ximabytes::le16(h + 4), ymin = ximabytes::le16(h + 6);
    const unsigned xmax = ximabytes::le16(h + 8), ymax = ximabytes::le16(h + 10);
    const unsigned bytesPerLine = ximabytes::le16(h + 66);
    if (h[0] != 0x0A || version > 5 || encoding > 1 || xmax < xmin || ymax < ymin)
        return false;
    // Both corners are inclusive: xmin 0 and xmax 639 give a width of 640. The order test above
    // keeps the subtraction from wrapping.
    const uint32_t width = xmax - xmin + 1, height = ymax - ymin + 1;
    // Supported layouts: 1 bit in 1 plane (black and white), 1 bit in 4 planes and 4 bits in 1 plane
    // (16 colours from the header), 8 bits in 1 plane (256 colours at the end), 8 bits in 3 planes.
    uint32_t bpp;
    if (bits == 1 && planes == 1)
        bpp = 1;
    else if ((bits == 1 && planes == 4) || (bits == 4 && planes == 1))
        bpp = 4;
    else if (bits == 8 && planes == 1)
        bpp = 8;
    else if (bits == 8 && planes == 3)
        bpp = 24;
    else
        return false;
    // The row loop reads width pixels from each plane, so a plane's line must hold them: 10 pixels
    // at 1 bit need 2 bytes, because 1 * 8 < 10 is refused.
    if (uint64_t(bytesPerLine) * 8 < uint64_t(width) * bits)
        return false;
    if (WantsDimensionsOnly())
        return SetDimensionsOnly(width, height, bpp, CXIMAGE_FORMAT_PCX);
    if (!Create(width, height, bpp, CXIMAGE_FORMAT_PCX))
        return false;

    RGBQUAD pal[256] = {};
    if (bpp == 1) {
        pal[1] = RGBQUAD{255, 255, 255, 0};
    } else if (bpp == 4) {
        for (int i = 0; i < 16; ++i)
            pal[i] = RGBQUAD{h[16 + i * 3 + 2], h[16 + i * 3 + 1], h[16 + i * 3], 0};
    } else if (bpp == 8) {
        // The 256-colour palette closes the file after a 0x0C byte; without one the picture is grey.
        if (size >= 128 + 769 && h[size - 769] == 0x0C) {
            const uint8_t *p = h + size - 768;
            for (int i = 0; i < 256; ++i)
                pal[i] = RGBQUAD{p[i * 3 + 2], p[i * 3 + 1], p[i * 3], 0};
        } else {
            for (int i = 0; i < 256; ++i)
                pal[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
        }
    }
    if (bpp < 24)
        SetPalette(pal, 256);
    SetXDPI(ximabytes::le16(h + 12));
    SetYDPI(ximabytes::le16(h + 14));

    const size_t lineBytes = size_t(bytesPerLine) * planes;
    std::vector<uint8_t> line(lineBytes);
    size_t in = 128;
    unsigned runLeft = 0;
    uint8_t runValue = 0;
    for (uint32_t y = 0; y < height; ++y) {
        // Runs may cross line ends in some writers, so the run state lives across lines.
        for (size_t i = 0; i < lineBytes; ++i) {
            if (encoding == 0) {
                if (in >= size)
                    return false;
                line[i] = h[in++];
                continue;
            }
            if (runLeft == 0) {
                if (in >= size)
                    return false;
                const uint8_t c = h[in++];
                // Two set top bits mark a run, its length in the low six: 0xC5 0x20 gives five
                // bytes of 0x20. A single byte of 0xC0 or more must therefore be stored as a run
                // of one.
                if ((c & 0xC0) == 0xC0) {
                    if (in >= size)
                        return false;
                    runLeft = c & 0x3F;
                    runValue = h[in++];
                } else {
                    runLeft = 1;
                    runValue = c;
                }
                if (runLeft == 0) {
                    // At i = 0 this wraps around, and the loop's ++i brings it back to 0.
                    --i;  // an empty run writes nothing
                    continue;
                }
            }
            line[i] = runValue;
            --runLeft;
        }
        if (IsCancelled())
            return false;
        uint8_t *dst = GetBits(height - 1 - y);
        if (bpp == 24) {
            for (uint32_t x = 0; x < width; ++x) {
                dst[x * 3 + 2] = line[x];
                dst[x * 3 + 1] = line[bytesPerLine + x];
                dst[x * 3] = line[2 * size_t(bytesPerLine) + x];
            }
        } else if (bits == 1 && planes == 4) {
            // The nibbles are ORed in below, so the row has to start at zero.
            std::memset(dst, 0, GetEffWidth());
            for (uint32_t x = 0; x < width; ++x) {
                unsigned v = 0;
                // Each plane gives one bit of the colour index, plane 0 the lowest. Pixel 10 is
                // bit 5 of byte 1 in every plane and, being even, lands in the high nibble of
                // dst[5].
                for (unsigned p = 0; p < 4; ++p)
                    v |= ((line[p * size_t(bytesPerLine) + (x >> 3)] >> (7 - (x & 7))) & 1u) << p;
                dst[x >> 1] |= uint8_t((x & 1) ? v : v << 4);
            }
        } else {
            // These lines are already packed as the bitmap wants them; only the padding at the end
            // may differ in length.
            std::memcpy(dst, line.data(), std::min<size_t>(bytesPerLine, GetEffWidth()));
        }
    }
    return true;
}
