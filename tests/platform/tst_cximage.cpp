#include "platform/imaging/cximage.h"
#include "platform/imaging/cxfile.h"

#include "platform/imagefixtures.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Passing a fixture call straight in as the bytes works because the temporary QByteArray lives
// until the full decode expression has ended. CXIMAGE_FORMAT_UNKNOWN as type leaves the format to
// be found from the bytes.
bool decode(CxImage &img, const QByteArray &bytes, uint32_t type)
{
    return img.Decode(reinterpret_cast<const uint8_t *>(bytes.constData()), uint32_t(bytes.size()), type);
}

// Takes y from the top, unlike GetBits. Alpha is dropped: qRgb sets it to opaque, so results
// compare directly with other qRgb values.
QRgb colourAt(const CxImage &img, int x, int y)
{
    const RGBQUAD c = img.GetPixelColor(x, y);
    return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

// The tolerance holds for each channel by itself, not for their sum: with 1, a colour off by one
// in red, green and blue still passes, while one off by two in blue alone fails. Alpha is ignored.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A 24-bit picture whose every pixel has its own colour, to follow pixels through turns.
void makeNumbered(CxImage &img, int w, int h)
{
    // QVERIFY needs a function returning void, and a failure here leaves only this helper, not the
    // test that called it.
    QVERIFY(img.Create(uint32_t(w), uint32_t(h), 24));
    for (int y = 0; y < h; ++y) {
        // Stored rows run bottom up, so in a picture 2 high the top row y = 0 goes to GetBits(1).
        uint8_t *row = img.GetBits(uint32_t(h - 1 - y));
        for (int x = 0; x < w; ++x) {
            // Bytes lie in the order blue, green, red, so pixel (2, 1) reads back as qRgb(200, 1,
            // 2). The coordinates are cut to a byte, which keeps the colours distinct only up to
            // 256 pixels a side; the largest picture made here is 200 by 100.
            row[x * 3] = uint8_t(x);
            row[x * 3 + 1] = uint8_t(y);
            row[x * 3 + 2] = 200;
        }
    }
}

// The bicubic resample worked out in floating point: Catmull-Rom, stretched over the source when
// shrinking, the taps cut at the picture's edges and their weights scaled back to a sum of 1, the
// pass that shrinks more first, its result rounded to bytes before the other pass.
std::vector<double> referenceWeights(int src, int dst, int i, int &first)
{
    // The kernel widens with the shrink factor but is never narrower than two source pixels on
    // each side. Going from 8 to 4 gives scale 2, stretch 2 and support 4; going from 7 to 33
    // gives scale 0.21, yet stretch stays 1 and support 2.
    const double scale = double(src) / dst, stretch = std::max(scale, 1.0), support = 2 * stretch;
    // Pixel centres sit at half positions. From 8 to 4, output 0 has its centre at 0.5 * 2 = 1,
    // the border between source pixels 0 and 1, which therefore get equal weights.
    const double centre = (i + 0.5) * scale;
    // Continuing with 8 to 4, output 0 would reach from -3 to 5 and is cut to source pixels 0 to
    // 4. The caller needs first to know which source pixel the first weight belongs to.
    first = std::max(int(std::floor(centre - support)), 0);
    const int last = std::min(int(std::ceil(centre + support)), src);
    std::vector<double> w;
    double sum = 0;
    for (int k = first; k < last; ++k) {
        const double x = std::fabs((k + 0.5 - centre) / stretch);
        // Rounding the range outwards can take in a pixel beyond the kernel, which then weighs 0:
        // from 7 to 33, output 0 has its centre at 0.106, and source pixel 2 lies 2.39 away.
        // Between distances 1 and 2 the weights are negative.
        w.push_back(x < 1 ? (1.5 * x - 2.5) * x * x + 1 : x < 2 ? ((-0.5 * x + 2.5) * x - 4) * x + 2 : 0);
        sum += w.back();
    }
    // Without this a cut or stretched kernel would change the brightness. The five raw weights of
    // the 8 to 4 example add up to about 1.867, so the first, 0.867, becomes about 0.464.
    for (double &v : w)
        v /= sum;
    return w;
}

using Plane = std::vector<std::vector<uint8_t>>;  // rows of blue, green, red bytes, top down

// Resamples one axis per call, so at most one of width and height may differ from the input's. If
// both are unchanged the vertical branch runs at scale 1, where a pixel's own weight is 1 and its
// whole-step neighbours weigh 0, which makes the pass a plain copy.
Plane referencePass(const Plane &in, int w, int h, int nw, int nh)
{
    Plane out(size_t(nh), std::vector<uint8_t>(size_t(nw) * 3));
    const bool horizontal = nw != w;
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
            for (int c = 0; c < 3; ++c) {
                int first = 0;
                const std::vector<double> k = horizontal ? referenceWeights(w, nw, x, first) : referenceWeights(h, nh, y, first);
                double v = 0;
                for (size_t t = 0; t < k.size(); ++t)
                    v += k[t] * (horizontal ? in[size_t(y)][size_t(first + int(t)) * 3 + size_t(c)]
                                            : in[size_t(first + int(t))][size_t(x) * 3 + size_t(c)]);
                // Negative weights can push a sum below 0 or above 255 next to sharp edges.
                // Clamping comes before the cast, since 258 would otherwise wrap to 2.
                out[size_t(y)][size_t(x) * 3 + size_t(c)] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
    return out;
}

// Every decoder with its fixture, the format it reports, the picture's size and depth, and, when
// the format is lossless, a pixel to compare with the fixture pattern.
struct FormatCase {
    // Printed when a check fails, to tell which row of the table was being decoded.
    const char *name;
    QByteArray bytes;
    // Serves both as the type asked for and as the one GetType must report, also when detection
    // had to find it.
    uint32_t type;
    // The depth is that of the decoded picture, not of the file: the 1-bit and 2-bit PNG rows
    // expect 8, while WBMP stays at 1.
    int width, height, bpp;
    bool exact;
};

std::vector<FormatCase> formatCases()
{
    using namespace fixtures;
    return {
        {"jpeg", jpeg(40, 30), CXIMAGE_FORMAT_JPG, 40, 30, 24, false},
        {"jpeg progressive", [] { JpegOptions o; o.progressive = true; return jpeg(40, 30, o); }(), CXIMAGE_FORMAT_JPG, 40, 30, 24, false},
        {"png rgb", png(21, 13, PNG_COLOR_TYPE_RGB, 8), CXIMAGE_FORMAT_PNG, 21, 13, 24, true},
        {"png rgb 16 interlaced", png(21, 13, PNG_COLOR_TYPE_RGB, 16, true), CXIMAGE_FORMAT_PNG, 21, 13, 24, false},
        {"png palette", png(21, 13, PNG_COLOR_TYPE_PALETTE, 2), CXIMAGE_FORMAT_PNG, 21, 13, 8, false},
        {"png grey 1 bit", png(21, 13, PNG_COLOR_TYPE_GRAY, 1), CXIMAGE_FORMAT_PNG, 21, 13, 8, false},
        {"png rgba", png(21, 13, PNG_COLOR_TYPE_RGB_ALPHA, 8), CXIMAGE_FORMAT_PNG, 21, 13, 24, false},
        {"tiff rgb lzw", tiffFile(19, 11, 3), CXIMAGE_FORMAT_TIF, 19, 11, 24, true},
        {"tiff grey deflate", tiffFile(19, 11, 1, COMPRESSION_ADOBE_DEFLATE), CXIMAGE_FORMAT_TIF, 19, 11, 8, false},
        {"tiff rgba", tiffFile(19, 11, 4, COMPRESSION_NONE), CXIMAGE_FORMAT_TIF, 19, 11, 24, true},
        {"gif", gif(17, 9), CXIMAGE_FORMAT_GIF, 17, 9, 8, false},
        {"gif interlaced", gif(17, 19, true), CXIMAGE_FORMAT_GIF, 17, 19, 8, false},
        {"bmp", qtImage(15, 7, "BMP"), CXIMAGE_FORMAT_BMP, 15, 7, 24, true},
        {"bmp 8 bit", qtImage(15, 7, "BMP", QImage::Format_Indexed8), CXIMAGE_FORMAT_BMP, 15, 7, 8, false},
        {"ico", qtImage(16, 16, "ICO"), CXIMAGE_FORMAT_ICO, 16, 16, 24, true},
        {"ppm", qtImage(15, 7, "PPM"), CXIMAGE_FORMAT_PNM, 15, 7, 24, true},
        {"pgm", qtImage(15, 7, "PGM"), CXIMAGE_FORMAT_PNM, 15, 7, 8, false},
        {"tga", tga(15, 7), CXIMAGE_FORMAT_TGA, 15, 7, 24, true},
        {"tga rle", tga(15, 7, true), CXIMAGE_FORMAT_TGA, 15, 7, 24, true},
        {"pcx", pcx(15, 7), CXIMAGE_FORMAT_PCX, 15, 7, 24, true},
        {"wbmp", wbmp(150, 7), CXIMAGE_FORMAT_WBMP, 150, 7, 1, false},
        {"jpc", j2k(15, 7, 3, false), CXIMAGE_FORMAT_JPC, 15, 7, 24, true},
        {"jp2 grey", j2k(15, 7, 1, true), CXIMAGE_FORMAT_JP2, 15, 7, 8, false},
        {"jp2 grey with alpha", j2k(15, 7, 2, true), CXIMAGE_FORMAT_JP2, 15, 7, 8, false},
        {"jp2 rgba", j2k(15, 7, 4, true), CXIMAGE_FORMAT_JP2, 15, 7, 24, true},
        {"jp2 rgba without component transform", j2k(15, 7, 4, true, false), CXIMAGE_FORMAT_JP2, 15, 7, 24, true},
        {"pgx", pgx(15, 7), CXIMAGE_FORMAT_PGX, 15, 7, 8, false},
        {"pgx 12 bit", pgx(15, 7, 12), CXIMAGE_FORMAT_PGX, 15, 7, 8, false},
        {"ras", ras(15, 7), CXIMAGE_FORMAT_RAS, 15, 7, 24, true},
        {"ras rle", ras(15, 7, true), CXIMAGE_FORMAT_RAS, 15, 7, 24, true},
        {"ska", ska(15, 7), CXIMAGE_FORMAT_SKA, 15, 7, 8, false},
    };
}

// A BMP of one colour, 24 bits a pixel, uncompressed.
QByteArray bmp24(int w, int h)
{
    const int rowBytes = (w * 3 + 3) & ~3;
    QByteArray b = fixtures::bmpHeaders(w, h, 24, 0, uint32_t(rowBytes) * uint32_t(h));
    b.resize(54 + qsizetype(rowBytes) * h, '\0');
    for (int y = 0; y < h; ++y) {
        char *row = b.data() + 54 + qsizetype(y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            row[x * 3] = char(40);  // blue, green, red
            row[x * 3 + 1] = char(120);
            row[x * 3 + 2] = char(200);
        }
    }
    return b;
}

// A BMP of 16 colours, run-length encoded: every pixel palette entry 1 (blue), so that a picture of
// any size takes a few bytes a row.
QByteArray bmpRle4(int w, int h)
{
    QByteArray data;
    for (int y = 0; y < h; ++y) {
        for (int left = w; left > 0; left -= 254)
            data.append(char(std::min(left, 254))).append(char(0x11));
        data.append(2, '\0');  // end of line
    }
    data.append('\0').append('\1');  // end of bitmap
    QByteArray b = fixtures::bmpHeaders(w, h, 4, 2, uint32_t(data.size()), 16);
    b[54 + 4] = char(255);  // entry 1: blue
    return b + data;
}

// A JPEG with its frame header's size replaced: whatever its data, it claims w x h.
QByteArray withFrameSize(QByteArray bytes, int w, int h)
{
    qsizetype sof = bytes.indexOf("\xFF\xC2");
    if (sof < 0)
        sof = bytes.indexOf("\xFF\xC0");
    if (sof > 0) {
        bytes[sof + 5] = char(h >> 8);
        bytes[sof + 6] = char(h & 0xFF);
        bytes[sof + 7] = char(w >> 8);
        bytes[sof + 8] = char(w & 0xFF);
    }
    return bytes;
}

// A TIFF of w x h RGB noise in one LZW strip: the strip, compressed, is larger than the picture.
QByteArray noiseTiffInOneStrip(int w, int h)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("noise.tif");
    TIFF *t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    fixtures::setRgbTiffFields(t, w, h, COMPRESSION_LZW, uint32_t(h));
    std::vector<uint8_t> row(size_t(w) * 3);
    uint32_t seed = 5;
    for (int y = 0; y < h; ++y) {
        for (uint8_t &b : row) {
            seed = seed * 1664525u + 1013904223u;
            b = uint8_t(seed >> 24);
        }
        TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
    }
    TIFFClose(t);
    return fixtures::readFile(path);
}

// The value of a little-endian TIFF's first directory's entry for tag, when it is held in the entry
// (a LONG, or a SHORT): replaced by value.
void setFirstDirectoryValue(QByteArray &tiff, uint16_t tag, uint32_t value)
{
    const auto u16 = [&](qsizetype at) { return uint32_t(uint8_t(tiff[at])) | uint32_t(uint8_t(tiff[at + 1])) << 8; };
    const qsizetype ifd = qsizetype(u16(4) | u16(6) << 16);
    for (uint32_t i = 0; i < u16(ifd); ++i) {
        const qsizetype e = ifd + 2 + qsizetype(i) * 12;
        if (u16(e) != tag)
            continue;
        const int bytes = u16(e + 2) == 3 ? 2 : 4;
        for (int b = 0; b < bytes; ++b)
            tiff[e + 8 + b] = char((value >> (8 * b)) & 0xFF);
    }
}

// A little-endian TIFF whose first directory gains one more tag of the UNDEFINED type with `bytes`
// bytes (a layered picture's layers, say): the directory is written again at the end, with the
// value after it.
QByteArray withLargeTag(QByteArray tiff, uint16_t tag, qsizetype bytes)
{
    const auto u16 = [&](qsizetype at) { return uint32_t(uint8_t(tiff[at])) | uint32_t(uint8_t(tiff[at + 1])) << 8; };
    const auto put16 = [](QByteArray &b, uint32_t v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto put32 = [&](QByteArray &b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); };
    const qsizetype ifd = qsizetype(u16(4) | u16(6) << 16);
    const uint32_t entries = u16(ifd);
    if (tiff.size() % 2)
        tiff.append('\0');
    const uint32_t at = uint32_t(tiff.size()), value = at + 2 + (entries + 1) * 12 + 4;
    QByteArray dir;
    put16(dir, entries + 1);
    dir.append(tiff.mid(ifd + 2, qsizetype(entries) * 12));  // every tag number below the new one's
    put16(dir, tag);
    put16(dir, 7);
    put32(dir, uint32_t(bytes));
    put32(dir, value);
    dir.append(tiff.mid(ifd + 2 + qsizetype(entries) * 12, 4));  // the next directory
    tiff.append(dir).append(QByteArray(bytes, 'L'));
    for (int b = 0; b < 4; ++b)
        tiff[4 + b] = char((at >> (8 * b)) & 0xFF);
    return tiff;
}

} // namespace

class tst_CxImage : public QObject
{
    Q_OBJECT
private slots:
    // The getters and MakeBitmap must answer on an image that never had pixels, with zeros, null
    // pointers and a null QImage.
    void newImageIsEmpty()
    {
        CxImage img;
        QVERIFY(!img.IsValid());
        QCOMPARE(img.GetWidth(), 0u);
        QCOMPARE(img.GetHeight(), 0u);
        QVERIFY(img.GetBits() == nullptr);
        QVERIFY(img.pIccProfile == nullptr);
        QCOMPARE(img.dwIccProfileSize, 0u);
        QVERIFY(!img.bIccProfile);
        QCOMPARE(img.GetJpegTargetWidth(), 0);
        QCOMPARE(img.GetJpegTargetHeight(), 0);
        QCOMPARE(img.GetJpegComponents(), 0);
        QVERIFY(img.MakeBitmap().isNull());
    }

    // The expected effWidth is the bytes per stored row, rounded up to a multiple of 4. For 33
    // pixels at 1 bit, 33 bits need 5 bytes and become 8; for 5 pixels at 24 bits, 15 bytes become
    // 16.
    void createDepthsAndLimits_data()
    {
        QTest::addColumn<uint>("width");
        QTest::addColumn<uint>("height");
        QTest::addColumn<uint>("bits");
        QTest::addColumn<int>("bpp");  // 0: refused
        QTest::addColumn<uint>("effWidth");
        QTest::newRow("zero width") << 0u << 10u << 24u << 0 << 0u;
        QTest::newRow("zero height") << 10u << 0u << 24u << 0 << 0u;
        QTest::newRow("1 bit") << 33u << 2u << 1u << 1 << 8u;
        QTest::newRow("2 bits become 4") << 9u << 2u << 2u << 4 << 8u;
        QTest::newRow("5 bits become 8") << 5u << 2u << 5u << 8 << 8u;
        QTest::newRow("16 bits become 24") << 5u << 2u << 16u << 24 << 16u;
        QTest::newRow("32 bits become 24") << 1u << 1u << 32u << 24 << 4u;
        // 16384 * 16384 is 268435456 bytes, which must still be accepted; the next case adds a
        // single row of 16384 bytes and must be refused.
        QTest::newRow("exactly the limit") << 16384u << 16384u << 8u << 8 << 16384u;
        QTest::newRow("one row over the limit") << 16384u << 16385u << 8u << 0 << 0u;
        // At 3 bytes a pixel this size does not even fit in 64 bits, so a product that wrapped
        // round could pass for a small picture.
        QTest::newRow("huge sides") << 0xFFFFFFFFu << 0xFFFFFFFFu << 24u << 0 << 0u;
    }
    void createDepthsAndLimits()
    {
        QFETCH(uint, width);
        QFETCH(uint, height);
        QFETCH(uint, bits);
        QFETCH(int, bpp);
        QFETCH(uint, effWidth);
        CxImage img;
        // Starts from a valid picture so that a refused Create can be seen to leave its buffer and
        // size in place.
        QVERIFY(img.Create(3, 3, 24));
        const uint8_t *before = img.GetBits();
        void *result = img.Create(width, height, bits);
        if (bpp == 0) {
            QVERIFY(!result);
            // A refused size leaves the picture as it was.
            QCOMPARE(img.GetBits(), before);
            QCOMPARE(img.GetWidth(), 3u);
            if (width && height)
                QCOMPARE(QByteArray(img.GetLastError()), QByteArray("CXIMAGE_MAX_MEMORY exceeded"));
            return;
        }
        QVERIFY(result);
        QCOMPARE(int(img.GetBpp()), bpp);
        QCOMPARE(img.GetEffWidth(), effWidth);
        // Valid rows are 0 to height - 1; asking for the row just past them must give null, not a
        // pointer beyond the buffer.
        QVERIFY(img.GetBits(height - 1) != nullptr);
        QVERIFY(img.GetBits(height) == nullptr);
    }

    // Pixels start cleared, also in memory that an earlier large picture gave back: one of the same
    // size, then a slightly smaller one, after pictures full of colour.
    void createClearsReusedMemory()
    {
        // At 24 bits the rows take 9000, 9000 and 8700 bytes, so the third picture fits inside the
        // memory of an earlier one. The check covers the full GetEffWidth of every row.
        for (uint32_t width : {3000u, 3000u, 2900u}) {
            CxImage img;
            QVERIFY(img.Create(width, 1000, 24));
            for (uint32_t r = 0; r < 1000; ++r) {
                const uint8_t *row = img.GetBits(r);
                QVERIFY2(std::all_of(row, row + img.GetEffWidth(), [](uint8_t b) { return b == 0; }),
                         qPrintable(QStringLiteral("row %1 of %2 pixels").arg(r).arg(width)));
            }
            // Dirties the buffer just before img goes out of scope, so memory that is reused
            // uncleared shows up as 0xAB in the next round.
            std::memset(img.GetBits(), 0xAB, size_t(img.GetEffWidth()) * 1000);
        }
    }

    // A large picture's pixels go back to the system when it is freed, and the next one's come
    // fresh: untouched, they take no memory until a decoder writes them, so a second large picture
    // costs what the first did, and nothing stays behind once the viewer has closed.
    void largePixelsGoBackWhenFreed()
    {
        const long page = sysconf(_SC_PAGESIZE);
        const size_t bytes = size_t(3000) * 3 * 4000;
        // Made before any block is freed, so that no allocation of the check itself lands there.
        std::vector<unsigned char> pages(bytes / size_t(page) + 2);
        const auto residentPages = [page, &pages](const void *at, size_t bytes) {
            const uintptr_t first = uintptr_t(at) & ~uintptr_t(page - 1);
            const size_t span = uintptr_t(at) + bytes - first;
            if (mincore(reinterpret_cast<void *>(first), span, pages.data()) != 0)
                return -1L;  // not mapped
            const auto end = pages.begin() + long((span + size_t(page) - 1) / size_t(page));
            return long(std::count_if(pages.begin(), end, [](unsigned char p) { return p & 1; }));
        };
        for (int picture = 0; picture < 2; ++picture) {
            CxImage img;
            uint8_t *pixels = static_cast<uint8_t *>(img.Create(3000, 4000, 24));
            QVERIFY(pixels);
            QVERIFY2(residentPages(pixels, bytes) * page < long(bytes) / 16,
                     qPrintable(QStringLiteral("picture %1: %2 pages resident before use").arg(picture).arg(residentPages(pixels, bytes))));
            std::memset(pixels, 0xAB, bytes);
            img.Destroy();
            const long after = residentPages(pixels, bytes);
            QCOMPARE(after, -1L);
        }
    }

    // Destroy drops the pixels but leaves the size, the JPEG target and the profile members
    // readable; only Startup resets those. Code that reads the width after Destroy relies on this.
    void destroyKeepsSizeAndInformation()
    {
        CxImage img;
        img.Create(7, 5, 24);
        img.SetJpegTargetSize(800, 600);
        uint8_t block = 0;
        img.pIccProfile = &block;  // not from malloc: the kit must never free it
        img.dwIccProfileSize = 1;
        img.bIccProfile = true;
        img.Destroy();
        img.DestroyFrames();
        QVERIFY(!img.IsValid());
        QCOMPARE(img.GetWidth(), 7u);
        QCOMPARE(img.GetJpegTargetWidth(), 800);
        QCOMPARE(img.pIccProfile, &block);
        img.Startup(0);
        QCOMPARE(img.GetWidth(), 0u);
        QCOMPARE(img.GetJpegTargetWidth(), 0);
        QVERIFY(img.pIccProfile == nullptr);
        QVERIFY(!img.bIccProfile);
    }

    // The added members through the kit's own operations.
    void copyTransferGhostRules()
    {
        // Only the addresses of these two bytes matter. The profile sizes of 10 and 5 set below
        // are markers to follow through the copies and do not describe the blocks.
        uint8_t blockA = 0, blockB = 0;
        CxImage a;
        a.SetJpegTargetSize(640, 480);
        a.SetJpegComponents(3);
        a.pIccProfile = &blockA;
        a.dwIccProfileSize = 10;
        a.bIccProfile = true;

        // Into an image without pixels: information and profile members.
        CxImage empty;
        empty.CopyInfo(a);
        QCOMPARE(empty.GetJpegTargetWidth(), 640);
        QCOMPARE(empty.GetJpegTargetHeight(), 480);
        QCOMPARE(empty.GetJpegComponents(), 3);
        QCOMPARE(empty.pIccProfile, &blockA);

        // Into an image with pixels: the profile members only.
        CxImage full;
        full.Create(2, 2, 24);
        full.SetJpegTargetSize(1, 1);
        full.CopyInfo(a);
        QCOMPARE(full.GetJpegTargetWidth(), 1);
        QCOMPARE(full.GetJpegComponents(), 0);
        QCOMPARE(full.pIccProfile, &blockA);
        QCOMPARE(full.dwIccProfileSize, 10u);
        QVERIFY(full.bIccProfile);

        // Transfer: pixels, information and profile to the target; the source loses its
        // information but keeps its profile members.
        CxImage src;
        src.Create(4, 3, 24);
        src.SetJpegTargetSize(320, 200);
        src.SetJpegComponents(1);
        src.pIccProfile = &blockB;
        src.dwIccProfileSize = 5;
        src.bIccProfile = true;
        CxImage dst;
        // Afterwards both images hold the same profile pointer, so neither can be its owner: the
        // block has to outlive both and be released by whoever supplied it.
        dst.Transfer(src);
        QVERIFY(dst.IsValid());
        QCOMPARE(dst.GetWidth(), 4u);
        QCOMPARE(dst.GetJpegTargetWidth(), 320);
        QCOMPARE(dst.GetJpegComponents(), 1);
        QCOMPARE(dst.pIccProfile, &blockB);
        QVERIFY(!src.IsValid());
        QCOMPARE(src.GetJpegTargetWidth(), 0);
        QCOMPARE(src.GetJpegComponents(), 0);
        QCOMPARE(src.pIccProfile, &blockB);
        QCOMPARE(src.dwIccProfileSize, 5u);
        QVERIFY(src.bIccProfile);

        // Ghost: shares the pixels and takes the profile members.
        CxImage ghost;
        ghost.Ghost(&dst);
        QCOMPARE(ghost.GetBits(), dst.GetBits());
        QCOMPARE(ghost.pIccProfile, &blockB);
        ghost.Destroy();  // must not free dst's pixels (ASan would tell)
        QVERIFY(dst.GetBits(2) != nullptr);
        // Writes through the original after the ghost is gone. Had Destroy released the shared
        // buffer, this would touch freed memory.
        dst.GetBits(2)[0] = 1;
    }

    void detectionAndEachDecoder()
    {
        for (const FormatCase &c : formatCases()) {
            QVERIFY2(!c.bytes.isEmpty(), c.name);
            // Each file is decoded twice, once with its format named and once by detection, and
            // both ways must give the same type, size, depth and colours.
            for (uint32_t asked : {c.type, uint32_t(CXIMAGE_FORMAT_UNKNOWN)}) {
                CxImage img;
                QVERIFY2(decode(img, c.bytes, asked), c.name);
                QVERIFY2(img.IsValid(), c.name);
                QCOMPARE(img.GetType(), c.type);
                QCOMPARE(int(img.GetWidth()), c.width);
                QCOMPARE(int(img.GetHeight()), c.height);
                QCOMPARE(int(img.GetBpp()), c.bpp);
                if (c.exact) {
                    // Top left and bottom right of the pattern land where they belong.
                    uint8_t rgb[3];
                    // For a 21 by 13 picture these are (0, 0), (20, 12) and (10, 1). The corners
                    // reveal a flipped or mirrored picture, and the third point a wrong row step.
                    for (auto [x, y] : {std::pair{0, 0}, std::pair{c.width - 1, c.height - 1}, std::pair{c.width / 2, 1}}) {
                        fixtures::pattern(x, y, c.width, c.height, rgb);
                        QVERIFY2(near(colourAt(img, x, y), qRgb(rgb[0], rgb[1], rgb[2]), 1), c.name);
                    }
                }
            }
        }
    }

    // One image is decoded into again and again, so each decode must also fully replace the
    // picture, palette and resolution left by the one before.
    void decoderPixelDetails()
    {
        CxImage img;
        // Palette PNG: four colours repeating along the row.
        QVERIFY(decode(img, fixtures::png(8, 2, PNG_COLOR_TYPE_PALETTE, 2), CXIMAGE_FORMAT_PNG));
        QCOMPARE(colourAt(img, 0, 0), qRgb(255, 0, 0));
        QCOMPARE(colourAt(img, 2, 1), qRgb(0, 0, 255));
        // PNG stores resolution as whole pixels per metre, and 300 per inch is about 11811.02, so
        // the value reaches 300 only by way of a conversion.
        QCOMPARE(img.GetXDPI(), 300L);
        // Transparent right half shows black.
        QVERIFY(decode(img, fixtures::png(8, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8), CXIMAGE_FORMAT_PNG));
        QCOMPARE(colourAt(img, 7, 0), qRgb(0, 0, 0));
        QVERIFY(colourAt(img, 0, 1) != qRgb(0, 0, 0));
        // GIF rows cycle through the palette from the top; interlacing puts them back in order.
        QVERIFY(decode(img, fixtures::gif(5, 19, true), CXIMAGE_FORMAT_GIF));
        // Interlaced GIF stores rows 0, 8 and 16 first, then 4 and 12, then 2, 6 and so on, and
        // the odd rows last. Left in stored order, row 1 would show row 8's red in place of green;
        // 19 rows are enough for all four passes to hold several.
        for (int y = 0; y < 19; ++y) {
            static const QRgb palette[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
            QCOMPARE(colourAt(img, 3, y), palette[y % 4]);
        }
        // WBMP: 1 is white, rows from the top.
        QVERIFY(decode(img, fixtures::wbmp(9, 2), CXIMAGE_FORMAT_WBMP));
        QCOMPARE(colourAt(img, 0, 0), qRgb(255, 255, 255));
        QCOMPARE(colourAt(img, 1, 0), qRgb(0, 0, 0));
        QCOMPARE(colourAt(img, 0, 1), qRgb(0, 0, 0));
        // TIFF resolution.
        QVERIFY(decode(img, fixtures::tiffFile(4, 4, 3), CXIMAGE_FORMAT_TIF));
        QCOMPARE(img.GetXDPI(), 200L);
        // SKA palette.
        QVERIFY(decode(img, fixtures::ska(4, 4), CXIMAGE_FORMAT_SKA));
        QCOMPARE(colourAt(img, 1, 0), qRgb(0, 254, 1));
    }

    // A chunk's claimed length is no allocation: a text chunk of 107 bytes claiming 1.6 GB, read by
    // libpng as it comes, would have it allocate the claim first. Measured through the sanitizer's
    // allocation hooks, so only in sanitizer builds.
    void claimedChunkLengthsCostNoMemory()
    {
        const QByteArray good = fixtures::png(4, 4, PNG_COLOR_TYPE_RGB, 8);
        const qsizetype idat = good.indexOf("IDAT") - 4;
        for (const char *type : {"tEXt", "zTXt", "iTXt"}) {
            QByteArray chunk;
            fixtures::put32be(chunk, 0x65000000);
            chunk.append(type).append("key\0", 4).append(QByteArray(40, 'v')).append(4, '\0');
            const QByteArray bytes = good.left(idat) + chunk + good.mid(idat);
            CxImage img;
            const long long peak = fixtures::heapPeakOf([&] { decode(img, bytes, CXIMAGE_FORMAT_PNG); });
            if (peak < 0)
                QSKIP(fixtures::kHeapNotMeasured);
            QVERIFY2(peak < (64ll << 20), qPrintable(QStringLiteral("%1: %2 bytes").arg(type).arg(peak)));
        }
    }

    // Pictures within the pixel limit whose decoders once stopped them with budgets of their own,
    // each just beyond where that budget ended: libtiff's RGBA raster of a one-strip picture, Qt's
    // allocation limit for BMP (at any depth), the rows an interlaced PNG with alpha kept until its
    // last pass, and OpenJPEG's samples beside the picture. One colour each, so that they are small.
    void largePicturesWithinThePixelLimit()
    {
        struct Case {
            const char *name;
            std::function<QByteArray()> bytes;
            uint32_t type;
            int width, height;
            QRgb colour;
        };
        fixtures::TiffOptions oneStrip;
        oneStrip.rowsPerStrip = 0;
        oneStrip.flat = true;
        const Case cases[] = {
            {"TIFF in one LZW strip, 67 MP", [&] { return fixtures::tiffSamples(8200, 8200, oneStrip); }, CXIMAGE_FORMAT_TIF,
             8200, 8200, qRgb(0, 0, 64)},
            {"24-bit BMP, 38 MP", [] { return bmp24(6400, 6000); }, CXIMAGE_FORMAT_BMP, 6400, 6000, qRgb(200, 120, 40)},
            {"4-bit run-length BMP, 38 MP", [] { return bmpRle4(6400, 6000); }, CXIMAGE_FORMAT_BMP, 6400, 6000, qRgb(0, 0, 255)},
            {"interlaced PNG with alpha, 38 MP", [] { return fixtures::flatPng(6400, 6000, 8, true, true); }, CXIMAGE_FORMAT_PNG,
             6400, 6000, qRgb(100, 60, 20)},
            {"interlaced PNG with 16-bit alpha, 25 MP", [] { return fixtures::flatPng(5000, 5000, 16, true, true); },
             CXIMAGE_FORMAT_PNG, 5000, 5000, qRgb(100, 60, 20)},
            {"JPEG 2000, 18 MP", [] { return fixtures::j2kEmpty(5000, 4000, 3, {}); }, CXIMAGE_FORMAT_JP2, 5000, 4000,
             qRgb(128, 128, 128)},
        };
        for (const Case &c : cases) {
            CxImage img;
            QVERIFY2(decode(img, c.bytes(), c.type), c.name);
            QCOMPARE(QSize(int(img.GetWidth()), int(img.GetHeight())), QSize(c.width, c.height));
            for (auto [x, y] : {std::pair{0, 0}, std::pair{c.width - 1, c.height - 1}, std::pair{c.width / 3, c.height / 2}})
                QVERIFY2(near(colourAt(img, x, y), c.colour, 1),
                         qPrintable(QStringLiteral("%1 at %2, %3: %4").arg(c.name).arg(x).arg(y).arg(colourAt(img, x, y), 0, 16)));
        }
    }

    // Headers that claim far more than their file holds or their picture needs are refused before
    // the decoder spends memory on the claim: JPEG 2000 tiles, code-blocks and precincts by the
    // million in a few hundred bytes, a progressive JPEG too short for one bit a block or with more
    // coefficients than the pixel limit holds pictures, a PNM without its samples.
    void claimsRefusedBeforeTheyCostMemory()
    {
        fixtures::J2kLayout tiles;
        tiles.tileW = 5;
        tiles.tileH = 8;
        fixtures::J2kLayout blocks;
        blocks.levels = 5;
        blocks.blockLog = 2;
        fixtures::J2kLayout precincts;
        precincts.levels = 5;
        precincts.precinctLog = 1;
        fixtures::JpegOptions progressive;
        progressive.progressive = true;
        progressive.fullColour = true;
        const struct {
            const char *name;
            QByteArray bytes;
            uint32_t type;
        } cases[] = {
            {"JPEG 2000 of 52,431 tiles", fixtures::j2kEmpty(262152, 8, 3, tiles).left(400), CXIMAGE_FORMAT_JP2},
            {"JPEG 2000 code-blocks of 4 x 4", fixtures::j2kEmpty(2000, 2000, 3, blocks), CXIMAGE_FORMAT_JP2},
            {"JPEG 2000 precincts of 2 x 2", fixtures::j2kEmpty(1000, 1000, 3, precincts, false), CXIMAGE_FORMAT_JPC},
            {"progressive JPEG of 8000 x 8000 in 2 KB", withFrameSize(fixtures::jpeg(16, 16, progressive), 8000, 8000),
             CXIMAGE_FORMAT_JPG},
            {"progressive JPEG of 90 MP at 4:4:4", withFrameSize(fixtures::jpeg(16, 16, progressive), 9500, 9500)
                                                       + QByteArray(1 << 20, '\0'), CXIMAGE_FORMAT_JPG},
            {"PPM of 9000 x 9000 in 20 bytes", QByteArray("P6 9000 9000 255\n\x01\x02\x03"), CXIMAGE_FORMAT_PNM},
        };
        for (const auto &c : cases) {
            CxImage img;
            img.SetJpegTargetSize(1000, 1000);  // a JPEG decoded small: only its coefficients count
            bool ok = true;
            const long long peak = fixtures::heapPeakOf([&] { ok = decode(img, c.bytes, c.type); });
            QVERIFY2(!ok, c.name);
            if (peak >= 0)
                QVERIFY2(peak < (32ll << 20), qPrintable(QStringLiteral("%1: %2 bytes").arg(c.name).arg(peak)));
        }
        if (!fixtures::kHeapMeasured)
            QSKIP(fixtures::kHeapNotMeasured);
    }

    // A picture stored as one strip is decoded where its bytes lie, row by row: libtiff copies no
    // strip, so the heap holds little beside the picture (which the kit maps itself). So too from a
    // file with a tag too large to be metadata, which Load hides in its mapping of the file.
    void oneStripTiffDecodedInPlace()
    {
        const int w = 2000, h = 1500;
        const QByteArray noise = noiseTiffInOneStrip(w, h);
        QVERIFY(noise.size() > 9000000);  // more than the picture's 9 MB: noise does not compress
        QTemporaryDir dir;
        const QString layered = dir.filePath("layered.tif");
        QFile f(layered);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(withLargeTag(noise, 37724, 24 << 20)) > 0);
        f.close();
        for (const bool fromFile : {false, true}) {
            CxImage img;
            bool ok = false;
            const long long peak = fixtures::heapPeakOf([&] {
                ok = fromFile ? img.Load(layered, CXIMAGE_FORMAT_TIF) : decode(img, noise, CXIMAGE_FORMAT_TIF);
            });
            QVERIFY(ok);
            QCOMPARE(QSize(int(img.GetWidth()), int(img.GetHeight())), QSize(w, h));
            if (peak >= 0)
                QVERIFY2(peak < (2ll << 20), qPrintable(QStringLiteral("%1: %2").arg(fromFile ? "file" : "noise").arg(peak)));
        }
        if (!fixtures::kHeapMeasured)
            QSKIP(fixtures::kHeapNotMeasured);
    }

    // A strip is its rows compressed: one whose byte count claims more than they can take (sixteen
    // times their bytes and a little) is refused before it is read, even where the data that
    // matters is within it; one within that bound shows. 40 x 30 RGB is 3,600 bytes.
    void tiffStripClaimsBoundedByTheirRows_data()
    {
        QTest::addColumn<uint32_t>("claimed");
        QTest::addColumn<bool>("shown");
        QTest::newRow("as written") << 0u << true;
        QTest::newRow("padded to 100,000 bytes") << 100000u << true;
        QTest::newRow("claiming 200,000 bytes") << 200000u << false;
        QTest::newRow("claiming 3.9 GB") << 3900000000u << false;
    }
    void tiffStripClaimsBoundedByTheirRows()
    {
        QFETCH(uint32_t, claimed);
        QFETCH(bool, shown);
        fixtures::TiffOptions o;
        o.rowsPerStrip = 0;
        QByteArray bytes = fixtures::tiffSamples(40, 30, o);
        if (claimed) {
            setFirstDirectoryValue(bytes, TIFFTAG_STRIPBYTECOUNTS, claimed);
            bytes.append(QByteArray(qsizetype(std::min<uint32_t>(claimed, 200000)), '\0'));  // the claim's bytes, up to a point
        }
        CxImage img;
        QCOMPARE(decode(img, bytes, CXIMAGE_FORMAT_TIF), shown);
        if (shown) {
            uint8_t rgb[3];
            fixtures::pattern(39, 29, 40, 30, rgb);
            QCOMPARE(colourAt(img, 39, 29), qRgb(rgb[0], rgb[1], rgb[2]));
        }
    }

    // A tag larger than any picture's metadata (a layered picture keeps its layers in one) is not
    // read: the picture shows, and libtiff has copied nothing of the tag.
    void oversizedTiffTagNotRead()
    {
        const QByteArray bytes = fixtures::tiffWithTag(40, 30, 37724, 24 << 20);
        CxImage img;
        bool ok = false;
        const long long peak = fixtures::heapPeakOf([&] { ok = decode(img, bytes, CXIMAGE_FORMAT_TIF); });
        QVERIFY(ok);
        uint8_t rgb[3];
        fixtures::pattern(39, 29, 40, 30, rgb);
        QCOMPARE(colourAt(img, 39, 29), qRgb(rgb[0], rgb[1], rgb[2]));
        if (peak < 0)
            QSKIP(fixtures::kHeapNotMeasured);
        QVERIFY2(peak < (8ll << 20), qPrintable(QString::number(peak)));
    }

    // Layouts that libtiff's RGBA reader refuses (deep, signed and floating-point samples, planes of
    // their own) or that only a row-by-row read keeps small, against the pattern they were written
    // from, scaled to 8 bits; alpha composes the colour over black. Each in strips and in tiles of
    // 16 x 16, which stick out at the right and the bottom of the picture.
    void tiffSampleLayouts_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<bool>("tiled");
        const struct {
            const char *name;
            int samples, bits, format;
            bool separate;
        } layouts[] = {
            {"12-bit grey", 1, 12, SAMPLEFORMAT_UINT, false},
            {"4-bit grey", 1, 4, SAMPLEFORMAT_UINT, false},
            {"32-bit grey", 1, 32, SAMPLEFORMAT_UINT, false},
            {"signed 16-bit grey", 1, 16, SAMPLEFORMAT_INT, false},
            {"32-bit floating-point grey", 1, 32, SAMPLEFORMAT_IEEEFP, false},
            {"64-bit floating-point grey", 1, 64, SAMPLEFORMAT_IEEEFP, false},
            {"16-bit RGB", 3, 16, SAMPLEFORMAT_UINT, false},
            {"32-bit floating-point RGB", 3, 32, SAMPLEFORMAT_IEEEFP, false},
            {"32-bit floating-point RGB in planes", 3, 32, SAMPLEFORMAT_IEEEFP, true},
            {"10-bit RGB in planes", 3, 10, SAMPLEFORMAT_UINT, true},
            {"8-bit grey with alpha", 2, 8, SAMPLEFORMAT_UINT, false},
            {"16-bit RGBA", 4, 16, SAMPLEFORMAT_UINT, false},
            {"floating-point RGBA in planes", 4, 32, SAMPLEFORMAT_IEEEFP, true},
        };
        for (const auto &l : layouts)
            for (bool tiled : {false, true})
                QTest::addRow("%s%s", l.name, tiled ? " in tiles" : "") << l.samples << l.bits << l.format << l.separate << tiled;
    }
    void tiffSampleLayouts()
    {
        QFETCH(int, samples);
        QFETCH(int, bits);
        QFETCH(int, format);
        QFETCH(bool, separate);
        QFETCH(bool, tiled);
        fixtures::TiffOptions o;
        o.samples = samples;
        o.bits = bits;
        o.format = uint16_t(format);
        o.separate = separate;
        o.compression = COMPRESSION_ADOBE_DEFLATE;
        if (tiled)
            o.tileWidth = o.tileLength = 16;
        const int w = 37, h = 41;
        CxImage img;
        QVERIFY(decode(img, fixtures::tiffSamples(w, h, o), CXIMAGE_FORMAT_TIF));
        QCOMPARE(QSize(int(img.GetWidth()), int(img.GetHeight())), QSize(w, h));
        const bool colour = samples >= 3, alpha = samples == 2 || samples == 4;
        // Four-bit samples hold 16 steps of the pattern's 256.
        const int tolerance = bits == 4 ? 9 : 2;
        for (int y = 0; y < h; y += 5)
            for (int x = 0; x < w; x += 6) {
                uint8_t rgb[3];
                fixtures::pattern(x, y, w, h, rgb);
                const double a = alpha ? fixtures::tiffAlpha(x, w) : 1.0;
                const auto over = [a](uint8_t v) { return int(v * a + 0.5); };
                const QRgb want = colour ? qRgb(over(rgb[0]), over(rgb[1]), over(rgb[2]))
                                         : qRgb(over(rgb[1]), over(rgb[1]), over(rgb[1]));
                QVERIFY2(near(colourAt(img, x, y), want, tolerance),
                         qPrintable(QStringLiteral("at %1, %2: %3, want %4").arg(x).arg(y).arg(colourAt(img, x, y), 0, 16).arg(want, 0, 16)));
            }
    }

    // Adam7 passes composed over black one by one land where the picture has them: the same
    // pixels as the picture not interlaced, at sizes where passes are empty or cut.
    void interlacedTransparentPng()
    {
        for (int depth : {8, 16})
            for (QSize size : {QSize(1, 1), QSize(2, 3), QSize(9, 9), QSize(33, 17)}) {
                const int w = size.width(), h = size.height(), bytes = depth / 8;
                std::vector<std::vector<png_byte>> rows(size_t(h), std::vector<png_byte>(size_t(w) * 4 * size_t(bytes)));
                uint32_t seed = 11;
                for (auto &row : rows)
                    for (png_byte &b : row) {
                        seed = seed * 1664525u + 1013904223u;
                        b = png_byte(seed >> 24);
                    }
                CxImage flat, interlaced;
                QVERIFY(decode(flat, fixtures::pngRows(w, PNG_COLOR_TYPE_RGB_ALPHA, depth, rows), CXIMAGE_FORMAT_PNG));
                QVERIFY(decode(interlaced, fixtures::pngRows(w, PNG_COLOR_TYPE_RGB_ALPHA, depth, rows, -1, "", {}, true),
                               CXIMAGE_FORMAT_PNG));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        QVERIFY2(colourAt(interlaced, x, y) == colourAt(flat, x, y),
                                 qPrintable(QStringLiteral("%1 bits, %2 x %3, at %4, %5").arg(depth).arg(w).arg(h).arg(x).arg(y)));
            }
    }

    // Grey and palette PNGs with transparency stay 8-bit pictures, composed over black: a palette's
    // entries take their alphas (those beyond the tRNS chunk are opaque), the grey a tRNS entry names
    // shows black and every other grey as it is, grey with alpha is its grey times its alpha; not
    // interlaced and interlaced alike. Under a pixel limit of 1 MiB each fits at 8 bits (1 MB), as it
    // would not at 24.
    void transparentGreyAndPalettePngs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("interlaced");
        for (const char *kind : {"4-bit palette with tRNS", "2-bit grey with tRNS", "8-bit grey with tRNS",
                                 "8-bit grey with alpha", "16-bit grey with alpha"})
            for (bool interlaced : {false, true})
                QTest::addRow("%s%s", kind, interlaced ? ", interlaced" : "") << QString::fromLatin1(kind) << interlaced;
    }
    void transparentGreyAndPalettePngs()
    {
        QFETCH(QString, kind);
        QFETCH(bool, interlaced);
        struct Restore {
            ~Restore() { CxImage::SetMaxMemory(0); }
        } restore;
        const int w = 1000, h = 1000;
        const bool palette = kind.contains("palette"), alpha = kind.contains("alpha");
        const int depth = kind.startsWith("16") ? 16 : kind.startsWith("8") ? 8 : kind.startsWith("4") ? 4 : 2;
        std::vector<png_color> entries;
        std::vector<png_byte> alphas;
        for (int i = 0; i < 16; ++i)
            entries.push_back(png_color{png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 7)});
        for (int i = 0; i < 12; ++i)
            alphas.push_back(png_byte(i * 23));
        const int trnsGrey = palette || alpha ? -1 : depth == 2 ? 2 : 77;
        // A sample of the picture at x, y, and its partner (the alpha of grey with alpha).
        const auto value = [&](int x, int y) {
            return palette ? (x + y) % 16 : depth == 2 ? (x + y) % 4 : depth == 8 ? (x * 7 + y) % 256 : (x * 131 + y * 17) % 65536;
        };
        const auto partner = [&](int x, int y) { return depth == 8 ? (x + 5 * y) % 256 : (x * 977 + y * 3) % 65536; };
        const int channels = alpha ? 2 : 1;
        std::vector<std::vector<png_byte>> rows(size_t(h), std::vector<png_byte>(size_t(w) * size_t(channels) * size_t(depth) / 8));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                png_byte *row = rows[size_t(y)].data();
                const int v[2] = {value(x, y), alpha ? partner(x, y) : 0};
                for (int c = 0; c < channels; ++c) {
                    if (depth == 16) {
                        row[size_t(x * 2 + c) * 2] = png_byte(v[c] >> 8);
                        row[size_t(x * 2 + c) * 2 + 1] = png_byte(v[c] & 0xFF);
                    } else if (depth == 8) {
                        row[size_t(x * channels + c)] = png_byte(v[c]);
                    } else {
                        row[size_t(x * depth / 8)] |= png_byte(v[c] << (8 - depth - (x * depth) % 8));
                    }
                }
            }
        const int colorType = palette ? PNG_COLOR_TYPE_PALETTE : alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
        const QByteArray bytes = fixtures::pngRows(w, colorType, depth, rows, trnsGrey, "", {}, interlaced,
                                                   palette ? entries : std::vector<png_color>{},
                                                   palette ? alphas : std::vector<png_byte>{});
        // Composed by hand, in floating point.
        const auto want = [&](int x, int y) {
            const int v = value(x, y);
            if (palette) {
                const double a = v < 12 ? alphas[size_t(v)] / 255.0 : 1.0;
                const auto over = [a](png_byte c) { return int(std::lround(c * a)); };
                return qRgb(over(entries[size_t(v)].red), over(entries[size_t(v)].green), over(entries[size_t(v)].blue));
            }
            const double top = (1 << depth) - 1;
            const double a = alpha ? partner(x, y) / top : v == trnsGrey ? 0.0 : 1.0;
            const int g = int(std::lround(v / top * a * 255));
            return qRgb(g, g, g);
        };
        CxImage::SetMaxMemory(1 << 20);
        CxImage img;
        QVERIFY2(decode(img, bytes, CXIMAGE_FORMAT_PNG), img.GetLastError());
        QCOMPARE(img.GetBpp(), uint16_t(8));
        for (int y = 0; y < h; y += 37)
            for (int x = 0; x < w; x += 41)
                for (auto [px, py] : {std::pair{x, y}, std::pair{w - 1 - x, h - 1 - y}})
                    QVERIFY2(near(colourAt(img, px, py), want(px, py), depth == 16 ? 1 : 0),
                             qPrintable(QStringLiteral("at %1, %2: %3, want %4").arg(px).arg(py)
                                            .arg(colourAt(img, px, py), 0, 16).arg(want(px, py), 0, 16)));
    }

    // The pixel limit is the process's one setting: lowered, Create and the decoders' budgets follow
    // it; it never rises above the kit's own.
    void lowerPixelLimit()
    {
        struct Restore {
            ~Restore() { CxImage::SetMaxMemory(0); }
        } restore;
        CxImage::SetMaxMemory(1 << 20);
        CxImage img;
        QVERIFY(img.Create(512, 512, 24));
        QVERIFY(!img.Create(600, 600, 24));
        // A progressive JPEG decoded small still keeps its full-size coefficients.
        fixtures::JpegOptions progressive;
        progressive.progressive = true;
        progressive.fullColour = true;
        img.SetJpegTargetSize(100, 100);
        QVERIFY(decode(img, fixtures::jpeg(580, 580, progressive), CXIMAGE_FORMAT_JPG));  // 0.98 MiB of samples
        QVERIFY(!decode(img, fixtures::jpeg(600, 600, progressive), CXIMAGE_FORMAT_JPG));  // 1.03 MiB
        // A palette picture within the limit is resampled, although raised to 24 bits it would not
        // fit: 1 MB of indexes, 3 MB of colour.
        QVERIFY(img.Create(1000, 1000, 8));
        QVERIFY(img.Resample(100, 100));
        QCOMPARE(QSize(int(img.GetWidth()), int(img.GetHeight())), QSize(100, 100));
        CxImage::SetMaxMemory(uint64_t(1) << 40);
        QCOMPARE(CxImage::GetMaxMemory(), CXIMAGE_MAX_MEMORY);
        QVERIFY(img.Create(600, 600, 24));
    }

    // A TIFF larger than libtiff's reading band comes in several bands, in strips and in tiles, each
    // row where it belongs.
    void tiffReadInBands()
    {
        const int w = 1100, h = 2000;  // 8.8 MB of libtiff's four bytes a pixel
        for (int tile : {0, 64}) {
            CxImage img;
            QVERIFY(decode(img, fixtures::tiffFile(w, h, 3, COMPRESSION_LZW, 0, tile), CXIMAGE_FORMAT_TIF));
            QCOMPARE(QSize(int(img.GetWidth()), int(img.GetHeight())), QSize(w, h));
            for (int y : {0, 1, 1855, 1856, 1903, 1904, h - 1})  // band edges of strips and tiles
                for (int x : {0, 555, w - 1}) {
                    uint8_t rgb[3];
                    fixtures::pattern(x, y, w, h, rgb);
                    QVERIFY2(colourAt(img, x, y) == qRgb(rgb[0], rgb[1], rgb[2]),
                             qPrintable(QStringLiteral("tile %1 at %2, %3").arg(tile).arg(x).arg(y)));
                }
        }
    }

    // A row of tiles is held while its rows are converted, and counts against the pixel limit: under
    // a limit of 1 MiB a small picture in tiles 8192 wide (1.5 MiB of floating-point colour for a
    // row of them) is refused, the same picture in tiles of 16 shows.
    void tiffTileRowWithinThePixelLimit()
    {
        struct Restore {
            ~Restore() { CxImage::SetMaxMemory(0); }
        } restore;
        fixtures::TiffOptions o;
        o.bits = 32;
        o.format = SAMPLEFORMAT_IEEEFP;
        o.compression = COMPRESSION_ADOBE_DEFLATE;
        o.tileLength = 16;
        const int w = 40, h = 20;
        for (uint32_t tileWidth : {16u, 8192u}) {
            o.tileWidth = tileWidth;
            const QByteArray bytes = fixtures::tiffSamples(w, h, o);
            CxImage::SetMaxMemory(1 << 20);
            CxImage img;
            QCOMPARE(decode(img, bytes, CXIMAGE_FORMAT_TIF), tileWidth == 16);
            CxImage::SetMaxMemory(0);
            QVERIFY(decode(img, bytes, CXIMAGE_FORMAT_TIF));
            uint8_t rgb[3];
            fixtures::pattern(w - 1, h - 1, w, h, rgb);
            QVERIFY(near(colourAt(img, w - 1, h - 1), qRgb(rgb[0], rgb[1], rgb[2]), 2));
        }
    }

    // Qt's allocation limit is the process's: a decode through Qt's readers sets it for itself and
    // puts it back, so later image reads elsewhere in the program meet the limit they had.
    void qtAllocationLimitPutBack()
    {
        const int before = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(77);
        for (const QByteArray &bytes : {fixtures::qtImage(15, 7, "BMP"), fixtures::qtImage(16, 16, "ICO"),
                                        fixtures::qtImage(15, 7, "PPM")}) {
            CxImage img;
            QVERIFY(decode(img, bytes, CXIMAGE_FORMAT_UNKNOWN));
            QCOMPARE(QImageReader::allocationLimit(), 77);
        }
        QImageReader::setAllocationLimit(before);
    }

    // The type passed in is a hint rather than a demand: a PNG offered as JPEG still decodes, and
    // GetType reports the format found, not the one asked for.
    void pngNamedAsJpegIsFoundByDetection()
    {
        CxImage img;
        QVERIFY(decode(img, fixtures::png(6, 4, PNG_COLOR_TYPE_RGB, 8), CXIMAGE_FORMAT_JPG));
        QCOMPARE(img.GetType(), uint32_t(CXIMAGE_FORMAT_PNG));
    }

    // A file is read where it lies, not copied into memory: one larger than any picture's pixels, a
    // TIFF whose first page stands before a gigabyte of later data, shows its first page.
    void loadFromFileOverAGigabyte()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("large.tif"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fixtures::tiffFile(40, 30, 3));
        QVERIFY(f.resize((qint64(1) << 30) + (1 << 20)));  // sparse: no disk is spent on it
        f.close();
        CxImage img;
        QVERIFY(img.Load(f.fileName(), CXIMAGE_FORMAT_TIF));
        QCOMPARE(QSize(int(img.GetWidth()), int(img.GetHeight())), QSize(40, 30));
    }

    void loadFromFile()
    {
        QTemporaryDir dir;
        // The space and the accented letter check that the path reaches the file system unharmed.
        const QString path = dir.filePath(u"bild \u00e9.jpg"_qs);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fixtures::jpeg(12, 8));
        // Closing flushes the buffered bytes; Load opens the path by itself and could otherwise
        // find an incomplete file.
        f.close();
        CxImage img;
        QVERIFY(img.Load(path, CXIMAGE_FORMAT_JPG));
        QCOMPARE(img.GetWidth(), 12u);
        QVERIFY(img.Load(path, 999));  // no format of ours: detection
        QVERIFY(!img.Load(dir.filePath("missing.jpg"), CXIMAGE_FORMAT_JPG));
        // A directory exists but cannot be read as a picture, so Load must fail here as it does
        // for a missing file.
        QVERIFY(!img.Load(dir.path(), CXIMAGE_FORMAT_UNKNOWN));
        QVERIFY(img.IsValid());  // the failures left the picture alone
    }

    // Truncated and corrupt files of every format: false (or a picture), never a crash, and a
    // failure leaves the caller's picture as it was. A JPEG cut short inside its scan is the one
    // kind still shown, whole in size with its missing rows grey, as libjpeg gives it.
    void truncatedAndCorruptInputs()
    {
        for (const FormatCase &c : formatCases()) {
            const qsizetype n = c.bytes.size();
            // Cut anywhere after its first scan's header, also inside the tables of a later scan of a
            // progressive one, a JPEG shows.
            const qsizetype scan = c.type == CXIMAGE_FORMAT_JPG ? c.bytes.indexOf("\xFF\xDA") : -1;
            const qsizetype secondScan = scan > 0 ? c.bytes.indexOf("\xFF\xC4", scan) : -1;
            for (qsizetype cut : {qsizetype(1), qsizetype(8), qsizetype(20), n / 3, n / 2, n - 40, secondScan + 3}) {
                if (cut <= 0 || cut >= n)
                    continue;
                CxImage img;
                makeNumbered(img, 3, 2);
                const uint8_t *before = img.GetBits();
                const QByteArray part = c.bytes.left(cut);
                if (scan > 0 && cut > scan + 20) {
                    QVERIFY2(decode(img, part, c.type), qPrintable(QString("%1 cut at %2").arg(c.name).arg(cut)));
                    QCOMPARE(int(img.GetWidth()), c.width);
                    QCOMPARE(int(img.GetHeight()), c.height);
                    continue;
                }
                QVERIFY2(!decode(img, part, c.type), qPrintable(QString("%1 cut at %2").arg(c.name).arg(cut)));
                QCOMPARE(img.GetBits(), before);
                QCOMPARE(img.GetWidth(), 3u);
                QCOMPARE(colourAt(img, 2, 1), qRgb(200, 1, 2));
                decode(img, part, CXIMAGE_FORMAT_UNKNOWN);  // detection over the broken bytes
            }
            for (qsizetype at : {qsizetype(2), qsizetype(10), n / 2, n - 3}) {
                QByteArray bad = c.bytes;
                if (at >= n)
                    continue;
                bad[at] = char(~bad[at]);
                bad[at / 2 + 1] = char(0xFF);
                CxImage img;
                makeNumbered(img, 3, 2);
                if (!decode(img, bad, c.type))
                    QCOMPARE(colourAt(img, 2, 1), qRgb(200, 1, 2));
            }
        }
    }

    void dimensionsOnly()
    {
        for (const FormatCase &c : formatCases()) {
            CxImage img;
            // Must be set before decoding. The decoder then fills in width and height but leaves
            // the image without pixels, which is why IsValid is false after a successful decode.
            img.SetEscape(CXIMAGE_ESCAPE_DIMENSIONS);
            QVERIFY2(decode(img, c.bytes, c.type), c.name);
            QVERIFY(!img.IsValid());
            QCOMPARE(int(img.GetWidth()), c.width);
            QCOMPARE(int(img.GetHeight()), c.height);
        }
    }

    void resample()
    {
        CxImage img;
        QVERIFY(!img.Resample(10, 10));  // no pixels
        makeNumbered(img, 30, 20);
        QVERIFY(!img.Resample(0, 10));
        QVERIFY(!img.Resample(10, 0));
        const uint8_t *before = img.GetBits();
        QVERIFY(img.Resample(30, 20));
        QCOMPARE(img.GetBits(), before);  // unchanged size: untouched

        // A flat picture stays exactly flat, shrunk or enlarged, in either pass order.
        for (auto [w, h] : {std::pair{7, 5}, std::pair{100, 3}, std::pair{2, 90}, std::pair{1, 1}}) {
            CxImage flat;
            flat.Create(40, 30, 24);
            for (uint32_t r = 0; r < 30; ++r)
                for (uint32_t x = 0; x < 40; ++x) {
                    flat.GetBits(r)[x * 3] = 10;
                    flat.GetBits(r)[x * 3 + 1] = 128;
                    flat.GetBits(r)[x * 3 + 2] = 250;
                }
            QVERIFY(flat.Resample(w, h, 2));
            QCOMPARE(int(flat.GetWidth()), w);
            QCOMPARE(int(flat.GetHeight()), h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    QCOMPARE(colourAt(flat, x, y), qRgb(250, 128, 10));
        }

        // Orientation and smoothness: the horizontal gradient stays increasing left to right and
        // the top rows stay the top rows.
        CxImage grad;
        makeNumbered(grad, 200, 100);
        QVERIFY(grad.Resample(50, 25, 2));
        for (int x = 1; x < 50; ++x)
            QVERIFY(qBlue(colourAt(grad, x, 10)) >= qBlue(colourAt(grad, x - 1, 10)));
        // Green equals the source row, and each output row spans 4 of them: output row 0 is
        // centred at about 1.5 and row 24 at about 97.5. The limits leave room for the kernel's
        // edges but not for a flipped picture.
        QVERIFY(qGreen(colourAt(grad, 10, 0)) < 6);
        QVERIFY(qGreen(colourAt(grad, 10, 24)) > 93);

        // Palette pictures come out at 24 bits with their colours.
        CxImage pal;
        pal.Create(8, 8, 8);
        RGBQUAD p[256] = {};
        // RGBQUAD lists blue, green, red, so this entry is read back as qRgb(3, 2, 1). All other
        // entries stay black, so a wrong index would show.
        p[5] = RGBQUAD{1, 2, 3, 0};
        pal.SetPalette(p, 256);
        std::memset(pal.GetBits(), 5, pal.GetEffWidth() * 8);
        QVERIFY(pal.Resample(4, 4));
        QCOMPARE(int(pal.GetBpp()), 24);
        QCOMPARE(colourAt(pal, 2, 2), qRgb(3, 2, 1));
    }

    // Noise pictures of awkward sizes, shrunk and enlarged, against the resample worked out in floating
    // point: every byte within 1 of it, whatever path through the vector code each position takes.
    void resampleMatchesReference_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        // The rows cover both pass orders and the edge cases: with one size unchanged the model's
        // other pass is a plain copy, and from a single column every output pixel has just one
        // source pixel, whose weight is scaled to 1.
        QTest::newRow("shrink both") << QSize(97, 61) << QSize(13, 9);
        QTest::newRow("shrink width only") << QSize(301, 7) << QSize(29, 7);
        QTest::newRow("shrink height only") << QSize(5, 203) << QSize(5, 17);
        QTest::newRow("enlarge") << QSize(7, 5) << QSize(33, 19);
        QTest::newRow("wider, lower") << QSize(40, 80) << QSize(61, 11);
        QTest::newRow("to one pixel") << QSize(64, 48) << QSize(1, 1);
        QTest::newRow("from one column") << QSize(1, 30) << QSize(4, 9);
    }
    void resampleMatchesReference()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        const int w = from.width(), h = from.height(), nw = to.width(), nh = to.height();
        CxImage img;
        QVERIFY(img.Create(uint32_t(w), uint32_t(h), 24));
        Plane plane(size_t(h), std::vector<uint8_t>(size_t(w) * 3));
        uint32_t seed = 7;
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * 3; ++i) {
                // Unsigned arithmetic wraps by definition and the seed is fixed, so every run sees
                // the same noise and a failure can be repeated. The top byte is used because the
                // low bits of such a generator repeat after short periods.
                seed = seed * 1664525u + 1013904223u;
                plane[size_t(y)][size_t(i)] = uint8_t(seed >> 24);
                img.GetBits(uint32_t(h - 1 - y))[i] = uint8_t(seed >> 24);
            }
        // Compares nw / w with nh / h by cross-multiplying, which avoids division; a tie goes to
        // the horizontal pass. From 97 by 61 to 13 by 9, 793 <= 873 puts horizontal first. The
        // order must match the one Resample uses, since rounding to bytes between the passes makes
        // the two orders differ.
        const bool horizontalFirst = int64_t(nw) * h <= int64_t(w) * nh;
        const Plane want = horizontalFirst ? referencePass(referencePass(plane, w, h, nw, h), nw, h, nw, nh)
                                           : referencePass(referencePass(plane, w, h, w, nh), w, nh, nw, nh);
        QVERIFY(img.Resample(nw, nh, 2));
        QCOMPARE(QSize(int(img.GetWidth()), int(img.GetHeight())), to);
        for (int y = 0; y < nh; ++y)
            for (int i = 0; i < nw * 3; ++i) {
                const int got = img.GetBits(uint32_t(nh - 1 - y))[i];
                const int expected = want[size_t(y)][size_t(i)];
                // The index counts bytes, not pixels: i / 3 is the column and i % 3 the channel,
                // in the order blue, green, red.
                if (std::abs(got - expected) > 1)
                    QFAIL(qPrintable(QStringLiteral("byte %1 of row %2: %3, want %4").arg(i).arg(y).arg(got).arg(expected)));
            }
    }

    // A palette picture is resampled from its indexes, each tap reading its colour from the palette:
    // the same bytes as the picture raised to 24 bits first and then resampled, at every depth, in
    // either pass order, and across more columns than one stretch of the column sums.
    void resamplePalettePictures_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        for (int bits : {1, 4, 8}) {
            QTest::addRow("%d bits, shrunk more across", bits) << bits << QSize(301, 97) << QSize(13, 29);
            QTest::addRow("%d bits, shrunk more down", bits) << bits << QSize(97, 301) << QSize(29, 13);
            QTest::addRow("%d bits, enlarged", bits) << bits << QSize(9, 7) << QSize(33, 19);
            QTest::addRow("%d bits, wide, shrunk down", bits) << bits << QSize(4100, 40) << QSize(3000, 10);
        }
    }
    void resamplePalettePictures()
    {
        QFETCH(int, bits);
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        const uint32_t w = uint32_t(from.width()), h = uint32_t(from.height());
        CxImage pal, raised;
        QVERIFY(pal.Create(w, h, uint32_t(bits)));
        QVERIFY(raised.Create(w, h, uint32_t(bits)));
        RGBQUAD colours[256];
        uint32_t seed = 3;
        const auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return uint8_t(seed >> 24); };
        for (RGBQUAD &c : colours)
            c = RGBQUAD{next(), next(), next(), 0};
        pal.SetPalette(colours, 256);
        raised.SetPalette(colours, 256);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t i = 0; i < pal.GetEffWidth(); ++i)
                pal.GetBits(y)[i] = raised.GetBits(y)[i] = next();
        QVERIFY(raised.IncreaseBpp(24));
        QVERIFY(raised.Resample(to.width(), to.height()));
        QVERIFY(pal.Resample(to.width(), to.height()));
        QCOMPARE(int(pal.GetBpp()), 24);
        QCOMPARE(QSize(int(pal.GetWidth()), int(pal.GetHeight())), to);
        for (int y = 0; y < to.height(); ++y)
            QVERIFY2(std::memcmp(pal.GetBits(uint32_t(y)), raised.GetBits(uint32_t(y)), size_t(to.width()) * 3) == 0,
                     qPrintable(QStringLiteral("row %1").arg(y)));
    }

    void quarterTurns()
    {
        CxImage img;
        QVERIFY(!img.RotateRight());
        QVERIFY(!img.RotateLeft());
        makeNumbered(img, 3, 2);  // blue = x, green = y
        QVERIFY(img.RotateRight());
        QCOMPARE(img.GetWidth(), 2u);
        QCOMPARE(img.GetHeight(), 3u);
        // Clockwise: the old bottom-left corner is the new top-left.
        QCOMPARE(colourAt(img, 0, 0), qRgb(200, 1, 0));
        QCOMPARE(colourAt(img, 1, 0), qRgb(200, 0, 0));
        QCOMPARE(colourAt(img, 0, 2), qRgb(200, 1, 2));
        // A left turn must undo the right turn exactly, giving back every pixel of the 3 by 2
        // picture.
        QVERIFY(img.RotateLeft());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(colourAt(img, x, y), qRgb(200, y, x));
        QVERIFY(img.RotateLeft());
        // Counter-clockwise: the old top-right corner is the new top-left.
        QCOMPARE(colourAt(img, 0, 0), qRgb(200, 0, 2));
        QCOMPARE(colourAt(img, 1, 2), qRgb(200, 1, 0));

        // Palette depths turn too, index by index.
        for (uint32_t bits : {1u, 4u, 8u}) {
            // A width of 11 is a multiple of neither 8 nor 2, so at 1 and 4 bits each row ends in
            // a partly used byte, and after the turn the 3-pixel rows do too.
            CxImage p;
            p.Create(11, 3, bits);
            const uint32_t colours = 1u << bits;
            RGBQUAD pal[256] = {};
            for (uint32_t i = 0; i < colours; ++i)
                pal[i] = RGBQUAD{uint8_t(i), uint8_t(i * 7), 9, 0};
            p.SetPalette(pal, 256);
            // Makes the index depend on both coordinates, so a swapped or mirrored axis changes
            // the expected colours.
            auto indexAt = [&](uint32_t x, uint32_t y) { return (x * 3 + y) % colours; };
            CxImage probe;
            for (uint32_t y = 0; y < 3; ++y)
                for (uint32_t x = 0; x < 11; ++x) {
                    // The packed depths are written with |=, which relies on Create having cleared
                    // the rows. The leftmost pixel takes the high bits: at 4 bits an even x uses
                    // the upper half of the byte, and at 1 bit x = 9 is bit 6 of byte 1.
                    uint8_t *row = p.GetBits(2 - y);
                    const uint32_t v = indexAt(x, y);
                    if (bits == 8)
                        row[x] = uint8_t(v);
                    else if (bits == 4)
                        row[x / 2] |= uint8_t((x & 1) ? v : v << 4);
                    else
                        row[x / 8] |= uint8_t(v << (7 - x % 8));
                }
            QVERIFY(p.RotateRight());
            QCOMPARE(int(p.GetBpp()), int(bits));
            for (uint32_t y = 0; y < 11; ++y)
                for (uint32_t x = 0; x < 3; ++x) {
                    // Inverse of the clockwise turn for 3 old rows: new (0, 10) comes from old
                    // (10, 2). The colour then gives the index away, as blue is the index itself
                    // and green is 7 times it, cut to a byte.
                    const uint32_t v = indexAt(y, 2 - x);
                    QCOMPARE(colourAt(p, int(x), int(y)), qRgb(9, int(v * 7) & 0xFF, int(v)));
                }
        }
    }

    void increaseBppAndBitmap()
    {
        CxImage img;
        QVERIFY(!img.IncreaseBpp(24));
        img.Create(9, 2, 4);
        RGBQUAD pal[256] = {};
        pal[3] = RGBQUAD{30, 20, 10, 0};
        img.SetPalette(pal, 256);
        // At 4 bits one byte holds two pixels: the upper half gives pixel 0 index 3, and the lower
        // half leaves pixel 1 at index 0, which is black.
        img.GetBits(1)[0] = 0x30;  // top row, first pixel index 3
        QVERIFY(img.IncreaseBpp(24));
        QCOMPARE(int(img.GetBpp()), 24);
        QCOMPARE(colourAt(img, 0, 0), qRgb(10, 20, 30));
        QCOMPARE(colourAt(img, 1, 0), qRgb(0, 0, 0));
        // QImage counts rows from the top, so MakeBitmap has to reverse the stored order; the
        // black pixel at (0, 1) shows that it did.
        const QImage bitmap = img.MakeBitmap();
        QCOMPARE(bitmap.size(), QSize(9, 2));
        QCOMPARE(bitmap.pixel(0, 0), qRgb(10, 20, 30));  // top-down
        QCOMPARE(bitmap.pixel(0, 1), qRgb(0, 0, 0));
    }

    void inputStream()
    {
        const uint8_t data[4] = {1, 2, 3, 4};
        CxFile f(data, 4);
        uint8_t buf[4];
        // Counts whole items as fread does: 4 bytes hold one item of 3, and the byte left over is
        // not counted.
        QCOMPARE(f.Read(buf, 3, 2), size_t(1));  // one whole item of three
        QVERIFY(!f.Seek(5, SEEK_SET));
        QVERIFY(!f.Seek(-5, SEEK_END));
        // This offset has no positive counterpart in 64 bits, so a range check that negates it
        // would overflow.
        QVERIFY(!f.Seek(INT64_MIN, SEEK_CUR));
        // One before the end of 4 bytes is index 3, so GetC returns the value 4. The next call
        // returns -1, which no byte value can be, and Eof is then true.
        QVERIFY(f.Seek(-1, SEEK_END));
        QCOMPARE(f.GetC(), 4);
        QCOMPARE(f.GetC(), -1);
        QVERIFY(f.Eof());
    }
};

// A Q_OBJECT class defined in a source file needs its generated moc code included in that same
// file, after the class is complete.
QTEST_MAIN(tst_CxImage)
#include "tst_cximage.moc"
