#include "platform/imaging/cximageqt.h"

#include "platform/imaging/cxfile.h"
#include "platform/imaging/ximabytes_p.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstring>

CxImageQt::CxImageQt(uint32_t imagetype)
    : CxImage(imagetype), m_nFormat(imagetype)
{
}

bool CxImageQt::Decode(CxFile *hFile)
{
    if (!hFile || hFile->Remaining() == 0 || hFile->Remaining() > size_t(INT32_MAX))
        return false;
    const char *format = m_nFormat == CXIMAGE_FORMAT_BMP ? "bmp"
                       : m_nFormat == CXIMAGE_FORMAT_ICO ? "ico"
                       : m_nFormat == CXIMAGE_FORMAT_PNM ? "ppm"  // Qt's one reader for P1 to P6
                                                         : nullptr;
    if (!format)
        return false;
    if (m_nFormat == CXIMAGE_FORMAT_BMP && !BmpDataComplete(hFile->Current(), hFile->Remaining()))
        return false;
    // Read in place: the buffer only wraps the stream's bytes.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(hFile->Current()),
                                               qsizetype(hFile->Remaining()));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    // Qt's picture (four bytes a pixel) and the kit's (three) exist at once: together they stay
    // within the kit's limit.
    reader.setAllocationLimit(int((CXIMAGE_MAX_MEMORY >> 20) * 4 / 7));
    if (!reader.canRead())
        return false;
    if (WantsDimensionsOnly()) {
        const QSize size = reader.size();
        if (size.isValid() && !size.isEmpty())
            return SetDimensionsOnly(uint32_t(size.width()), uint32_t(size.height()), 24, m_nFormat);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        SetLastError(reader.errorString().toUtf8().constData());
        return false;
    }
    if (WantsDimensionsOnly())
        return SetDimensionsOnly(uint32_t(image.width()), uint32_t(image.height()), 24, m_nFormat);
    return FromQImage(image);
}

// Qt's reader pads a truncated uncompressed BMP with black rows; the kit refuses it instead, as it
// refuses every other truncated file. Compressed bodies are left to the reader.
bool CxImageQt::BmpDataComplete(const uint8_t *p, size_t size)
{
    if (size < 30 || p[0] != 'B' || p[1] != 'M')
        return false;
    const uint32_t offBits = ximabytes::le32(p + 10), headerSize = ximabytes::le32(p + 14);
    if (headerSize < 40 || size < 34)
        return true;  // old OS/2 headers: the reader checks them
    const int32_t width = int32_t(ximabytes::le32(p + 18)), height = int32_t(ximabytes::le32(p + 22));
    const uint32_t bpp = ximabytes::le16(p + 28), compression = ximabytes::le32(p + 30);
    if (compression != 0 && compression != 3)
        return true;
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    const uint64_t rowBytes = ((uint64_t(width) * bpp + 31) / 32) * 4;
    return uint64_t(offBits) + rowBytes * uint64_t(height < 0 ? -int64_t(height) : height) <= size;
}

bool CxImageQt::FromQImage(QImage &source)
{
    const uint32_t w = uint32_t(source.width()), h = uint32_t(source.height());
    const bool palette = !source.hasAlphaChannel()
        && (source.format() == QImage::Format_Indexed8 || source.format() == QImage::Format_Mono
            || source.format() == QImage::Format_MonoLSB || source.format() == QImage::Format_Grayscale8);
    if (palette) {
        const QImage image = source.format() == QImage::Format_Grayscale8 ? source
                                                                          : source.convertToFormat(QImage::Format_Indexed8);
        if (image.isNull() || !Create(w, h, 8, m_nFormat))
            return false;
        if (image.format() == QImage::Format_Grayscale8) {
            SetGrayPalette();
        } else {
            RGBQUAD pal[256] = {};
            const QList<QRgb> table = image.colorTable();
            for (qsizetype i = 0; i < table.size() && i < 256; ++i)
                pal[i] = RGBQUAD{uint8_t(qBlue(table[i])), uint8_t(qGreen(table[i])), uint8_t(qRed(table[i])), 0};
            SetPalette(pal, 256);
        }
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(GetBits(h - 1 - y), image.constScanLine(int(y)), w);
    } else {
        // Premultiplied colour is the picture composed over black, the viewer's background. The
        // conversion works in place wherever the pixel size stays the same, as it does from Qt's
        // 32-bit formats: a copy would double the memory of a large picture.
        source.convertTo(QImage::Format_ARGB32_Premultiplied);
        const QImage &image = source;
        if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied || !Create(w, h, 24, m_nFormat))
            return false;
        for (uint32_t y = 0; y < h; ++y) {
            const auto *src = reinterpret_cast<const QRgb *>(image.constScanLine(int(y)));
            uint8_t *dst = GetBits(h - 1 - y);
            for (uint32_t x = 0; x < w; ++x, dst += 3) {
                dst[0] = uint8_t(qBlue(src[x]));
                dst[1] = uint8_t(qGreen(src[x]));
                dst[2] = uint8_t(qRed(src[x]));
            }
        }
    }
    if (source.dotsPerMeterX() > 0)
        SetXDPI(long(source.dotsPerMeterX() * 0.0254 + 0.5));
    if (source.dotsPerMeterY() > 0)
        SetYDPI(long(source.dotsPerMeterY() * 0.0254 + 0.5));
    return true;
}
