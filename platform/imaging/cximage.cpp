#include "platform/imaging/cximage.h"

#include "platform/imaging/cxfile.h"

#include <cstdlib>
#include <cstring>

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

bool CxImage::Destroy() { FreePixels(); return true; }
bool CxImage::DestroyFrames() { return true; }
void CxImage::FreePixels()
{
    if (!m_bGhost)
        std::free(m_pPixels);
    m_pPixels = nullptr;
    m_bGhost = false;
}

bool CxImage::Load(const QString &, uint32_t) { return false; }
bool CxImage::Decode(const uint8_t *, uint32_t, uint32_t) { return false; }
bool CxImage::Decode(CxFile *, uint32_t) { return false; }
bool CxImage::DecodeAs(CxFile *, uint32_t) { return false; }

bool CxImage::IsValid() const { return m_pPixels != nullptr; }
uint32_t CxImage::GetWidth() const { return head.biWidth; }
uint32_t CxImage::GetHeight() const { return head.biHeight; }
uint16_t CxImage::GetBpp() const { return head.biBitCount; }
uint32_t CxImage::GetEffWidth() const { return info.dwEffWidth; }
uint32_t CxImage::GetType() const { return info.dwType; }
uint32_t CxImage::GetNumColors() const { return head.biClrUsed; }
uint8_t *CxImage::GetBits(uint32_t) { return nullptr; }
const uint8_t *CxImage::GetBits(uint32_t) const { return nullptr; }
void *CxImage::Create(uint32_t, uint32_t, uint32_t, uint32_t) { return nullptr; }
bool CxImage::Resample(long, long, int) { return false; }
bool CxImage::RotateRight() { return false; }
bool CxImage::RotateLeft() { return false; }
bool CxImage::IncreaseBpp(uint32_t) { return false; }
QImage CxImage::MakeBitmap() const { return {}; }
RGBQUAD *CxImage::GetPalette() { return m_Palette; }
const RGBQUAD *CxImage::GetPalette() const { return m_Palette; }
void CxImage::SetPalette(const RGBQUAD *, uint32_t) {}
void CxImage::SetPalette(const rgb_color *, uint32_t) {}
void CxImage::SetGrayPalette() {}
RGBQUAD CxImage::GetPixelColor(long, long) const { return {}; }
void CxImage::RGBtoBGR(uint8_t *, int) {}
uint8_t CxImage::GetJpegQuality() const { return info.nJpegQuality; }
void CxImage::SetJpegQuality(uint8_t q) { info.nJpegQuality = q; }
uint8_t CxImage::GetJpegScale() const { return info.nJpegScale; }
void CxImage::SetJpegScale(uint8_t q) { info.nJpegScale = q; }
void CxImage::SetJpegTargetSize(int width, int height) { info.nJpegTargetWidth = width; info.nJpegTargetHeight = height; }
int CxImage::GetJpegTargetWidth() const { return info.nJpegTargetWidth; }
int CxImage::GetJpegTargetHeight() const { return info.nJpegTargetHeight; }
void CxImage::SetJpegComponents(int count) { info.nJpegComponents = count; }
int CxImage::GetJpegComponents() const { return info.nJpegComponents; }
uint32_t CxImage::GetCodecOption(uint32_t) const { return 0; }
bool CxImage::SetCodecOption(uint32_t, uint32_t) { return false; }
long CxImage::GetXDPI() const { return info.xDPI; }
long CxImage::GetYDPI() const { return info.yDPI; }
void CxImage::SetXDPI(long dpi) { info.xDPI = dpi < 1 ? 96 : dpi; }
void CxImage::SetYDPI(long dpi) { info.yDPI = dpi < 1 ? 96 : dpi; }
void CxImage::SetEscape(long i) { info.nEscape = i; }
long CxImage::GetEscape() const { return info.nEscape; }
const char *CxImage::GetLastError() const { return info.szLastError; }
void CxImage::SetLastError(const char *) {}
void CxImage::CopyInfo(const CxImage &) {}
void CxImage::Transfer(CxImage &) {}
void CxImage::Ghost(const CxImage *) {}
