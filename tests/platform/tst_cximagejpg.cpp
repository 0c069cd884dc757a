#include "platform/imaging/cximagejpg.h"
#include "platform/imaging/jpegicc_p.h"

#include "platform/imagefixtures.h"

#include <QTest>

#include <csetjmp>

namespace {

// The type is a parameter so that a PNG can be decoded into an object that still holds JPEG
// members from an earlier picture.
bool decode(CxImage &img, const QByteArray &bytes, uint32_t type = CXIMAGE_FORMAT_JPG)
{
    return img.Decode(reinterpret_cast<const uint8_t *>(bytes.constData()), uint32_t(bytes.size()), type);
}

QRgb colourAt(const CxImage &img, int x, int y)
{
    const RGBQUAD c = img.GetPixelColor(x, y);
    return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Resets the members together with the block, so that no flag or size is left describing freed
// memory. The block comes from malloc, hence std::free and not delete[].
void freeProfile(CxImage &img)
{
    std::free(img.pIccProfile);
    img.pIccProfile = nullptr;
    img.dwIccProfileSize = 0;
    img.bIccProfile = false;
}

// Carries the outcome out of readProfile() by value, since the buffer and the decompressor are
// gone by then. The profile stays empty when ok is false.
struct ReadResult {
    bool ok;
    QByteArray profile;
    bool outCleared;  // false results left null and 0
};

// Runs the ICC routines over a JPEG's saved markers, as the decoder does.
ReadResult readProfile(const QByteArray &file)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_decompress(), which already reports
    // errors through it. The standard one ends the process on a fatal error, so the files passed
    // in need a valid header.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(file.constData()), (unsigned long)file.size());
    // Must come before jpeg_read_header(): libjpeg drops APP2 markers unless it was told
    // beforehand to save them.
    setup_read_icc_profile(&cinfo);
    jpeg_read_header(&cinfo, TRUE);
    // Deliberately wrong start values. If the routine returned false without touching its outputs,
    // they would still be 1 and 12345 and outCleared would be false.
    JOCTET *data = reinterpret_cast<JOCTET *>(1);
    unsigned int length = 12345;
    ReadResult r;
    r.ok = read_icc_profile(&cinfo, &data, &length);
    r.outCleared = data == nullptr && length == 0;
    if (r.ok)
        r.profile = QByteArray(reinterpret_cast<const char *>(data), qsizetype(length));
    // The profile was copied into the result above, so the buffer can go. After a false result the
    // pointer is null and free() does nothing.
    std::free(data);
    jpeg_destroy_decompress(&cinfo);
    return r;
}

// The markers are written in the order of the list, which lets a row put chunks out of sequence.
QByteArray withMarkers(const std::vector<QByteArray> &app2)
{
    fixtures::JpegOptions o;
    o.app2 = app2;
    return fixtures::jpeg(8, 8, o);
}

} // namespace

class tst_CxImageJPG : public QObject
{
    Q_OBJECT
private slots:
    // The expected profile is the chunks joined by sequence number, whatever their order in the
    // file. Each rejected row breaks one rule: numbers run from 1 to the count without gaps or
    // repeats, the counts agree, and the total is not empty.
    void iccReassembly_data()
    {
        using fixtures::iccChunk;
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("profile");  // empty: no profile
        QTest::newRow("one chunk") << withMarkers({iccChunk(1, 1, "abc")}) << QByteArray("abc");
        // The file holds BB, A, CCC with numbers 2, 1, 3, so joining by number gives A + BB + CCC.
        QTest::newRow("order 2 1 3") << withMarkers({iccChunk(2, 3, "BB"), iccChunk(1, 3, "A"), iccChunk(3, 3, "CCC")})
                                     << QByteArray("ABBCCC");
        // The third segment has the right identifier but is 13 bytes long, one short of the
        // 14-byte header, and must be passed over as foreign. Its length is given explicitly
        // because the text contains a zero byte.
        QTest::newRow("other markers between") << withMarkers({QByteArray("NOT_ICC_DATA_AT_ALL"), iccChunk(1, 2, "x"),
                                                               QByteArray("ICC_PROFILE\0\x01", 13), iccChunk(2, 2, "y")})
                                               << QByteArray("xy");
        // A chunk without data is allowed as long as the whole has some: 0 + 1 bytes here, against
        // 0 + 0 in the row with only empty chunks.
        QTest::newRow("an empty chunk among others") << withMarkers({iccChunk(1, 2, ""), iccChunk(2, 2, "z")}) << QByteArray("z");
        QTest::newRow("one missing") << withMarkers({iccChunk(1, 3, "a"), iccChunk(3, 3, "c")}) << QByteArray();
        // Two markers and a count of 2 agree, so counting markers is not enough; number 1 is
        // repeated and number 2 never comes.
        QTest::newRow("one twice") << withMarkers({iccChunk(1, 2, "a"), iccChunk(1, 2, "a")}) << QByteArray();
        QTest::newRow("counts disagree") << withMarkers({iccChunk(1, 2, "a"), iccChunk(2, 3, "b")}) << QByteArray();
        QTest::newRow("sequence 0") << withMarkers({iccChunk(0, 1, "a")}) << QByteArray();
        QTest::newRow("sequence above count") << withMarkers({iccChunk(1, 2, "a"), iccChunk(3, 2, "b")}) << QByteArray();
        QTest::newRow("count 0") << withMarkers({iccChunk(1, 0, "a")}) << QByteArray();
        QTest::newRow("only empty chunks") << withMarkers({iccChunk(1, 2, ""), iccChunk(2, 2, "")}) << QByteArray();
        QTest::newRow("no markers") << withMarkers({}) << QByteArray();
        QTest::newRow("only foreign APP2") << withMarkers({QByteArray("FPXR\0\0\0", 7)}) << QByteArray();
        QTest::newRow("identifier shorter than 14") << withMarkers({QByteArray("ICC_PROFILE\0\x01", 13)}) << QByteArray();
        QTest::newRow("wrong identifier case") << withMarkers({QByteArray("icc_profile\0\x01\x01zz", 16)}) << QByteArray();
        // A marker segment holds at most 65535 bytes including its 2 length bytes; less the
        // 14-byte ICC header, 65519 are left for data. Two such chunks give a profile of 131038
        // bytes.
        QByteArray big(65519, 'q');
        QTest::newRow("largest chunks") << withMarkers({iccChunk(1, 2, big), iccChunk(2, 2, big)}) << big + big;
    }
    void iccReassembly()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, profile);
        const ReadResult r = readProfile(file);
        // An empty expected profile means that the read must fail, so no row can ask for success
        // with an empty profile.
        QCOMPARE(r.ok, !profile.isEmpty());
        if (r.ok)
            QCOMPARE(r.profile, profile);
        else
            QVERIFY(r.outCleared);
    }

    // Starts from a valid marker and spoils one property at a time, putting the previous one right
    // first, so that each refusal has a single cause.
    void markerIsIcc()
    {
        // Twelve bytes of identifier, its closing zero included, then sequence number 1 and count
        // 1.
        QByteArray data("ICC_PROFILE\0\x01\x01", 14);
        jpeg_marker_struct m{};
        m.marker = JPEG_APP0 + 2;
        // The marker points into the array and does not copy it, so changing data[11] further down
        // changes what the marker shows.
        m.data = reinterpret_cast<JOCTET *>(data.data());
        m.data_length = 14;
        QVERIFY(marker_is_icc(&m));
        m.data_length = 13;
        QVERIFY(!marker_is_icc(&m));
        m.data_length = 14;
        m.marker = JPEG_APP0 + 1;
        QVERIFY(!marker_is_icc(&m));
        m.marker = JPEG_APP0 + 2;
        data[11] = 'x';  // the identifier's zero byte
        QVERIFY(!marker_is_icc(&m));
        QVERIFY(!marker_is_icc(nullptr));
    }

    // The smaller of w/tw and h/th decides, and a scale is taken only when that ratio is strictly
    // above it. The decoded picture therefore stays larger than the target in both directions and
    // is never too small for it.
    void scaleChoice_data()
    {
        QTest::addColumn<uint>("w");
        QTest::addColumn<uint>("h");
        QTest::addColumn<int>("tw");
        QTest::addColumn<int>("th");
        QTest::addColumn<int>("scale");
        // 3000/500 is 6 and 2000/500 is 4. The smaller, 4, is above 2 but not above 4, so the
        // scale is 2.
        QTest::newRow("rw 6 rh 4") << 3000u << 2000u << 500 << 500 << 2;
        QTest::newRow("r 8.2") << 4100u << 4100u << 500 << 500 << 8;
        // The rows from here to ratio 16 lie on and just past the limits: exactly 2 stays at 1,
        // while 1001/500 = 2.002 goes to 2.
        QTest::newRow("r exactly 2") << 1000u << 1000u << 500 << 500 << 1;
        QTest::newRow("r 2.002") << 1001u << 1001u << 500 << 500 << 2;
        QTest::newRow("r exactly 4") << 2000u << 2000u << 500 << 500 << 2;
        QTest::newRow("r just above 4") << 2001u << 2001u << 500 << 500 << 4;
        QTest::newRow("r exactly 8") << 4000u << 4000u << 500 << 500 << 4;
        QTest::newRow("r 16") << 8000u << 8000u << 500 << 500 << 8;
        QTest::newRow("smaller than the target") << 300u << 200u << 500 << 500 << 1;
        // A width of 0 or less means no target at all, even with a usable height.
        QTest::newRow("target width 0") << 8000u << 8000u << 0 << 500 << 1;
        // A height of 0 merely drops out of the comparison: 3000/500 = 6 gives 4. A negative
        // height, in the last row, switches scaling off.
        QTest::newRow("target height 0: rw decides") << 3000u << 8000u << 500 << 0 << 4;
        QTest::newRow("negative target") << 8000u << 8000u << -500 << 500 << 1;
        QTest::newRow("negative height") << 8000u << 8000u << 500 << -500 << 1;
    }
    void scaleChoice()
    {
        QFETCH(uint, w);
        QFETCH(uint, h);
        QFETCH(int, tw);
        QFETCH(int, th);
        QFETCH(int, scale);
        QCOMPARE(int(CxImageJPG::ScaleForTarget(w, h, tw, th)), scale);
    }

    // The decoded size at the chosen scale, and no scale of an earlier picture carried over.
    void scaledDecoding_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("outW");
        QTest::addColumn<int>("outH");
        QTest::newRow("3000 x 2000 at 1/2") << 3000 << 2000 << 1500 << 1000;
        // Scaled sizes round up: 4100/8 = 512.5 becomes 513, and in the row for 1001 pixels 500.5
        // becomes 501.
        QTest::newRow("4100 x 4100 at 1/8") << 4100 << 4100 << 513 << 513;
        QTest::newRow("1000 x 1000 full") << 1000 << 1000 << 1000 << 1000;
        QTest::newRow("1001 x 1001 at 1/2") << 1001 << 1001 << 501 << 501;
        QTest::newRow("small, never enlarged") << 120 << 80 << 120 << 80;
    }
    void scaledDecoding()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, outW);
        QFETCH(int, outH);
        fixtures::JpegOptions grey;
        grey.components = 1;  // quicker to make
        CxImage img;
        // The target has to be set before decoding, because the scale is chosen while the file is
        // read.
        img.SetJpegTargetSize(500, 500);
        QVERIFY(decode(img, fixtures::jpeg(w, h, grey)));
        QCOMPARE(int(img.GetWidth()), outW);
        QCOMPARE(int(img.GetHeight()), outH);
        // The target stays; a small picture next decodes at full size.
        QCOMPARE(img.GetJpegTargetWidth(), 500);
        // Both sides are below the target, so a scale left over from the first picture would show
        // as a size smaller than 90.
        QVERIFY(decode(img, fixtures::jpeg(90, 60, grey)));
        QCOMPARE(img.GetWidth(), 90u);
        QCOMPARE(int(img.GetJpegScale()), 1);
        // No target: full size whatever scale was set before.
        CxImage full;
        // The scale is a result of the target and not a setting of its own: with no target, the 8
        // set here must not shrink anything.
        full.SetJpegScale(8);
        QVERIFY(decode(full, fixtures::jpeg(w, h, grey)));
        QCOMPARE(int(full.GetWidth()), w);
    }

    // The component count describes the JPEG stream and the bit depth describes the decoded
    // picture. The two differ for four-component files, which come out as 24 bits.
    void componentsAndColours()
    {
        CxImage img;
        fixtures::JpegOptions grey;
        grey.components = 1;
        QVERIFY(decode(img, fixtures::jpeg(16, 16, grey)));
        QCOMPARE(img.GetJpegComponents(), 1);
        QCOMPARE(int(img.GetBpp()), 8);

        QVERIFY(decode(img, fixtures::jpeg(16, 16)));
        QCOMPARE(img.GetJpegComponents(), 3);
        QCOMPARE(int(img.GetBpp()), 24);
        // Blue first in the rows, top row at the top: the pattern's top-right is red.
        const QRgb topRight = colourAt(img, 15, 0);
        // The limits leave room for JPEG loss. Red above 230 beside blue of 40 to 90 also fails if
        // the two channels are swapped.
        QVERIFY(qRed(topRight) > 230 && qGreen(topRight) < 25 && qBlue(topRight) > 40 && qBlue(topRight) < 90);
        QVERIFY(qGreen(colourAt(img, 0, 15)) > 230);

        // Red through K, written the Adobe way (inverted: 255 is no ink) and the plain way.
        fixtures::JpegOptions adobe;
        adobe.components = 4;
        adobe.adobe = true;
        // Inverted inks: 255 is no cyan and no black, 0 is full magenta and full yellow, which
        // gives red. The plain file says the same with 0, 255, 255, 0.
        const uint8_t invertedRed[4] = {255, 0, 0, 255};
        std::memcpy(adobe.cmyk, invertedRed, 4);
        // Copied from the first options, so the two files differ in the Adobe flag and the ink
        // values alone; ignoring the flag would turn one of them into another colour.
        fixtures::JpegOptions plain = adobe;
        plain.adobe = false;
        const uint8_t red[4] = {0, 255, 255, 0};
        std::memcpy(plain.cmyk, red, 4);
        for (const auto &o : {adobe, plain}) {
            QVERIFY(decode(img, fixtures::jpeg(16, 16, o)));
            QCOMPARE(img.GetJpegComponents(), 4);
            QCOMPARE(int(img.GetBpp()), 24);
            const QRgb c = colourAt(img, 8, 8);
            QVERIFY2(qRed(c) > 245 && qGreen(c) < 10 && qBlue(c) < 10, qPrintable(QString::number(c, 16)));
        }

        // Only complete JPEG decodes write the count.
        img.SetJpegComponents(7);
        QVERIFY(decode(img, fixtures::png(4, 4, PNG_COLOR_TYPE_RGB, 8), CXIMAGE_FORMAT_PNG));
        QCOMPARE(img.GetJpegComponents(), 7);
        QVERIFY(!decode(img, fixtures::jpeg(16, 16).left(300)));
        QCOMPARE(img.GetJpegComponents(), 7);
        // The call succeeds with this escape set but stops at the dimensions, so the grey file's
        // count of 1 must not arrive.
        img.SetEscape(CXIMAGE_ESCAPE_DIMENSIONS);
        QVERIFY(decode(img, fixtures::jpeg(16, 16, grey)));
        QCOMPARE(img.GetJpegComponents(), 7);
    }

    void profileTravelsToTheCaller()
    {
        using fixtures::iccChunk;
        CxImage img;
        QVERIFY(decode(img, withMarkers({iccChunk(2, 3, "BB"), iccChunk(1, 3, "A"), iccChunk(3, 3, "CCC")})));
        QVERIFY(img.bIccProfile);
        QCOMPARE(img.dwIccProfileSize, 6u);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(img.pIccProfile), 6), QByteArray("ABBCCC"));
        // The address is kept so that the checks below notice a block that was replaced, even by
        // one with the same bytes.
        uint8_t *block = img.pIccProfile;

        // Other formats, failed and dimensions-only JPEG decodes leave the members alone.
        QVERIFY(decode(img, fixtures::png(4, 4, PNG_COLOR_TYPE_RGB, 8), CXIMAGE_FORMAT_PNG));
        QCOMPARE(img.pIccProfile, block);
        const QByteArray withProfile = withMarkers({iccChunk(1, 1, "zz")});
        // This file carries a profile of its own, which must not reach the members when the
        // picture then fails.
        QVERIFY(!decode(img, withProfile.left(withProfile.size() / 2)));
        QCOMPARE(img.pIccProfile, block);
        QVERIFY(img.bIccProfile);
        img.SetEscape(CXIMAGE_ESCAPE_DIMENSIONS);
        QVERIFY(decode(img, withProfile));
        QCOMPARE(img.pIccProfile, block);
        img.SetEscape(0);
        // The block has to be freed before the member gets a new pointer, or it would leak.
        freeProfile(img);

        // A JPEG without a profile clears them.
        img.pIccProfile = block = static_cast<uint8_t *>(std::malloc(1));
        img.bIccProfile = true;
        QVERIFY(decode(img, fixtures::jpeg(8, 8)));
        QVERIFY(img.pIccProfile == nullptr);
        QCOMPARE(img.dwIccProfileSize, 0u);
        QVERIFY(!img.bIccProfile);
        std::free(block);
    }

    void truncatedAndEndless()
    {
        CxImage img;
        const QByteArray file = fixtures::jpeg(64, 48);
        // Only the end marker missing: still the whole picture.
        QVERIFY(file.endsWith("\xFF\xD9"));
        QVERIFY(decode(img, file.chopped(2)));
        QCOMPARE(img.GetWidth(), 64u);
        // Cut before the picture's header: refused, also progressive and with a profile to free. Cut
        // in the middle of the (first) scan: the whole picture, the rows it lacks painted grey, the
        // rows it holds as the pattern has them.
        fixtures::JpegOptions o;
        o.app2 = {fixtures::iccChunk(1, 1, QByteArray(3000, 'p'))};
        for (bool progressive : {false, true}) {
            o.progressive = progressive;
            const QByteArray f = fixtures::jpeg(64, 48, o);
            for (qsizetype cut : {qsizetype(2), qsizetype(200)})
                QVERIFY2(!decode(img, f.left(cut)), qPrintable(QString::number(cut)));
            QCOMPARE(img.GetWidth(), 64u);  // the last good picture stays
            const qsizetype scan = f.indexOf("\xFF\xDA");
            QVERIFY(scan > 3000);
            // Halfway through the data of the scan (of the first scan when progressive).
            const qsizetype scanEnd = progressive ? f.indexOf("\xFF\xC4", scan) : f.size();
            CxImage cutShort;
            QVERIFY(decode(cutShort, f.left((scan + scanEnd) / 2)));
            QCOMPARE(QSize(int(cutShort.GetWidth()), int(cutShort.GetHeight())), QSize(64, 48));
            // Grey, but for the colour that smooth upsampling carries over from the rows above
            // (the pattern there is nearly yellow).
            for (auto [x, y] : {std::pair{60, 47}, std::pair{3, 46}})
                QVERIFY2(near(colourAt(cutShort, x, y), qRgb(128, 128, 128), 8),
                         qPrintable(QStringLiteral("progressive %1 at %2, %3: %4").arg(progressive).arg(x).arg(y).arg(colourAt(cutShort, x, y), 0, 16)));
            uint8_t rgb[3];
            fixtures::pattern(4, 4, 64, 48, rgb);
            // A progressive picture's first scan holds the blocks' mean colours only.
            QVERIFY2(near(colourAt(cutShort, 4, 4), qRgb(rgb[0], rgb[1], rgb[2]), progressive ? 24 : 12),
                     qPrintable(QStringLiteral("progressive %1: %2").arg(progressive).arg(colourAt(cutShort, 4, 4), 0, 16)));
            QVERIFY(cutShort.bIccProfile);  // the caller's to free
            freeProfile(cutShort);
        }
    }

    // A progressive JPEG cut right after its first scan, or inside the tables of its second, shows
    // that scan: the whole picture in the colours of its blocks, no row of it grey.
    void progressiveCutAfterItsFirstScan()
    {
        fixtures::JpegOptions o;
        o.progressive = true;
        const int w = 64, h = 48;
        const QByteArray f = fixtures::jpeg(w, h, o);
        const qsizetype second = f.indexOf("\xFF\xC4", f.indexOf("\xFF\xDA"));  // the tables of the second scan
        QVERIFY(second > 0);
        for (qsizetype cut : {second, second + 3}) {
            CxImage img;
            QVERIFY2(decode(img, f.left(cut)), qPrintable(QString::number(cut)));
            QCOMPARE(QSize(int(img.GetWidth()), int(img.GetHeight())), QSize(w, h));
            for (int y = 4; y < h; y += 8)
                for (int x = 4; x < w; x += 8) {
                    uint8_t rgb[3];
                    fixtures::pattern(x, y, w, h, rgb);
                    QVERIFY2(near(colourAt(img, x, y), qRgb(rgb[0], rgb[1], rgb[2]), 24),
                             qPrintable(QStringLiteral("cut %1 at %2, %3: %4").arg(cut).arg(x).arg(y).arg(colourAt(img, x, y), 0, 16)));
                }
        }
    }

    // A progressive picture with colour at full resolution keeps its full-size coefficients, six
    // bytes a pixel, however small it is decoded: one of 47 megapixels (282 MB of them) shows, as
    // any picture whose samples fit the pixel limit.
    void largeProgressiveFullColour()
    {
        fixtures::JpegOptions o;
        o.progressive = true;
        o.fullColour = true;
        o.flat = true;
        CxImage img;
        img.SetJpegTargetSize(1000, 680);
        QVERIFY(decode(img, fixtures::jpeg(8400, 5600, o)));
        QCOMPARE(QSize(int(img.GetWidth()), int(img.GetHeight())), QSize(1050, 700));  // at 1/8
        QVERIFY2(near(colourAt(img, 500, 300), qRgb(200, 120, 40), 3), qPrintable(QString::number(colourAt(img, 500, 300), 16)));
    }

    // libjpeg keeps every APP2 segment until the decode ends: a stream of more than the largest ICC
    // profile takes shows without a profile, and without libjpeg holding the segments.
    void app2FloodKeptOutOfMemory()
    {
        std::vector<QByteArray> flood(520, fixtures::iccChunk(1, 1, QByteArray(65519, 'p')));  // 34 MB
        const QByteArray file = withMarkers(flood);
        CxImage img;
        bool ok = false;
        const long long peak = fixtures::heapPeakOf([&] { ok = decode(img, file); });
        QVERIFY(ok);
        QCOMPARE(img.GetWidth(), 8u);
        QVERIFY(!img.bIccProfile && !img.pIccProfile);
        if (peak < 0)
            QSKIP(fixtures::kHeapNotMeasured);
        QVERIFY2(peak < (8ll << 20), qPrintable(QString::number(peak)));
    }

    void resolution()
    {
        CxImage img;
        fixtures::JpegOptions o;
        o.densityUnit = 1;
        // The two directions differ so that a mix-up of X and Y is noticed.
        o.xDensity = 300;
        o.yDensity = 150;
        QVERIFY(decode(img, fixtures::jpeg(8, 8, o)));
        QCOMPARE(img.GetXDPI(), 300L);
        QCOMPARE(img.GetYDPI(), 150L);
        o.densityUnit = 2;  // dots per centimetre
        // 100 dots per centimetre times 2.54 is 254 per inch.
        o.xDensity = o.yDensity = 100;
        QVERIFY(decode(img, fixtures::jpeg(8, 8, o)));
        QCOMPARE(img.GetXDPI(), 254L);
        // EXIF resolution wins over JFIF: big-endian TIFF with XResolution 72/1, YResolution 96/2
        // and the unit in inches.
        QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08", 14);
        // Append numbers high byte first, as the "MM" in the header announces.
        auto u16 = [&](int v) { exif.append(char(v >> 8)).append(char(v & 0xFF)); };
        auto u32 = [&](uint32_t v) { u16(int(v >> 16)); u16(int(v & 0xFFFF)); };
        // The directory has three entries of 12 bytes each: tag, type, number of values, then the
        // value or its offset.
        u16(3);
        // A fraction does not fit into the entry, so its offset is given, counted from "MM" and
        // not from "Exif": 8 header + 2 count + 36 entries + 4 link = 50. The second fraction
        // follows 8 bytes later, at 58.
        u16(0x011A); u16(5); u32(1); u32(8 + 2 + 3 * 12 + 4);
        u16(0x011B); u16(5); u32(1); u32(8 + 2 + 3 * 12 + 4 + 8);
        // A 16-bit value fits into the entry itself: 2 for inches, then two bytes of padding to
        // fill the four.
        u16(0x0128); u16(3); u32(1); u16(2); u16(0);
        u32(0);
        // The values the offsets point to, 72/1 and 96/2, which is why 48 is expected for Y.
        u32(72); u32(1); u32(96); u32(2);
        // The JFIF density is still 100 per centimetre, so 254 would come back if EXIF were
        // ignored.
        o.app1 = exif;
        QVERIFY(decode(img, fixtures::jpeg(8, 8, o)));
        QCOMPARE(img.GetXDPI(), 72L);
        QCOMPARE(img.GetYDPI(), 48L);
        // No density at all: 96.
        QVERIFY(decode(img, fixtures::jpeg(8, 8)));
        QCOMPARE(img.GetXDPI(), 96L);
    }

    void decoderOptions()
    {
        CxImage img;
        img.SetCodecOption(CxImageJPG::DECODE_GRAYSCALE | CxImageJPG::DECODE_NOSMOOTH, CXIMAGE_FORMAT_JPG);
        QVERIFY(decode(img, fixtures::jpeg(16, 16)));
        QCOMPARE(int(img.GetBpp()), 8);
        QCOMPARE(img.GetJpegComponents(), 3);  // the stream's count, not the output's
        // Replaces the earlier options, so the grey conversion is off again and the 8 bits now
        // come from a palette.
        img.SetCodecOption(CxImageJPG::DECODE_QUANTIZE | CxImageJPG::DECODE_ONEPASS, CXIMAGE_FORMAT_JPG);
        img.SetJpegQuality(16);
        QVERIFY(decode(img, fixtures::jpeg(16, 16)));
        QCOMPARE(int(img.GetBpp()), 8);
        // Tells a colour palette from a grey one: this corner has strong red and little else, and
        // its grey value would be about 100 at the most. The limit is lower than for a full decode
        // because quantizing shifts colours.
        QVERIFY(qRed(colourAt(img, 15, 0)) > 150);
    }
};

QTEST_MAIN(tst_CxImageJPG)
#include "tst_cximagejpg.moc"
