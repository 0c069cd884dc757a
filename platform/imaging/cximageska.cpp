/*
 * Decodes an uncompressed 8-bit palette picture by checking its header against the exact stream
 * length and then copying palette and rows. With 320 x 200 pixels the stream must hold 9 + 1024 +
 * 64000 = 65033 bytes.
 */
#include "platform/imaging/cximageska.h"

#include "platform/imaging/cxfile.h"
#include "platform/imaging/ximabytes_p.h"

#include <cstring>

CxImageSKA::CxImageSKA()
    : CxImage(CXIMAGE_FORMAT_SKA)
{
}

bool CxImageSKA::Decode(CxFile *hFile)
{
    constexpr size_t kHeader = 9, kPalette = 256 * 4;
    if (!hFile || hFile->Remaining() < kHeader + kPalette)
        return false;
    const uint8_t *h = hFile->Current();
    const uint32_t width = ximabytes::le16(h), height = ximabytes::le16(h + 2);
    if (width == 0 || height == 0 || h[4] != 3)
        return false;
    // No signature: only a file of exactly the size the header implies is taken for one.
    if (kHeader + kPalette + uint64_t(width) * height != hFile->Remaining())
        return false;
    if (WantsDimensionsOnly())
        return SetDimensionsOnly(width, height, 8, CXIMAGE_FORMAT_SKA);
    if (!Create(width, height, 8, CXIMAGE_FORMAT_SKA))
        return false;
    RGBQUAD pal[256];
    // The stored entries have the same byte order as RGBQUAD, so they are copied as a block; only
    // the reserved byte is then cleared.
    std::memcpy(pal, h + kHeader, kPalette);
    for (RGBQUAD &q : pal)
        q.rgbReserved = 0;
    SetPalette(pal, 256);
    const uint8_t *src = h + kHeader + kPalette;
    // The first stored row is the top one and goes to the highest row index.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(GetBits(height - 1 - y), src + size_t(y) * width, width);
    return true;
}
