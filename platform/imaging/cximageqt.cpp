#include "platform/imaging/cximageqt.h"

#include "platform/imaging/cxfile.h"
#include "platform/imaging/ximabytes_p.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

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
    if (m_nFormat == CXIMAGE_FORMAT_PNM && !PnmDataComplete(hFile->Current(), hFile->Remaining()))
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
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    const bool known = size.isValid() && !size.isEmpty();
    if (WantsDimensionsOnly() && known)
        return SetDimensionsOnly(uint32_t(size.width()), uint32_t(size.height()), 24, m_nFormat);
    // Qt's picture and the kit's exist at once. A picture the kit takes is read whatever its size;
    // Qt may spend on it what Qt's own formats need (up to four bytes a pixel, which is also what its
    // reader checks before it reads), and nothing for a picture the kit would refuse.
    if (known) {
        const QImage::Format format = reader.imageFormat();
        const bool palette = format == QImage::Format_Indexed8 || format == QImage::Format_Mono
                          || format == QImage::Format_MonoLSB || format == QImage::Format_Grayscale8;
        if (!FitsMaxMemory(uint32_t(size.width()), uint32_t(size.height()), palette ? 8 : 24)) {
            SetLastError("CXIMAGE_MAX_MEMORY exceeded");
            return false;
        }
    }
    const uint64_t qtBytes = known ? uint64_t(size.width()) * uint64_t(size.height()) * 4 : 0;
    QImage image;
    {
        // Qt's limit is the process's one setting, read by every image read anywhere in it: it is
        // this decode's only while the decode runs, and then what it was again. Decodes on other
        // threads wait for it.
        static std::mutex limitMutex;
        const std::lock_guard<std::mutex> lock(limitMutex);
        const int previous = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(int(std::min<uint64_t>((qtBytes >> 20) + 1, INT32_MAX)));
        image = reader.read();
        QImageReader::setAllocationLimit(previous);
    }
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
    // 30 bytes reach to the end of the bit count at offset 28; the compression field that follows
    // needs 34.
    if (size < 30 || p[0] != 'B' || p[1] != 'M')
        return false;
    const uint32_t offBits = ximabytes::le32(p + 10), headerSize = ximabytes::le32(p + 14);
    if (headerSize < 40 || size < 34)
        return true;  // old OS/2 headers: the reader checks them
    const int32_t width = int32_t(ximabytes::le32(p + 18)), height = int32_t(ximabytes::le32(p + 22));
    const uint32_t bpp = ximabytes::le16(p + 28), compression = ximabytes::le32(p + 30);
    // 0 is plain rows and 3 is plain rows with channel masks, so in both cases the body size
    // follows from the header.
    if (compression != 0 && compression != 3)
        return true;
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    // BMP rows are padded to 4 bytes: 101 pixels at 24 bits are 2424 bits, or 303 bytes, and give
    // 304. A negative height marks rows stored from the top and counts by its absolute value.
    const uint64_t rowBytes = ((uint64_t(width) * bpp + 31) / 32) * 4;
    return uint64_t(offBits) + rowBytes * uint64_t(height < 0 ? -int64_t(height) : height) <= size;
}

// Qt's reader allocates the picture before it reads a byte of it: a binary PNM must hold all its
// samples, a plain one at least one character for each (and a separator after each but the last,
// except in a plain bitmap). Headers it cannot follow are left to the reader.
bool CxImageQt::PnmDataComplete(const uint8_t *p, size_t size)
{
    if (size < 3 || p[0] != 'P' || p[1] < '1' || p[1] > '6')
        return true;
    const int kind = p[1] - '0';
    const int fields = (kind == 1 || kind == 4) ? 2 : 3;
    uint64_t value[3] = {0, 0, 0};
    size_t pos = 2;
    for (int f = 0; f < fields; ++f) {
        // White space and comments, then the decimal field.
        while (pos < size && (std::isspace(p[pos]) || p[pos] == '#')) {
            if (p[pos] == '#')
                while (pos < size && p[pos] != '\n')
                    ++pos;
            else
                ++pos;
        }
        if (pos >= size || !std::isdigit(p[pos]))
            return true;
        while (pos < size && std::isdigit(p[pos]) && value[f] <= INT32_MAX)
            value[f] = value[f] * 10 + uint64_t(p[pos++] - '0');
        if (value[f] > INT32_MAX)
            return true;  // no size Qt takes
    }
    ++pos;  // the one white-space character before the raster
    const unsigned __int128 width = value[0], height = value[1];
    const unsigned sampleBytes = value[2] > 255 ? 2 : 1;
    unsigned __int128 needed = 0;
    switch (kind) {
    case 1: needed = width * height; break;
    case 2: needed = width * height * 2 - 1; break;
    case 3: needed = width * height * 6 - 1; break;
    case 4: needed = (width + 7) / 8 * height; break;
    case 5: needed = width * height * sampleBytes; break;
    default: needed = width * height * 3 * sampleBytes; break;
    }
    return pos <= size && needed <= size - pos;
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
