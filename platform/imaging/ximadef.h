// The imaging kit's format ids, limits and plain records.
#pragma once

#include <cstdint>

// Format ids. 1, 2, 3, 4 and 6 are the ones the viewer names; the others are the kit's own.
enum ENUM_CXIMAGE_FORMATS : uint32_t {
    CXIMAGE_FORMAT_UNKNOWN = 0,  // detect
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_GIF = 2,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_PNG = 4,
    CXIMAGE_FORMAT_ICO = 5,
    CXIMAGE_FORMAT_TIF = 6,
    CXIMAGE_FORMAT_TGA = 7,
    CXIMAGE_FORMAT_PCX = 8,
    CXIMAGE_FORMAT_WBMP = 9,
    CXIMAGE_FORMAT_WMF = 10,  // known by id only: no decoder on this platform
    CXIMAGE_FORMAT_JP2 = 11,
    CXIMAGE_FORMAT_JPC = 12,
    CXIMAGE_FORMAT_PGX = 13,
    CXIMAGE_FORMAT_PNM = 14,
    CXIMAGE_FORMAT_RAS = 15,
    CXIMAGE_FORMAT_SKA = 16,
    CXIMAGE_FORMAT_RAW = 17,
    CMAX_IMAGE_FORMATS = 18
};

// Pixel data above this many bytes is refused, whatever the picture claims to be: the kit's one
// limit on the size of a picture (CxImage::SetMaxMemory can lower it, never raise it). Every
// decoder's working memory follows from the size of the picture it decodes, so this limit bounds
// that too.
inline constexpr uint64_t CXIMAGE_MAX_MEMORY = 256u * 1024u * 1024u;

// SetEscape value that asks a decode for the picture's size only.
inline constexpr long CXIMAGE_ESCAPE_DIMENSIONS = -1;

// A palette entry, blue first, as the rows store their pixels.
struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};

struct rgb_color {
    uint8_t r, g, b;
};

// Size and layout of the pixels.
struct CXIMAGEHEADER {
    uint32_t biWidth;
    uint32_t biHeight;
    uint16_t biBitCount;   // 1, 4, 8 or 24
    uint32_t biSizeImage;  // bytes of pixel data
    uint32_t biClrUsed;    // palette entries
};

// The image information: the settings a decoder takes from its caller and hands back.
struct CXIMAGEINFO {
    uint32_t dwEffWidth;  // bytes per row
    uint32_t dwType;      // format of the last decode
    char szLastError[256];
    long nEscape;         // > 0 cancels a decode; CXIMAGE_ESCAPE_DIMENSIONS asks for the size only
    long xDPI;
    long yDPI;
    uint8_t nJpegQuality;
    uint8_t nJpegScale;   // JPEG decoding denominator: 1, 2, 4 or 8
    int nJpegTargetWidth; // target size for the choice of the decoding scale; width 0 means none
    int nJpegTargetHeight;
    int nJpegComponents;  // colour components of the last completely decoded JPEG stream
    long nFrame;
    long nNumFrames;
    uint32_t dwCodecOpt[CMAX_IMAGE_FORMATS];
};
