#include "platform/imaging/cximagewbmp.h"

#include "platform/imaging/cxfile.h"

#include <cstring>

namespace {

// A multi-byte integer: seven bits a byte, high bit set on every byte but the last. Four bytes
// (28 bits) are as many as any real picture needs.
bool readMultiByte(CxFile *f, uint32_t &value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const int c = f->GetC();
        if (c < 0)
            return false;
        value = value << 7 | uint32_t(c & 0x7F);
        if (!(c & 0x80))
            return true;
    }
    return false;
}

} // namespace

CxImageWBMP::CxImageWBMP()
    : CxImage(CXIMAGE_FORMAT_WBMP)
{
}

bool CxImageWBMP::Decode(CxFile *hFile)
{
    if (!hFile)
        return false;
    uint32_t type = 0, width = 0, height = 0;
    if (!readMultiByte(hFile, type) || type != 0)
        return false;
    const int fixed = hFile->GetC();
    if (fixed != 0)  // extension headers are not used by type 0 pictures
        return false;
    if (!readMultiByte(hFile, width) || !readMultiByte(hFile, height) || width == 0 || height == 0)
        return false;
    const size_t rowBytes = (size_t(width) + 7) / 8;
    if (uint64_t(rowBytes) * height > hFile->Remaining())
        return false;  // truncated, or not a wireless bitmap at all
    if (WantsDimensionsOnly())
        return SetDimensionsOnly(width, height, 1, CXIMAGE_FORMAT_WBMP);
    if (!Create(width, height, 1, CXIMAGE_FORMAT_WBMP))
        return false;
    const RGBQUAD pal[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};  // 0 black, 1 white
    SetPalette(pal, 2);
    const uint8_t *src = hFile->Current();
    for (uint32_t y = 0; y < height; ++y)  // rows from the top, most significant bit first
        std::memcpy(GetBits(height - 1 - y), src + size_t(y) * rowBytes, rowBytes);
    return true;
}
