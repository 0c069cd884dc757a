#include "platform/imaging/cximage.h"

#include "platform/imaging/cxfile.h"
#include "platform/imaging/cximagegif.h"
#include "platform/imaging/cximagej2k.h"
#include "platform/imaging/cximagejpg.h"
#include "platform/imaging/cximagepcx.h"
#include "platform/imaging/cximagepgx.h"
#include "platform/imaging/cximagepng.h"
#include "platform/imaging/cximageqt.h"
#include "platform/imaging/cximageras.h"
#include "platform/imaging/cximageraw.h"
#include "platform/imaging/cximageska.h"
#include "platform/imaging/cximagetga.h"
#include "platform/imaging/cximagetif.h"
#include "platform/imaging/cximagewbmp.h"
#include "platform/imaging/oversizedmetadata.h"
#include "platform/imaging/ximaresample_p.h"
#include "platform/mappedfile.h"
#include "platform/parallelrange.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace {

// Detection tries the formats in this order; the first that decodes wins.
constexpr uint32_t kDetectionOrder[] = {
    CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_JPG, CXIMAGE_FORMAT_ICO, CXIMAGE_FORMAT_GIF,
    CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_TGA, CXIMAGE_FORMAT_PCX,
    CXIMAGE_FORMAT_WBMP, CXIMAGE_FORMAT_WMF, CXIMAGE_FORMAT_JPC, CXIMAGE_FORMAT_JP2,
    CXIMAGE_FORMAT_PGX, CXIMAGE_FORMAT_PNM, CXIMAGE_FORMAT_RAS, CXIMAGE_FORMAT_SKA,
    CXIMAGE_FORMAT_RAW,
};

// The decode runs on a fresh format object that starts with the caller's settings; only a success
// hands pixels and settings back, so a failed decode leaves the caller's image as it was.
template <class T>
bool decodeInto(CxImage &dst, CxFile *hFile, T &&format)
{
    format.CopyInfo(dst);
    // The resolution belongs to the picture: one without its own gets the default, not the last one's.
    format.SetXDPI(96);
    format.SetYDPI(96);
    if (!format.Decode(hFile))
        return false;
    dst.Transfer(format);
    return true;
}

// Resampling work (taps times output bytes) that pays for one more thread.
constexpr uint64_t kResampleWorkPerThread = uint64_t(1) << 18;

constexpr size_t kHugePage = size_t(2) << 20;

// Zeroed pixel memory; mapped is the length of the mapping to unmap, 0 for a block from calloc.
// Large pictures get a mapping of their own, aligned for transparent huge pages: faulting in a
// 24-megapixel picture page by page costs as much as a good part of its decoding. Fresh anonymous
// memory is zero already and takes no memory until a decoder writes it, so it is not cleared; a
// block is never kept for the next picture either, as a kept one would have to be cleared, all of it
// resident again on top of the next decoder's own buffers, and would stay with the file manager
// after the viewer has closed.
void *allocatePixels(size_t bytes, size_t &mapped)
{
    mapped = 0;
    if (bytes < 4 * kHugePage)
        return std::calloc(bytes, 1);
    const size_t length = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void *p = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // Keep the aligned middle of the mapping, give back the rest.
    const uintptr_t start = uintptr_t(p);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (start + kHugePage > aligned)
        munmap(reinterpret_cast<void *>(aligned + length), start + kHugePage - aligned);
    madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
    mapped = length;
    return reinterpret_cast<void *>(aligned);
}

} // namespace

CxImage::CxImage(uint32_t imagetype)
{
    Startup(imagetype);
}

CxImage::~CxImage()
{
    DestroyFrames();
    Destroy();
}

void CxImage::Startup(uint32_t imagetype)
{
    FreePixels();
    pIccProfile = nullptr;
    dwIccProfileSize = 0;
    bIccProfile = false;
    std::memset(&head, 0, sizeof head);
    std::memset(&info, 0, sizeof info);
    std::memset(m_Palette, 0, sizeof m_Palette);
    info.dwType = imagetype;
    info.nJpegQuality = 90;
    info.nJpegScale = 1;
    info.xDPI = 96;
    info.yDPI = 96;
}

bool CxImage::Destroy()
{
    FreePixels();
    return true;
}

bool CxImage::DestroyFrames()
{
    // Every decoder keeps the first frame only (GIF, TIFF pages, icons), so there are none to free.
    return true;
}

void CxImage::FreePixels()
{
    if (!m_bGhost && m_nMappedBytes)
        munmap(m_pPixels, m_nMappedBytes);
    else if (!m_bGhost)
        std::free(m_pPixels);
    m_pPixels = nullptr;
    m_nMappedBytes = 0;
    m_bGhost = false;
}

bool CxImage::Load(const QString &path, uint32_t imagetype)
{
    platform::MappedFile file(path);
    switch (file.status()) {
    case platform::RegularFileRead::Ok:
        break;
    case platform::RegularFileRead::OpenFailed:
        SetLastError("file not found");
        return false;
    default:
        SetLastError("not a readable picture file");
        return false;
    }
    if (file.size() == 0) {
        SetLastError("not a readable picture file");
        return false;
    }
    // Tags too large to be metadata are hidden in the mapping itself, where libtiff reads them.
    HideOversizedMetadata(file);
    // Decoded into an image of its own, so that a file that shrank under the decoder leaves this
    // picture as it was.
    CxImage decoded;
    decoded.CopyInfo(*this);
    CxFile stream(file.data(), file.size());
    if (!decoded.Decode(&stream, imagetype))
        return false;
    if (file.damaged()) {
        // A profile block the decode found is this load's alone; the one copied in stays this image's.
        if (decoded.pIccProfile != pIccProfile)
            std::free(decoded.pIccProfile);
        SetLastError("the file changed while it was read");
        return false;
    }
    Transfer(decoded);
    return true;
}

bool CxImage::Decode(const uint8_t *buffer, uint32_t size, uint32_t imagetype)
{
    if (!buffer || size == 0)
        return false;
    CxFile file(buffer, size);
    return Decode(&file, imagetype);
}

bool CxImage::Decode(CxFile *hFile, uint32_t imagetype)
{
    if (!hFile)
        return false;
    const int64_t start = hFile->Tell();
    const bool known = imagetype != CXIMAGE_FORMAT_UNKNOWN && imagetype < CMAX_IMAGE_FORMATS;
    if (known && DecodeAs(hFile, imagetype))
        return true;
    for (uint32_t format : kDetectionOrder) {
        if (known && format == imagetype)
            continue;  // tried above
        hFile->Seek(start, SEEK_SET);
        if (DecodeAs(hFile, format))
            return true;
    }
    return false;
}

bool CxImage::DecodeAs(CxFile *hFile, uint32_t imagetype)
{
    switch (imagetype) {
    case CXIMAGE_FORMAT_JPG: return decodeInto(*this, hFile, CxImageJPG());
    case CXIMAGE_FORMAT_PNG: return decodeInto(*this, hFile, CxImagePNG());
    case CXIMAGE_FORMAT_TIF: return decodeInto(*this, hFile, CxImageTIF());
    case CXIMAGE_FORMAT_GIF: return decodeInto(*this, hFile, CxImageGIF());
    case CXIMAGE_FORMAT_BMP:
    case CXIMAGE_FORMAT_ICO:
    case CXIMAGE_FORMAT_PNM: return decodeInto(*this, hFile, CxImageQt(imagetype));
    case CXIMAGE_FORMAT_TGA: return decodeInto(*this, hFile, CxImageTGA());
    case CXIMAGE_FORMAT_PCX: return decodeInto(*this, hFile, CxImagePCX());
    case CXIMAGE_FORMAT_WBMP: return decodeInto(*this, hFile, CxImageWBMP());
    case CXIMAGE_FORMAT_JP2:
    case CXIMAGE_FORMAT_JPC: return decodeInto(*this, hFile, CxImageJ2K(imagetype));
    case CXIMAGE_FORMAT_PGX: return decodeInto(*this, hFile, CxImagePGX());
    case CXIMAGE_FORMAT_RAS: return decodeInto(*this, hFile, CxImageRAS());
    case CXIMAGE_FORMAT_SKA: return decodeInto(*this, hFile, CxImageSKA());
    case CXIMAGE_FORMAT_RAW: return decodeInto(*this, hFile, CxImageRAW());
    default: return false;  // WMF and unknown ids: no decoder
    }
}

bool CxImage::IsValid() const { return m_pPixels != nullptr; }
uint32_t CxImage::GetWidth() const { return head.biWidth; }
uint32_t CxImage::GetHeight() const { return head.biHeight; }
uint16_t CxImage::GetBpp() const { return head.biBitCount; }
uint32_t CxImage::GetEffWidth() const { return info.dwEffWidth; }
uint32_t CxImage::GetType() const { return info.dwType; }
uint32_t CxImage::GetNumColors() const { return head.biClrUsed; }

uint8_t *CxImage::GetBits(uint32_t row)
{
    if (!m_pPixels || row >= head.biHeight)
        return nullptr;
    return m_pPixels + size_t(row) * info.dwEffWidth;
}

const uint8_t *CxImage::GetBits(uint32_t row) const
{
    return const_cast<CxImage *>(this)->GetBits(row);
}

namespace {

std::atomic<uint64_t> g_maxMemory{CXIMAGE_MAX_MEMORY};

uint16_t kitBpp(uint32_t wBpp)
{
    return wBpp <= 1 ? 1 : wBpp <= 4 ? 4 : wBpp <= 8 ? 8 : 24;
}

uint64_t rowBytes(uint32_t dwWidth, uint16_t bpp)
{
    return ((uint64_t(dwWidth) * bpp + 31) / 32) * 4;
}

} // namespace

void CxImage::SetMaxMemory(uint64_t bytes)
{
    g_maxMemory.store(bytes == 0 || bytes > CXIMAGE_MAX_MEMORY ? CXIMAGE_MAX_MEMORY : bytes);
}

uint64_t CxImage::GetMaxMemory()
{
    return g_maxMemory.load();
}

uint64_t CxImage::PixelBytes(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp)
{
    return rowBytes(dwWidth, kitBpp(wBpp)) * dwHeight;  // both below 2^35, no overflow
}

bool CxImage::FitsMaxMemory(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp)
{
    return PixelBytes(dwWidth, dwHeight, wBpp) <= GetMaxMemory();
}

void *CxImage::Create(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype)
{
    if (dwWidth == 0 || dwHeight == 0) {
        SetLastError("CxImage::Create : width and height must be greater than zero");
        return nullptr;
    }
    const uint16_t bpp = kitBpp(wBpp);
    const uint64_t eff = rowBytes(dwWidth, bpp);
    const uint64_t bytes = eff * dwHeight;
    if (bytes > GetMaxMemory()) {
        SetLastError("CXIMAGE_MAX_MEMORY exceeded");
        return nullptr;
    }
    size_t mapped = 0;
    auto *pixels = static_cast<uint8_t *>(allocatePixels(size_t(bytes), mapped));
    if (!pixels) {
        SetLastError("CxImage::Create can't allocate memory");
        return nullptr;
    }
    FreePixels();
    m_pPixels = pixels;
    m_nMappedBytes = mapped;
    head.biWidth = dwWidth;
    head.biHeight = dwHeight;
    head.biBitCount = bpp;
    head.biSizeImage = uint32_t(bytes);
    head.biClrUsed = bpp < 24 ? (1u << bpp) : 0;
    info.dwEffWidth = uint32_t(eff);
    info.dwType = imagetype;
    if (bpp < 24)
        SetGrayPalette();
    return m_pPixels;
}

RGBQUAD *CxImage::GetPalette() { return m_Palette; }
const RGBQUAD *CxImage::GetPalette() const { return m_Palette; }

void CxImage::SetPalette(const RGBQUAD *pPal, uint32_t nColors)
{
    if (!pPal)
        return;
    nColors = std::min<uint32_t>(nColors, 256);
    std::memcpy(m_Palette, pPal, nColors * sizeof(RGBQUAD));
    std::memset(m_Palette + nColors, 0, (256 - nColors) * sizeof(RGBQUAD));
}

void CxImage::SetPalette(const rgb_color *rgb, uint32_t nColors)
{
    if (!rgb)
        return;
    nColors = std::min<uint32_t>(nColors, 256);
    for (uint32_t i = 0; i < 256; ++i)
        m_Palette[i] = i < nColors ? RGBQUAD{rgb[i].b, rgb[i].g, rgb[i].r, 0} : RGBQUAD{0, 0, 0, 0};
}

void CxImage::SetGrayPalette()
{
    const uint32_t n = head.biClrUsed;
    if (n == 0)
        return;
    for (uint32_t i = 0; i < n; ++i) {
        const auto v = uint8_t(n > 1 ? i * 255 / (n - 1) : 0);
        m_Palette[i] = RGBQUAD{v, v, v, 0};
    }
}

RGBQUAD CxImage::GetPixelColor(long x, long y) const
{
    if (!m_pPixels || x < 0 || y < 0 || uint64_t(x) >= head.biWidth || uint64_t(y) >= head.biHeight)
        return RGBQUAD{0, 0, 0, 0};
    const uint8_t *row = GetBits(head.biHeight - 1 - uint32_t(y));
    if (head.biBitCount == 24)
        return RGBQUAD{row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 0};
    return m_Palette[ximaresample::paletteIndex(row, uint32_t(x), head.biBitCount)];
}

void CxImage::RGBtoBGR(uint8_t *buffer, int length)
{
    if (!buffer)
        return;
    for (int i = 0; i + 2 < length; i += 3)
        std::swap(buffer[i], buffer[i + 2]);
}

uint8_t CxImage::GetJpegQuality() const { return info.nJpegQuality; }
void CxImage::SetJpegQuality(uint8_t q) { info.nJpegQuality = q; }
uint8_t CxImage::GetJpegScale() const { return info.nJpegScale; }
void CxImage::SetJpegScale(uint8_t q) { info.nJpegScale = q; }

void CxImage::SetJpegTargetSize(int width, int height)
{
    info.nJpegTargetWidth = width;
    info.nJpegTargetHeight = height;
}

int CxImage::GetJpegTargetWidth() const { return info.nJpegTargetWidth; }
int CxImage::GetJpegTargetHeight() const { return info.nJpegTargetHeight; }
void CxImage::SetJpegComponents(int count) { info.nJpegComponents = count; }
int CxImage::GetJpegComponents() const { return info.nJpegComponents; }

uint32_t CxImage::GetCodecOption(uint32_t imagetype) const
{
    if (imagetype == CXIMAGE_FORMAT_UNKNOWN)
        imagetype = info.dwType;
    return imagetype < CMAX_IMAGE_FORMATS ? info.dwCodecOpt[imagetype] : 0;
}

bool CxImage::SetCodecOption(uint32_t opt, uint32_t imagetype)
{
    if (imagetype == CXIMAGE_FORMAT_UNKNOWN)
        imagetype = info.dwType;
    if (imagetype >= CMAX_IMAGE_FORMATS)
        return false;
    info.dwCodecOpt[imagetype] = opt;
    return true;
}

long CxImage::GetXDPI() const { return info.xDPI; }
long CxImage::GetYDPI() const { return info.yDPI; }
void CxImage::SetXDPI(long dpi) { info.xDPI = dpi < 1 ? 96 : dpi; }
void CxImage::SetYDPI(long dpi) { info.yDPI = dpi < 1 ? 96 : dpi; }
void CxImage::SetEscape(long i) { info.nEscape = i; }
long CxImage::GetEscape() const { return info.nEscape; }
const char *CxImage::GetLastError() const { return info.szLastError; }

void CxImage::SetLastError(const char *text)
{
    std::snprintf(info.szLastError, sizeof info.szLastError, "%s", text ? text : "");
}

bool CxImage::SetDimensionsOnly(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imagetype)
{
    if (width == 0 || height == 0)
        return false;
    FreePixels();
    head.biWidth = width;
    head.biHeight = height;
    head.biBitCount = kitBpp(bpp);
    head.biSizeImage = 0;
    head.biClrUsed = 0;
    info.dwEffWidth = 0;
    info.dwType = imagetype;
    return true;
}

bool CxImage::IsCancelled() const { return info.nEscape > 0; }
bool CxImage::WantsDimensionsOnly() const { return info.nEscape == CXIMAGE_ESCAPE_DIMENSIONS; }

void CxImage::CopyInfo(const CxImage &src)
{
    if (!m_pPixels)
        std::memcpy(&info, &src.info, sizeof info);
    pIccProfile = src.pIccProfile;
    dwIccProfileSize = src.dwIccProfileSize;
    bIccProfile = src.bIccProfile;
}

void CxImage::Transfer(CxImage &from)
{
    if (&from == this)
        return;
    FreePixels();
    head = from.head;
    std::memcpy(&info, &from.info, sizeof info);
    std::memcpy(m_Palette, from.m_Palette, sizeof m_Palette);
    m_pPixels = from.m_pPixels;
    m_nMappedBytes = from.m_nMappedBytes;
    m_bGhost = from.m_bGhost;
    pIccProfile = from.pIccProfile;
    dwIccProfileSize = from.dwIccProfileSize;
    bIccProfile = from.bIccProfile;
    // The source gives up pixels and information; its profile members stay, so both images may
    // point at one profile block, which is why no image ever frees it.
    from.m_pPixels = nullptr;
    from.m_nMappedBytes = 0;
    from.m_bGhost = false;
    std::memset(&from.head, 0, sizeof from.head);
    std::memset(&from.info, 0, sizeof from.info);
}

void CxImage::Ghost(const CxImage *from)
{
    if (!from || from == this)
        return;
    FreePixels();
    head = from->head;
    std::memcpy(&info, &from->info, sizeof info);
    std::memcpy(m_Palette, from->m_Palette, sizeof m_Palette);
    m_pPixels = from->m_pPixels;
    m_bGhost = m_pPixels != nullptr;
    pIccProfile = from->pIccProfile;
    dwIccProfileSize = from->dwIccProfileSize;
    bIccProfile = from->bIccProfile;
}

bool CxImage::IncreaseBpp(uint32_t nbit)
{
    if (!m_pPixels)
        return false;
    const uint32_t bpp = head.biBitCount;
    if (nbit <= bpp)
        return true;
    const uint32_t target = nbit <= 8 ? 8 : 24;
    if (target <= bpp)
        return true;
    CxImage tmp;
    tmp.CopyInfo(*this);
    if (!tmp.Create(head.biWidth, head.biHeight, target, info.dwType))
        return false;
    if (target == 8)
        tmp.SetPalette(m_Palette, 256);
    const uint32_t w = head.biWidth;
    for (uint32_t r = 0; r < head.biHeight; ++r) {
        const uint8_t *src = GetBits(r);
        uint8_t *dst = tmp.GetBits(r);
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t index = ximaresample::paletteIndex(src, x, uint16_t(bpp));
            if (target == 8) {
                dst[x] = index;
            } else {
                const RGBQUAD c = m_Palette[index];
                dst[x * 3] = c.rgbBlue;
                dst[x * 3 + 1] = c.rgbGreen;
                dst[x * 3 + 2] = c.rgbRed;
            }
        }
    }
    tmp.CopyInfo(*this);  // keeps this image's profile members exactly as they are
    Transfer(tmp);
    return true;
}

bool CxImage::Resample(long newx, long newy, int /*mode*/)
{
    if (newx <= 0 || newy <= 0 || !m_pPixels)
        return false;
    if (uint64_t(newx) == head.biWidth && uint64_t(newy) == head.biHeight)
        return true;
    if (uint64_t(newx) > 0xFFFFFFFFu || uint64_t(newy) > 0xFFFFFFFFu)
        return false;
    const uint32_t sw = head.biWidth, sh = head.biHeight;
    const uint32_t dw = uint32_t(newx), dh = uint32_t(newy);
    CxImage out;
    out.CopyInfo(*this);
    if (!out.Create(dw, dh, 24, info.dwType))
        return false;

    // The pass that shrinks more goes first, so the intermediate picture stays the smaller one.
    const bool horizontalFirst = uint64_t(dw) * sh <= uint64_t(sw) * dh;
    const uint32_t iw = horizontalFirst ? dw : sw, ih = horizontalFirst ? sh : dh;
    // Every byte of the intermediate rows that the second pass reads is written by the first, so
    // it is not cleared; and memory the allocator hands out again is already faulted in.
    const uint64_t ieff = (uint64_t(iw) * 3 + 3) & ~uint64_t(3);
    if (ieff * ih > GetMaxMemory())
        return false;
    std::unique_ptr<uint8_t[]> mid(new (std::nothrow) uint8_t[size_t(ieff * ih)]);
    if (!mid)
        return false;
    const ximaresample::AxisWeights wx = ximaresample::makeWeights(sw, dw), wy = ximaresample::makeWeights(sh, dh);

    // Resampling mixes colours, so palette pictures come out at 24 bits; the pass that reads the
    // picture reads each tap's colour from the palette, so the picture is never raised to 24 bits
    // whole (three times its memory, beyond the pixel limit for a large one).
    const ximaresample::Rows src{m_pPixels, info.dwEffWidth};
    const ximaresample::IndexedRows indexed{src, head.biBitCount, m_Palette};
    const bool palette = head.biBitCount < 24;
    const ximaresample::Rows midRows{mid.get(), size_t(ieff)};
    const ximaresample::Rows dst{out.GetBits(0), out.GetEffWidth()};

    if (horizontalFirst) {
        platform::parallelRange(sh, uint64_t(dw) * uint64_t(wx.stride), kResampleWorkPerThread, [&](uint32_t first, uint32_t last) {
            if (palette)
                ximaresample::horizontalPass(indexed, midRows, wx, first, last);
            else
                ximaresample::horizontalPass(src, sw, midRows, wx, first, last);
        });
        platform::parallelRange(dh, uint64_t(dw) * 3 * uint64_t(wy.stride), kResampleWorkPerThread, [&](uint32_t first, uint32_t last) {
            ximaresample::verticalPass(midRows, sh, dst, dw * 3, wy, first, last);
        });
    } else {
        platform::parallelRange(dh, uint64_t(sw) * 3 * uint64_t(wy.stride), kResampleWorkPerThread, [&](uint32_t first, uint32_t last) {
            if (palette)
                ximaresample::verticalPass(indexed, sh, sw, midRows, wy, first, last);
            else
                ximaresample::verticalPass(src, sh, midRows, sw * 3, wy, first, last);
        });
        platform::parallelRange(dh, uint64_t(dw) * uint64_t(wx.stride), kResampleWorkPerThread, [&](uint32_t first, uint32_t last) {
            ximaresample::horizontalPass(midRows, sw, dst, wx, first, last);
        });
    }
    out.CopyInfo(*this);
    Transfer(out);
    return true;
}

namespace {

// Copies one pixel of any depth; palette indexes move as they are.
inline void copyPixel(const uint8_t *src, uint32_t sx, uint8_t *dst, uint32_t dx, uint16_t bpp)
{
    switch (bpp) {
    case 24:
        std::memcpy(dst + size_t(dx) * 3, src + size_t(sx) * 3, 3);
        break;
    case 8:
        dst[dx] = src[sx];
        break;
    case 4: {
        const uint8_t v = ximaresample::paletteIndex(src, sx, 4);
        const int shift = (dx & 1) ? 0 : 4;
        dst[dx >> 1] = uint8_t((dst[dx >> 1] & ~(0x0F << shift)) | (v << shift));
        break;
    }
    default: {
        const uint8_t v = ximaresample::paletteIndex(src, sx, 1);
        const int shift = 7 - int(dx & 7);
        dst[dx >> 3] = uint8_t((dst[dx >> 3] & ~(1 << shift)) | (v << shift));
        break;
    }
    }
}

} // namespace

// Rows are stored bottom up: storage row r is picture row (height - 1 - r). A clockwise turn takes
// new picture (x, y) from old (y, H - 1 - x): new storage row R holds old column W - 1 - R, and new
// column x comes from old storage row x. Counter-clockwise takes new (x, y) from old (W - 1 - y, x):
// new storage row R holds old column R, new column x from old storage row H - 1 - x.
bool CxImage::QuarterTurn(bool clockwise)
{
    if (!m_pPixels)
        return false;
    const uint32_t w = head.biWidth, h = head.biHeight;
    CxImage out;
    out.CopyInfo(*this);
    if (!out.Create(h, w, head.biBitCount, info.dwType))
        return false;
    out.SetPalette(m_Palette, 256);
    for (uint32_t R = 0; R < w; ++R) {
        uint8_t *dst = out.GetBits(R);
        const uint32_t sx = clockwise ? w - 1 - R : R;
        for (uint32_t x = 0; x < h; ++x)
            copyPixel(GetBits(clockwise ? x : h - 1 - x), sx, dst, x, head.biBitCount);
    }
    out.CopyInfo(*this);
    Transfer(out);
    return true;
}

bool CxImage::RotateRight() { return QuarterTurn(true); }
bool CxImage::RotateLeft() { return QuarterTurn(false); }

QImage CxImage::MakeBitmap() const
{
    if (!m_pPixels)
        return {};
    const uint32_t w = head.biWidth, h = head.biHeight;
    QImage image(int(w), int(h), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t *src = GetBits(h - 1 - y);
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        if (head.biBitCount == 24) {
            for (uint32_t x = 0; x < w; ++x, src += 3)
                dst[x] = qRgb(src[2], src[1], src[0]);
        } else {
            for (uint32_t x = 0; x < w; ++x) {
                const RGBQUAD c = GetPixelColor(long(x), long(y));
                dst[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
            }
        }
    }
    return image;
}
