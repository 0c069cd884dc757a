// The imaging kit's picture: pixels in bottom-up rows (blue, green, red for 24 bits; palette indexes
// at 1, 4 and 8 bits), the decoders behind Load and Decode with format detection, bicubic
// resampling, quarter turns, raising to 24 bits and a QImage for drawing.
#pragma once

#include "platform/imaging/ximadef.h"

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

class CxFile;

class CxImage
{
public:
    explicit CxImage(uint32_t imagetype = CXIMAGE_FORMAT_UNKNOWN);
    virtual ~CxImage();
    CxImage(const CxImage &) = delete;
    CxImage &operator=(const CxImage &) = delete;

    // Starts the image afresh as a new one of that format: no pixels, size 0 x 0, zero information
    // and the embedded-profile members null, 0 and false (a profile block is not freed here).
    void Startup(uint32_t imagetype = CXIMAGE_FORMAT_UNKNOWN);
    // Release pixels and frames; size, information and the profile members stay.
    bool Destroy();
    bool DestroyFrames();

    // Reads the file with that format; when that fails, or the format is none of ours, again with
    // detection. True when the picture (or, on a dimensions-only request, its size) was read.
    // A failed read leaves the image as it was, and so does a file that shrank while it was read.
    bool Load(const QString &path, uint32_t imagetype = CXIMAGE_FORMAT_UNKNOWN);
    bool Decode(const uint8_t *buffer, uint32_t size, uint32_t imagetype);
    bool Decode(CxFile *hFile, uint32_t imagetype);

    bool IsValid() const;
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    uint16_t GetBpp() const;
    uint32_t GetEffWidth() const;   // bytes per row, a multiple of 4
    uint32_t GetType() const;
    uint32_t GetNumColors() const;  // palette entries; 0 at 24 bits
    // Row `row` of the bottom-up bitmap (row 0 is the bottom line of the picture); null beyond the
    // last row or without pixels.
    uint8_t *GetBits(uint32_t row = 0);
    const uint8_t *GetBits(uint32_t row = 0) const;

    // Pixels at 1, 4, 8 or 24 bits (the next of these up to 8, else 24), zeroed, with a grey palette
    // below 24 bits. Refuses a zero side and more than GetMaxMemory() bytes of pixel data; the
    // image is unchanged then. Returns the pixels or null.
    void *Create(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype = CXIMAGE_FORMAT_UNKNOWN);
    // The bytes of pixel data Create makes for that size and depth.
    static uint64_t PixelBytes(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp);
    // Whether Create takes that size and depth; decoders ask before their own working memory is spent.
    static bool FitsMaxMemory(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp);

    // The pixel limit of every image in the process, CXIMAGE_MAX_MEMORY unless lowered. The fuzz
    // targets lower it to keep within their own memory limit; each decoder's working memory follows
    // the size of its picture, so it shrinks with it. A value above CXIMAGE_MAX_MEMORY, or 0, means
    // CXIMAGE_MAX_MEMORY.
    static void SetMaxMemory(uint64_t bytes);
    static uint64_t GetMaxMemory();

    // Resizes the picture (every mode resamples bicubically; 2 is the bicubic mode callers name).
    // False for a zero side or without pixels; true at once for an unchanged size. Pictures below
    // 24 bits come out at 24 bits.
    bool Resample(long newx, long newy, int mode = 2);
    // Quarter turns, clockwise and counter-clockwise, in place; nothing happens without pixels.
    bool RotateRight();
    bool RotateLeft();
    // Raises palette pictures to 8 or 24 bits (24: blue-green-red); nothing happens without pixels.
    bool IncreaseBpp(uint32_t nbit);
    // A copy of the pixels for drawing, top-down; a null QImage without pixels.
    QImage MakeBitmap() const;

    // Palette of the 1-, 4- and 8-bit pictures.
    RGBQUAD *GetPalette();
    const RGBQUAD *GetPalette() const;
    void SetPalette(const RGBQUAD *pPal, uint32_t nColors = 256);
    void SetPalette(const rgb_color *rgb, uint32_t nColors = 256);
    void SetGrayPalette();
    RGBQUAD GetPixelColor(long x, long y) const;  // x from the left, y from the top
    static void RGBtoBGR(uint8_t *buffer, int length);

    // Settings carried from the caller into a decoder and back (see CopyInfo and Transfer).
    uint8_t GetJpegQuality() const;
    void SetJpegQuality(uint8_t q);
    uint8_t GetJpegScale() const;
    void SetJpegScale(uint8_t q);
    void SetJpegTargetSize(int width, int height);
    int GetJpegTargetWidth() const;
    int GetJpegTargetHeight() const;
    void SetJpegComponents(int count);
    int GetJpegComponents() const;
    uint32_t GetCodecOption(uint32_t imagetype = CXIMAGE_FORMAT_UNKNOWN) const;
    bool SetCodecOption(uint32_t opt, uint32_t imagetype = CXIMAGE_FORMAT_UNKNOWN);
    long GetXDPI() const;
    long GetYDPI() const;
    void SetXDPI(long dpi);  // below 1 becomes 96
    void SetYDPI(long dpi);
    // Cancellation and the dimensions-only request: a positive value stops a running decode (false);
    // CXIMAGE_ESCAPE_DIMENSIONS has a decode read only the size.
    void SetEscape(long i);
    long GetEscape() const;
    const char *GetLastError() const;

    // Takes another image's settings: the information record only while this image has no pixels,
    // the embedded-profile members always.
    void CopyInfo(const CxImage &src);
    // Takes over another image's pixels, information and profile members; the source keeps its
    // profile members but loses pixels and information.
    void Transfer(CxImage &from);
    // Shares another image's pixels without owning them, with its information and profile members.
    void Ghost(const CxImage *from);

    // The embedded ICC profile found by the last complete JPEG decode: a malloc'ed block owned by
    // whoever clears these members. The kit never frees it; the viewer frees it after use.
    uint8_t *pIccProfile = nullptr;
    uint32_t dwIccProfileSize = 0;
    bool bIccProfile = false;

protected:
    void SetLastError(const char *text);
    // Release the pixels (when owned) without touching size or information.
    void FreePixels();
    // For decoders: the answer to a dimensions-only request (size and type, no pixels).
    bool SetDimensionsOnly(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imagetype);
    bool IsCancelled() const;
    bool WantsDimensionsOnly() const;

    CXIMAGEHEADER head;
    CXIMAGEINFO info;
    uint8_t *m_pPixels = nullptr;
    size_t m_nMappedBytes = 0;  // owned pixels in a mapping of their own, of this length
    bool m_bGhost = false;  // pixels belong to another image
    RGBQUAD m_Palette[256];

private:
    bool DecodeAs(CxFile *hFile, uint32_t imagetype);
    bool QuarterTurn(bool clockwise);
};
