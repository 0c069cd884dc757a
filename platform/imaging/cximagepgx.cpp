#include "platform/imaging/cximagepgx.h"

#include "platform/imaging/cxfile.h"
#include "platform/imaging/ximabytes_p.h"

#include <cctype>

namespace {

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A decimal number of up to nine digits after optional blanks.
bool readNumber(CxFile *f, uint32_t &value)
{
    int c = f->GetC();
    while (isBlank(c))
        c = f->GetC();
    if (c < '0' || c > '9')
        return false;
    value = 0;
    for (int digits = 0; c >= '0' && c <= '9'; c = f->GetC()) {
        if (++digits > 9)
            return false;
        value = value * 10 + uint32_t(c - '0');
    }
    if (!isBlank(c))
        return false;
    // The blank after the last number ends the header; the samples follow at once.
    return true;
}

} // namespace

CxImagePGX::CxImagePGX()
    : CxImage(CXIMAGE_FORMAT_PGX)
{
}

// "PG ML + 8 640 480\n" then the samples: ML is big-endian, LM little-endian; + or - the sign;
// then the bit depth, the width and the height.
bool CxImagePGX::Decode(CxFile *hFile)
{
    if (!hFile || hFile->GetC() != 'P' || hFile->GetC() != 'G')
        return false;
    int c = hFile->GetC();
    if (!isBlank(c))
        return false;
    while (isBlank(c))
        c = hFile->GetC();
    const int c2 = hFile->GetC();
    bool bigEndian;
    if (c == 'M' && c2 == 'L')
        bigEndian = true;
    else if (c == 'L' && c2 == 'M')
        bigEndian = false;
    else
        return false;
    c = hFile->GetC();
    while (isBlank(c))
        c = hFile->GetC();
    bool sgnd = false;
    if (c == '+' || c == '-') {
        sgnd = c == '-';
    } else if (c >= '0' && c <= '9') {
        hFile->Seek(-1, SEEK_CUR);
    } else {
        return false;
    }
    uint32_t depth = 0, width = 0, height = 0;
    if (!readNumber(hFile, depth) || !readNumber(hFile, width) || !readNumber(hFile, height))
        return false;
    if (depth < 1 || depth > 16 || width == 0 || height == 0)
        return false;
    const unsigned bytes = depth <= 8 ? 1 : 2;
    if (uint64_t(width) * height * bytes > hFile->Remaining())
        return false;  // truncated
    if (WantsDimensionsOnly())
        return SetDimensionsOnly(width, height, 8, CXIMAGE_FORMAT_PGX);
    if (!Create(width, height, 8, CXIMAGE_FORMAT_PGX))
        return false;
    SetGrayPalette();
    const uint8_t *src = hFile->Current();
    const int64_t offset = sgnd ? int64_t(1) << (depth - 1) : 0;
    const int64_t maxValue = (int64_t(1) << depth) - 1;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t *dst = GetBits(height - 1 - y);
        for (uint32_t x = 0; x < width; ++x, src += bytes) {
            int64_t v = bytes == 1 ? src[0] : ximabytes::u16(src, !bigEndian);
            if (sgnd) {
                // Two's complement in depth bits, shifted so that the smallest value is black.
                if (v & (int64_t(1) << (depth - 1)))
                    v -= int64_t(1) << depth;
                v += offset;
            }
            v = v < 0 ? 0 : v > maxValue ? maxValue : v;
            dst[x] = uint8_t(v * 255 / maxValue);
        }
    }
    return true;
}
