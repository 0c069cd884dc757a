// The viewer's load: file kinds, metadata texts, raw previews, errors, the fit and turn, and the
// colour conversion, on pictures made by the tests.
#include "viewer/cimgdlg.h"

#include "core/settings.h"
#include "platform/monitorprofile.h"
#include "viewer/metadatabytes.h"
#include "viewer/viewerfixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <clocale>

#include <sys/stat.h>

namespace vf = viewerfixtures;

namespace {

// Builds the record that LoadImageFile reads its path and limits from and writes its results into.
// The default box of 500 x 500 leaves the small test pictures at their own size, so their pixels
// can be compared place by place.
tagIMGINFO request(const QString &path, int maxWidth = 500, int maxHeight = 500)
{
    tagIMGINFO info;
    info.strPath = path;
    info.nMaxWidth = maxWidth;
    info.nMaxHeight = maxHeight;
    // Thirteen empty texts, one for each value a load can fill in. The tests compare the whole
    // list, so an entry that a load should have left alone shows up as a difference.
    info.aValues = QStringList(QList<QString>(13));
    return info;
}

// Pixel (x, y) from the top left of the picture as painted, as r, g, b.
QColor shownPixel(const CxImage &image, int x, int y)
{
    // Each call makes the bitmap again, which is fine for a few pixels;
    // largePictureConvertedThroughout keeps one QImage for its many samples.
    return image.MakeBitmap().pixelColor(x, y);
}

// The tolerance holds for each channel by itself and includes its end value. Negated, as in
// colourConversion, it asks that at least one channel differ by more than the tolerance.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// What the transform of the test makes of one stored pixel (blue, green, red as the rows hold it).
QColor transformed(cmsHPROFILE from, cmsHPROFILE to, const QColor &c)
{
    // colourConversion compares the results exactly, so the pixel format, intent and flags here
    // have to give the same bytes as the conversion in the load.
    cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_BGR_8, to, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    uint8_t px[3] = {uint8_t(c.blue()), uint8_t(c.green()), uint8_t(c.red())};
    // One pixel is converted in place, which works because input and output have the same layout
    // and size.
    cmsDoTransform(t, px, px, 1);
    cmsDeleteTransform(t);
    return QColor(px[2], px[1], px[0]);
}

// A TIFF of several pages: the pattern, w x h in RGB, made by "Canon", then `later` pages of laterW x
// laterH RGB pixels, uncompressed and in one strip each.
QByteArray multiPageTiff(int w, int h, int later, int laterW, int laterH)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pages.tif");
    TIFF *t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    for (int page = 0; page <= later; ++page) {
        const int pw = page ? laterW : w, ph = page ? laterH : h;
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
        fixtures::setRgbTiffFields(t, pw, ph, COMPRESSION_NONE, uint32_t(ph));
        TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(later + 1));
        if (page == 0)
            TIFFSetField(t, TIFFTAG_MAKE, "Canon");
        std::vector<uint8_t> row(size_t(pw) * 3);
        for (int y = 0; y < ph; ++y) {
            for (int x = 0; page == 0 && x < pw; ++x)
                fixtures::pattern(x, y, pw, ph, &row[size_t(x) * 3]);
            TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    return fixtures::readFile(path);
}

// A RAF file of `size` bytes (sparse beyond what is written): its header names `jpeg` at 160, or
// the offset and length claimed instead, and sensor data laid out as a TIFF from 1 MiB to the end.
QByteArray rafHeader(uint32_t jpegOffset, uint32_t jpegLength, uint32_t size)
{
    QByteArray head("FUJIFILMCCD-RAW 0201FF129502X-T00");
    head.append(QByteArray(84 - head.size(), '\0'));
    for (const uint32_t v : {jpegOffset, jpegLength, 0u, 0u, 1u << 20, size - (1u << 20)})
        fixtures::put32be(head, v);
    head.append(QByteArray(160 - head.size(), '\0'));
    return head;
}

bool writeRaf(const QString &path, const QByteArray &head, const QByteArray &jpeg, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(head + jpeg) != head.size() + jpeg.size())
        return false;
    // The sensor data's TIFF header, its first directory right behind it.
    return f.seek(1 << 20) && f.write(QByteArray("II*\0\x08\0\0\0", 8)) == 8 && f.resize(size);
}

// A JPEG whose EXIF, naming its maker, is the segment right after its start, as in a RAF's preview.
QByteArray jpegWithExifFirst(const QString &path, int w, int h)
{
    if (!viewerfixtures::writeFile(path, fixtures::jpeg(w, h)))
        return {};
    viewerfixtures::editMetadata(path, [](Exiv2::Image &image) {
        image.exifData()["Exif.Image.Make"] = "Dovrane Camera";
    });
    QByteArray bytes = fixtures::readFile(path);
    for (qsizetype pos = 2; pos + 4 <= bytes.size() && uint8_t(bytes[pos]) == 0xFF;) {
        const qsizetype length = 2 + (uint8_t(bytes[pos + 2]) << 8 | uint8_t(bytes[pos + 3]));
        if (bytes.mid(pos + 4, 6) == QByteArray("Exif\0\0", 6)) {
            const QByteArray exif = bytes.mid(pos, length);
            bytes.remove(pos, length);
            return bytes.insert(2, exif);
        }
        pos += length;
    }
    return {};
}

} // namespace

class tst_LoadImageFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The environment points here for the rest of the run, so the folder has to live as long as
    // the test object.
    QTemporaryDir m_runtime;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // As the program does: Exiv2's printed values must not be translated or use decimal commas.
        std::setlocale(LC_NUMERIC, "C");
        // QTEST_MAIN has already built the application when this runs. On Unix, Qt takes the
        // locale from the environment at that moment, so setting these categories any earlier
        // would be undone.
        std::setlocale(LC_MESSAGES, "C");
        QVERIFY(m_dir.isValid());
        // The sRGB profile file goes to a runtime folder of the test's own.
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }
    // Runs before every test function and every data row. Without the rebuild at the end, the
    // unknown key that refusedAfterPreviewFreesProfile puts into g_ImgInfoKeys would make the
    // later loads fail as well.
    void init()
    {
        g_SettingsRawFiles.clear();
        platform::setMonitorProfileHook({});
        BuildImgInfoLists();
    }

    void kindsByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rawList");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("upper-case JPG") << "PHOTO.JPG" << "" << true;
        QTest::newRow("jpeg") << "a.jpeg" << "" << true;
        QTest::newRow("two dots") << "archive.tar.gz" << "" << false;
        QTest::newRow("no dot") << "picture" << "" << false;
        QTest::newRow("empty path") << "" << "" << false;
        QTest::newRow("raw by whole entry") << "x.NEF" << ".cr2.nef" << true;
        QTest::newRow("piece of a raw entry") << "x.ne" << ".cr2.nef" << false;
        QTest::newRow("source file beside raw list") << "main.c" << ".cr2.cr3.nef.arw.dng.orf.raf.rw2" << false;
        QTest::newRow("dot at the end") << "x." << ".cr2.nef" << false;
        QTest::newRow("raw list in upper case matches nothing") << "x.cr2" << ".CR2" << false;
    }
    void kindsByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, rawList);
        QFETCH(bool, accepted);
        g_SettingsRawFiles = rawList;
        const QString file = name.isEmpty() ? QString() : path(name);
        if (!file.isEmpty())
            QVERIFY(vf::writeFile(file, fixtures::jpeg(8, 8)));
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QCOMPARE(dlg.LoadImageFile(info), accepted);
        if (!accepted) {
            QCOMPARE(info.strError, QStringLiteral("\nNot recognized as a supported image type"));
            QCOMPARE(info.aValues, QStringList(QList<QString>(13)));
        } else {
            QVERIFY(dlg.Image().IsValid());
        }
    }

    // Writes known EXIF and IPTC values with Exiv2 and checks the exact text the load makes of
    // each, including units, trimming and joins.
    void metadataTexts()
    {
        const QString file = path("meta.jpg");
        QVERIFY(vf::writeFile(file, fixtures::jpeg(64, 48)));
        vf::editMetadata(file, [](Exiv2::Image &image) {
            Exiv2::ExifData &exif = image.exifData();
            exif["Exif.Image.Make"] = "Canon";
            exif["Exif.Image.Model"] = "X100";
            exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
            // The cast selects Exiv2's assignment for an unsigned 16-bit value, the type EXIF uses
            // for this tag; a plain int would be stored as another type.
            exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
            exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
            // Rationals are stored as a fraction: 28/10 is to be shown as F2.8, and 50/1 below as
            // 50.0 mm, with one decimal even for a whole number.
            exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
            exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
            Exiv2::IptcData &iptc = image.iptcData();
            // The spaces at both ends must be gone from the shown text.
            iptc["Iptc.Application2.Headline"] = "  Harbour at dawn ";
            iptc["Iptc.Application2.City"] = "Oslo";
            iptc["Iptc.Application2.CountryName"] = "Norway";
            iptc["Iptc.Application2.Copyright"] = "A. Person";
            // Keywords may occur many times in IPTC. add() appends an entry each time, whereas
            // iptc[...] would find the first one and overwrite it. The second "boats" checks that
            // repeats are kept, in file order.
            for (const char *word : {"boats", "sea", "boats"}) {
                Exiv2::Iptcdatum keyword(Exiv2::IptcKey("Iptc.Application2.Keywords"));
                keyword.setValue(word);
                iptc.add(keyword);
            }
        });
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QVERIFY(dlg.LoadImageFile(info));
        QCOMPARE(info.strError, QString());
        // The order is fixed by index: 0 is the path, 2 the pixel size, 3 make and model, 11 the
        // place. Entry 4 has no matching value in this file and stays empty.
        const QStringList expected = {
            file, "2024:05:06 07:08:09", "64 x 48", "Canon X100", "", "400", "1/250 s", "F2.8", "50.0 mm",
            "Harbour at dawn", "boats,sea,boats", "Oslo, Norway", "A. Person",
        };
        QCOMPARE(info.aValues, expected);
        QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(64, 48));
    }

    // Covers joins with parts missing: no stray space or comma may be left where a part is absent.
    // Equal neighbours are not merged, so a city and province both called Oslo appear twice.
    void makeModelAndLocationJoins_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("makeModel");
        QTest::addColumn<QStringList>("place");  // city, province, country
        QTest::addColumn<QString>("location");
        QTest::newRow("make alone, country alone") << "Canon" << "" << "Canon" << QStringList{"", "", "Norway"} << "Norway";
        QTest::newRow("model alone, all three") << "" << "X100" << "X100" << QStringList{"Oslo", "Oslo", "Norway"} << "Oslo, Oslo, Norway";
        QTest::newRow("province alone") << "" << "" << "" << QStringList{"", "Viken", ""} << "Viken";
    }
    void makeModelAndLocationJoins()
    {
        QFETCH(QString, make);
        QFETCH(QString, model);
        QFETCH(QString, makeModel);
        QFETCH(QStringList, place);
        QFETCH(QString, location);
        const QString file = path("join.jpg");
        QVERIFY(vf::writeFile(file, fixtures::jpeg(16, 16)));
        vf::editMetadata(file, [&](Exiv2::Image &image) {
            // An empty column leaves its key out of the file altogether, so the load meets a
            // missing entry rather than one with an empty value.
            if (!make.isEmpty())
                image.exifData()["Exif.Image.Make"] = make.toStdString();
            if (!model.isEmpty())
                image.exifData()["Exif.Image.Model"] = model.toStdString();
            // The keys stand in the same order as the entries of the place column, since one index
            // runs over both.
            const char *keys[3] = {"Iptc.Application2.City", "Iptc.Application2.ProvinceState", "Iptc.Application2.CountryName"};
            for (int i = 0; i < 3; ++i)
                if (!place[i].isEmpty())
                    image.iptcData()[keys[i]] = place[i].toStdString();
        });
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QVERIFY(dlg.LoadImageFile(info));
        QCOMPARE(info.aValues[3], makeModel);
        QCOMPARE(info.aValues[11], location);
    }

    // A picture without any metadata shows its name and Exiv2's pixel size only.
    void noMetadata()
    {
        const QString file = path("plain.png");
        QVERIFY(vf::writeFile(file, fixtures::png(30, 20, PNG_COLOR_TYPE_RGB, 8)));
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QVERIFY(dlg.LoadImageFile(info));
        // Starts from thirteen empty texts and fills in two, so the comparison also proves that
        // the other eleven stay empty.
        QStringList expected(QList<QString>(13));
        expected[0] = file;
        expected[2] = "30 x 20";
        QCOMPARE(info.aValues, expected);
        QCOMPARE(dlg.Image().GetBpp(), uint16_t(24));
    }

    void brokenFiles()
    {
        CImgDlg dlg;
        // Not a picture at all: Exiv2 cannot tell its type, and the file is refused.
        const QString garbage = path("broken.jpg");
        QVERIFY(vf::writeFile(garbage, QByteArray(200, 'x')));
        tagIMGINFO info = request(garbage);
        QVERIFY(!dlg.LoadImageFile(info));
        QVERIFY2(info.strError.startsWith("Exiv2 Error: ") && info.strError.size() > 13, qPrintable(info.strError));
        // Exiv2 reads the bytes the viewer read, under the file's name.
        QVERIFY2(info.strError.contains(garbage), qPrintable(info.strError));
        QCOMPARE(info.aValues, QStringList(QList<QString>(13)));

        tagIMGINFO missing = request(path("missing.png"));
        QVERIFY(!dlg.LoadImageFile(missing));
        QVERIFY(missing.strError.startsWith("Exiv2 Error: "));

        // A named pipe without a writer, and a folder, under picture names: refused before any
        // library opens them (opening the pipe would wait for good).
        const QString pipe = path("pipe.jpg");
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QVERIFY(QDir(m_dir.path()).mkdir("folder.png"));
        for (const QString &special : {pipe, path("folder.png")}) {
            tagIMGINFO info = request(special);
            QVERIFY(!dlg.LoadImageFile(info));
            QCOMPARE(info.strError, QStringLiteral("\nNot a regular file"));
            QCOMPARE(info.aValues, QStringList(QList<QString>(13)));
            CxImage kit;
            QVERIFY(!kit.Load(special, CXIMAGE_FORMAT_JPG));
        }

        // A good picture first, then one the kit does not take (larger than its pixel limit): the
        // old picture is gone and the new file's texts are shown without one.
        const QString good = path("good.jpg");
        QVERIFY(vf::writeFile(good, fixtures::jpeg(40, 30)));
        tagIMGINFO first = request(good);
        QVERIFY(dlg.LoadImageFile(first));
        QVERIFY(dlg.Image().IsValid());
        const QString huge = path("huge.jpg");
        QVERIFY(vf::writeFile(huge, vf::jpegLargerThanTheKitTakes()));
        tagIMGINFO second = request(huge);
        QVERIFY(dlg.LoadImageFile(second));
        QVERIFY(!dlg.Image().IsValid());
        QCOMPARE(second.aValues[0], huge);
        QCOMPARE(QSize(second.nWidth, second.nHeight), QSize(0, 0));
        QCOMPARE(second.strError, QStringLiteral("\nImage was not read"));

        // A JPEG cut short inside its scan is shown whole in size, its missing rows grey, as other
        // viewers show it.
        const QString cut = path("cut.jpg");
        const QByteArray full = fixtures::jpeg(40, 30);
        QVERIFY(vf::writeFile(cut, full.left(full.indexOf("\xFF\xDA") + 40)));
        tagIMGINFO third = request(cut);
        QVERIFY(dlg.LoadImageFile(third));
        QVERIFY(dlg.Image().IsValid());
        QCOMPARE(QSize(third.nWidth, third.nHeight), QSize(40, 30));
    }

    // A file that shrinks between its metadata and its pixels: the decode reads zeros where the lost
    // pages were and succeeds, but what it read is no picture. It is not shown, and with no picture
    // the shown size is 0 x 0, not the size the decode found.
    void fileShrinkingUnderTheDecode()
    {
        const QString file = path("shrinking.tif");
        // Its directory first, then 30 KB of uncompressed pixels.
        QVERIFY(vf::writeFile(file, fixtures::tiffWithTag(100, 100, 37724, 8)));
        // The monitor's profile is asked for after the metadata is read and before the pixels are.
        const QString profile = path("monitor.icc");
        QVERIFY(vf::writeFile(profile, vf::srgbProfile()));
        platform::setMonitorProfileHook([file, profile] {
            QFile::resize(file, 4096);
            return profile;
        });
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QVERIFY(dlg.LoadImageFile(info));
        QCOMPARE(QFileInfo(file).size(), qint64(4096));
        QVERIFY(!dlg.Image().IsValid());
        QCOMPARE(info.strError, QStringLiteral("\nImage was not read"));
        QCOMPARE(info.aValues[2], QStringLiteral("100 x 100"));
        QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(0, 0));
    }

    // A picture the kit holds but the fit cannot shrink (here a pixel limit too low for the fitted
    // picture) is not shown at its full size over the window: it counts as not read.
    void pictureThatCannotBeFittedNotShown()
    {
        struct Restore {
            ~Restore() { CxImage::SetMaxMemory(0); }
        } restore;
        CxImage::SetMaxMemory(512 << 10);
        const QString file = path("unfittable.png");
        QVERIFY(vf::writeFile(file, fixtures::png(700, 700, PNG_COLOR_TYPE_GRAY, 8)));  // 490 KB of grey
        CImgDlg dlg;
        tagIMGINFO info = request(file);  // 500 x 500 at 24 bits is 750 KB
        QVERIFY(dlg.LoadImageFile(info));
        QVERIFY(!dlg.Image().IsValid());
        QCOMPARE(info.strError, QStringLiteral("\nImage was not read"));
        QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(0, 0));
        QCOMPARE(info.aValues[2], QStringLiteral("700 x 700"));
    }

    // The file is read where it lies, not copied into memory: a TIFF whose first page stands before
    // a gigabyte of later data shows that page, its size in the labels.
    void fileOverAGigabyte()
    {
        QFile f(path("large.tif"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fixtures::tiffFile(40, 30, 3));
        QVERIFY(f.resize((qint64(1) << 30) + (1 << 20)));  // sparse: no disk is spent on it
        f.close();
        CImgDlg dlg;
        tagIMGINFO info = request(f.fileName());
        QVERIFY2(dlg.LoadImageFile(info), qPrintable(info.strError));
        QCOMPARE(info.strError, QString());
        QCOMPARE(info.aValues[2], QStringLiteral("40 x 30"));
        QVERIFY(dlg.Image().IsValid());
        QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(40, 30));
    }

    // A PNG's text chunk larger than any picture's metadata is left out of what Exiv2 reads, which
    // copies every chunk it reads twice over: the file costs little memory beside its picture, and the
    // metadata of its other chunks still shows.
    void largeTextChunkLeftOut()
    {
        const QString file = path("text.png");
        QVERIFY(vf::writeFile(file, fixtures::png(30, 20, PNG_COLOR_TYPE_RGB, 8)));
        vf::editMetadata(file, [](Exiv2::Image &image) { image.exifData()["Exif.Image.Make"] = "Canon"; });
        QByteArray bytes = fixtures::readFile(file);
        QByteArray chunk;
        const QByteArray text = QByteArray("Comment") + '\0' + QByteArray(24 << 20, 't');
        fixtures::put32be(chunk, uint32_t(text.size()));
        chunk.append("tEXt").append(text).append(4, '\0');
        bytes.insert(33, chunk);  // after the signature and the header chunk
        QVERIFY(vf::writeFile(file, bytes));
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        bool ok = false;
        const long long peak = fixtures::heapPeakOf([&] { ok = dlg.LoadImageFile(info); });
        QVERIFY2(ok, qPrintable(info.strError));
        QCOMPARE(info.aValues[3], QStringLiteral("Canon"));
        QCOMPARE(info.aValues[2], QStringLiteral("30 x 20"));
        QVERIFY(dlg.Image().IsValid());
        if (peak < 0)
            QSKIP(fixtures::kHeapNotMeasured);
        QVERIFY2(peak < (8ll << 20), qPrintable(QString::number(peak)));
    }

    // The same for a TIFF's tag too large to be metadata (a layered picture's layers) and a JPEG
    // 2000 file's XMP box of that size: neither Exiv2 nor the decoders copy it, and the picture and
    // its size show. A TIFF's metadata and picture are its first page's: the pixels of its later
    // pages, which Exiv2 would copy (a thumbnail's strips whole), are hidden from it too.
    void largeTagOrBoxLeftOut()
    {
        QByteArray jp2 = fixtures::j2k(40, 30, 3, true);
        QByteArray box;
        fixtures::put32be(box, 8 + 16 + (24 << 20));
        box.append("uuid").append("\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC", 16);
        jp2.append(box).append(QByteArray(24 << 20, 'L'));  // XMP, after the code stream
        const struct {
            const char *name;
            QByteArray bytes;
            const char *make;
        } cases[] = {
            {"layers.tif", fixtures::tiffWithTag(40, 30, 37724, 24 << 20), ""},
            {"xmp-box.png", jp2, ""},  // a JPEG 2000 file reached by its content
            {"pages.tif", multiPageTiff(40, 30, 3, 2000, 2000), "Canon"},  // 12 MB a later page
        };
        for (const auto &c : cases) {
            const QString file = path(QString::fromLatin1(c.name));
            QVERIFY(vf::writeFile(file, c.bytes));
            CImgDlg dlg;
            tagIMGINFO info = request(file);
            bool ok = false;
            const long long peak = fixtures::heapPeakOf([&] { ok = dlg.LoadImageFile(info); });
            QVERIFY2(ok, qPrintable(info.strError));
            QCOMPARE(info.strError, QString());
            QCOMPARE(info.aValues[2], QStringLiteral("40 x 30"));
            QCOMPARE(info.aValues[3], QString::fromLatin1(c.make));
            uint8_t rgb[3];
            fixtures::pattern(39, 29, 40, 30, rgb);
            QCOMPARE(shownPixel(dlg.Image(), 39, 29), QColor(rgb[0], rgb[1], rgb[2]));
            if (peak >= 0)
                QVERIFY2(peak < (8ll << 20), qPrintable(QStringLiteral("%1: %2").arg(c.name).arg(peak)));
            QCOMPARE(fixtures::readFile(file), c.bytes);  // the file itself is as it was
        }
        if (!fixtures::kHeapMeasured)
            QSKIP(fixtures::kHeapNotMeasured);
    }

    // The extension only gets the file accepted; the contents are PNG and must still decode.
    void pngNamedJpg()
    {
        const QString file = path("really-png.jpg");
        QVERIFY(vf::writeFile(file, fixtures::png(12, 10, PNG_COLOR_TYPE_RGB, 8)));
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QVERIFY(dlg.LoadImageFile(info));
        QVERIFY(dlg.Image().IsValid());
        QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(12, 10));
    }

    // JPEG 2000 is reached by content (a wrong extension, or the raw-file list) and shows its stored
    // colours: OpenJPEG's component transform is undone. A bare code stream is a type Exiv2 does not
    // know, so the viewer refuses it; the kit alone still reads it by detection.
    void formatsReachedByContent()
    {
        g_SettingsRawFiles = QStringLiteral(".jp2");
        const QString named = path("really-jp2.png");
        const QString listed = path("listed.jp2");
        const QByteArray jp2 = fixtures::j2k(15, 7, 3, true);
        QVERIFY(vf::writeFile(named, jp2));
        QVERIFY(vf::writeFile(listed, jp2));
        for (const QString &file : {named, listed}) {
            CImgDlg dlg;
            tagIMGINFO info = request(file);
            QVERIFY2(dlg.LoadImageFile(info), qPrintable(info.strError));
            QCOMPARE(info.strError, QString());
            QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(15, 7));
            for (const QPoint &p : {QPoint(0, 0), QPoint(14, 0), QPoint(7, 3), QPoint(14, 6)}) {
                uint8_t rgb[3];
                fixtures::pattern(p.x(), p.y(), 15, 7, rgb);
                QVERIFY2(near(shownPixel(dlg.Image(), p.x(), p.y()), QColor(rgb[0], rgb[1], rgb[2]), 2),
                         qPrintable(file + " " + shownPixel(dlg.Image(), p.x(), p.y()).name()));
            }
        }
        const QString stream = path("stream.jp2");
        QVERIFY(vf::writeFile(stream, fixtures::j2k(15, 7, 3, false)));
        CImgDlg dlg;
        tagIMGINFO info = request(stream);
        QVERIFY(!dlg.LoadImageFile(info));
        QVERIFY2(info.strError.startsWith("Exiv2 Error: "), qPrintable(info.strError));
        CxImage kit;
        QVERIFY(kit.Load(stream, CXIMAGE_FORMAT_PNG));
        QCOMPARE(shownPixel(kit, 14, 0), QColor(255, 0, 64));

        // Exiv2 knows a TGA by its name, so one shows when the raw list names its extension; a PCX
        // Exiv2 does not know at all.
        g_SettingsRawFiles = QStringLiteral(".tga.pcx");
        QVERIFY(vf::writeFile(path("t.tga"), fixtures::tga(12, 8)));
        QVERIFY(vf::writeFile(path("p.pcx"), fixtures::pcx(12, 8)));
        tagIMGINFO tga = request(path("t.tga"));
        QVERIFY2(dlg.LoadImageFile(tga), qPrintable(tga.strError));
        QCOMPARE(QSize(tga.nWidth, tga.nHeight), QSize(12, 8));
        tagIMGINFO pcx = request(path("p.pcx"));
        QVERIFY(!dlg.LoadImageFile(pcx));
    }

    void rawPreviews()
    {
        g_SettingsRawFiles = QStringLiteral(".cr2.nef");
        const QByteArray small = fixtures::jpeg(32, 20);
        const QByteArray wide = vf::jpegWithProfile(64, 40, vf::wideProfile());
        CImgDlg dlg;

        // Whichever order the container lists them in, the widest JPEG preview is shown; its
        // embedded profile is used and released.
        for (const auto &[first, second] : {std::pair(small, wide), std::pair(wide, small)}) {
            const QString file = path("raw.NEF");
            QVERIFY(vf::writeFile(file, vf::rawContainer(24, 16, first, second)));
            tagIMGINFO info = request(file);
            QVERIFY2(dlg.LoadImageFile(info), qPrintable(info.strError));
            QCOMPARE(QSize(int(dlg.Image().GetWidth()), int(dlg.Image().GetHeight())), QSize(64, 40));
            QCOMPARE(info.aValues[2], QStringLiteral("24 x 16"));  // the raw file's own size
            QVERIFY(!dlg.Image().pIccProfile);
        }

        // No JPEG preview: the kit reads the container itself.
        const QString bare = path("bare.cr2");
        QVERIFY(vf::writeFile(bare, vf::rawContainer(24, 16, {}, {})));
        tagIMGINFO info = request(bare);
        QVERIFY2(dlg.LoadImageFile(info), qPrintable(info.strError));
        QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(24, 16));

        // A preview larger than the pixel limit (lowered here to below its bytes) is none: Exiv2
        // would copy it whole, so the kit reads the container instead.
        struct Restore {
            ~Restore() { CxImage::SetMaxMemory(0); }
        } restore;
        const QByteArray large = fixtures::jpeg(800, 600);
        CxImage::SetMaxMemory(uint64_t(large.size()) - 1);
        const QString big = path("big-preview.cr2");
        QVERIFY(vf::writeFile(big, vf::rawContainer(24, 16, large, {})));
        tagIMGINFO skipped = request(big);
        QVERIFY2(dlg.LoadImageFile(skipped), qPrintable(skipped.strError));
        QCOMPARE(skipped.strError, QString());
        QCOMPARE(QSize(int(dlg.Image().GetWidth()), int(dlg.Image().GetHeight())), QSize(24, 16));
    }

    // A raw file's thumbnail directory claiming more than any preview may be, which Exiv2 copies
    // while it reads the metadata and twice more while it lists the previews, is hidden from it: the
    // file costs little memory, its metadata shows, and the kit reads the container instead. Within
    // the limit, the same preview is the one shown, and the file itself is as it was.
    void rawThumbnailOverTheLimitHidden()
    {
        g_SettingsRawFiles = QStringLiteral(".nef");
        struct Restore {
            ~Restore() { CxImage::SetMaxMemory(0); }
        } restore;
        // A JPEG preview padded to 8 MiB, as a crafted file may claim a gigabyte.
        QByteArray preview = fixtures::jpeg(64, 40);
        preview.append(QByteArray((8 << 20) - int(preview.size()), '\0'));
        const QString file = path("claims.nef");
        const QByteArray bytes = vf::rawContainer(24, 16, {}, preview);
        QVERIFY(vf::writeFile(file, bytes));
        CImgDlg dlg;
        for (const uint64_t limit : {uint64_t(4) << 20, uint64_t(0)}) {
            CxImage::SetMaxMemory(limit);
            tagIMGINFO info = request(file);
            bool ok = false;
            const long long peak = fixtures::heapPeakOf([&] { ok = dlg.LoadImageFile(info); });
            QVERIFY2(ok, qPrintable(info.strError));
            QCOMPARE(info.strError, QString());
            QCOMPARE(info.aValues[2], QStringLiteral("24 x 16"));
            const QSize shown(int(dlg.Image().GetWidth()), int(dlg.Image().GetHeight()));
            QCOMPARE(shown, limit ? QSize(24, 16) : QSize(64, 40));
            if (limit && peak >= 0)
                QVERIFY2(peak < (4ll << 20), qPrintable(QString::number(peak)));
            QCOMPARE(fixtures::readFile(file), bytes);
        }
        if (!fixtures::kHeapMeasured)
            QSKIP(fixtures::kHeapNotMeasured);
    }

    // A file of a layout whose metadata cannot be told from the rest (a RIFF container, an XMP
    // sidecar) goes to Exiv2 whole, which copies it: over the bound of a JPEG's or PNG's metadata it
    // shows without metadata, Exiv2's size unknown.
    void largeFileOfOtherLayoutWithoutMetadata()
    {
        QFile f(path("container.jpg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        const uint32_t chunk = uint32_t(kMaxMetadataBytes) + (1 << 20);
        const auto le32 = [](QByteArray &b, uint32_t v) {
            fixtures::put16le(b, int(v & 0xFFFF));
            fixtures::put16le(b, int(v >> 16));
        };
        QByteArray head("RIFF");
        le32(head, chunk + 12);
        head.append("WEBPXMP ");
        le32(head, chunk);
        f.write(head);
        QVERIFY(f.resize(head.size() + chunk));  // sparse: no disk is spent on it
        f.close();
        CImgDlg dlg;
        tagIMGINFO info = request(f.fileName());
        bool ok = false;
        const long long peak = fixtures::heapPeakOf([&] { ok = dlg.LoadImageFile(info); });
        QVERIFY2(ok, qPrintable(info.strError));
        QCOMPARE(info.strError, QStringLiteral("\nImage was not read"));
        QCOMPARE(info.aValues[0], f.fileName());
        QCOMPARE(info.aValues[2], QStringLiteral("0 x 0"));
        if (peak < 0)
            QSKIP(fixtures::kHeapNotMeasured);
        QVERIFY2(peak < (8ll << 20), qPrintable(QString::number(peak)));
    }

    // Exiv2 reads only the header of a BMP, and refuses a file it does not know after its first
    // bytes: either goes to it at any size, the BMP with its size shown (its pixels here are over the
    // limit), the unknown file refused as a small one is.
    void largeBmpShowsItsSizeAndUnknownFileIsRefused()
    {
        const auto le32 = [](QByteArray &b, uint32_t v) {
            fixtures::put16le(b, int(v & 0xFFFF));
            fixtures::put16le(b, int(v >> 16));
        };
        const uint32_t width = 32768, height = 17000, row = width / 8;  // 1 bit a pixel: 70 MB
        QByteArray bmp("BM");
        le32(bmp, 62 + row * height);
        le32(bmp, 0);
        le32(bmp, 62);
        le32(bmp, 40);
        le32(bmp, width);
        le32(bmp, height);
        fixtures::put16le(bmp, 1);
        fixtures::put16le(bmp, 1);
        for (uint32_t v : {0u, row * height, 2835u, 2835u, 2u, 0u, 0u, 0x00FFFFFFu})
            le32(bmp, v);
        QVERIFY(qsizetype(62 + row * height) > qsizetype(kMaxMetadataBytes));
        QFile big(path("wide.bmp"));
        QVERIFY(big.open(QIODevice::WriteOnly) && big.write(bmp) == bmp.size());
        QVERIFY(big.resize(62 + qint64(row) * height));  // sparse
        big.close();
        CImgDlg dlg;
        tagIMGINFO info = request(big.fileName());
        QVERIFY2(dlg.LoadImageFile(info), qPrintable(info.strError));
        QCOMPARE(info.aValues[2], QStringLiteral("32768 x 17000"));

        QFile junk(path("junk.bmp"));
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a picture at all") > 0);
        QVERIFY(junk.resize(qint64(kMaxMetadataBytes) + (1 << 20)));
        junk.close();
        info = request(junk.fileName());
        QVERIFY(!dlg.LoadImageFile(info));
        QVERIFY2(info.strError.contains(QStringLiteral("Exiv2 Error")), qPrintable(info.strError));
    }

    // A RAF file holds its metadata in the JPEG preview its header names: however large the file
    // (its sensor data makes up the rest), a sound header and a preview within the bound of a
    // JPEG's metadata give the metadata and the preview, and the sensor data is not copied. A header
    // claiming more than that, or a preview past the end of the file, leaves it without metadata.
    void largeRafWithMetadata()
    {
        g_SettingsRawFiles = QStringLiteral(".raf");
        const uint32_t size = uint32_t(kMaxMetadataBytes) + (16 << 20);
        const QByteArray jpeg = jpegWithExifFirst(path("preview.jpg"), 64, 40);
        QVERIFY(!jpeg.isEmpty());
        const QString file = path("large.raf");
        QVERIFY(writeRaf(file, rafHeader(160, uint32_t(jpeg.size()), size), jpeg, size));
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        bool ok = false;
        long long peak = fixtures::heapPeakOf([&] { ok = dlg.LoadImageFile(info); });
        QVERIFY2(ok, qPrintable(info.strError));
        QCOMPARE(info.strError, QString());
        QVERIFY2(info.aValues.contains(QStringLiteral("Dovrane Camera")), qPrintable(info.aValues.join('|')));
        QCOMPARE(dlg.Image().GetType(), uint32_t(CXIMAGE_FORMAT_JPG));
        QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(64, 40));
        if (peak >= 0)
            QVERIFY2(peak < (8ll << 20), qPrintable(QString::number(peak)));

        const struct {
            const char *name;
            uint32_t offset, length;
        } claims[] = {
            {"a 1 GB preview", 160, 1u << 30},
            {"a preview larger than the bound", 160, uint32_t(kMaxMetadataBytes) + 1},
            {"a preview past the end", size - 100, uint32_t(jpeg.size())},
        };
        for (const auto &c : claims) {
            QVERIFY(writeRaf(file, rafHeader(c.offset, c.length, size), jpeg, size));
            info = request(file);
            peak = fixtures::heapPeakOf([&] { ok = dlg.LoadImageFile(info); });
            QVERIFY2(ok, c.name);
            QVERIFY2(!info.aValues.contains(QStringLiteral("Dovrane Camera")), c.name);
            QCOMPARE(info.aValues[2], QStringLiteral("0 x 0"));
            if (peak >= 0)
                QVERIFY2(peak < (8ll << 20), qPrintable(QString("%1: %2").arg(c.name).arg(peak)));
        }
        if (!fixtures::kHeapMeasured)
            QSKIP(fixtures::kHeapNotMeasured);
    }

    // A DNG reaches LibRaw: without a JPEG preview the viewer develops its raw samples (the TIFF
    // decoder cannot read a colour filter array); with one it shows the preview, while the kit's raw
    // decoder still develops the same file.
    void dngThroughLibRaw()
    {
        g_SettingsRawFiles = QStringLiteral(".dng");
        const QString bare = path("bare.dng");
        QVERIFY(vf::writeFile(bare, vf::dng(64, 48, 30000)));
        CImgDlg dlg;
        tagIMGINFO info = request(bare);
        QVERIFY2(dlg.LoadImageFile(info), qPrintable(info.strError));
        QCOMPARE(info.strError, QString());
        QCOMPARE(dlg.Image().GetType(), uint32_t(CXIMAGE_FORMAT_RAW));
        QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(64, 48));
        QCOMPARE(info.aValues[3], QStringLiteral("Dovrane Test"));
        const QColor middle = shownPixel(dlg.Image(), 32, 24);
        QVERIFY2(middle.value() > 40, qPrintable(middle.name()));

        const QString withPreview = path("preview.dng");
        const QByteArray dngBytes = vf::dng(64, 48, 30000, fixtures::jpeg(40, 30));
        QVERIFY(vf::writeFile(withPreview, dngBytes));
        info = request(withPreview);
        QVERIFY2(dlg.LoadImageFile(info), qPrintable(info.strError));
        QCOMPARE(dlg.Image().GetType(), uint32_t(CXIMAGE_FORMAT_JPG));
        QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(40, 30));
        QCOMPARE(info.aValues[2], QStringLiteral("64 x 48"));
        CxImage kit;
        QVERIFY(kit.Decode(reinterpret_cast<const uint8_t *>(dngBytes.constData()), uint32_t(dngBytes.size()),
                           CXIMAGE_FORMAT_RAW));
        QCOMPARE(QSize(int(kit.GetWidth()), int(kit.GetHeight())), QSize(64, 48));

        // Sensor data larger than the pixel limit (lowered here to 2 MiB; 1200 x 900 samples of two
        // bytes) is developed at half size, as the full size would not fit: the limit bounds the
        // picture, not the data it comes from.
        struct Restore {
            ~Restore() { CxImage::SetMaxMemory(0); }
        } restore;
        CxImage::SetMaxMemory(2 << 20);
        const QString large = path("large.dng");
        QVERIFY(vf::writeFile(large, vf::dng(1200, 900, 30000)));
        info = request(large, 1000, 1000);
        QVERIFY2(dlg.LoadImageFile(info), qPrintable(info.strError));
        QCOMPARE(info.strError, QString());
        QCOMPARE(dlg.Image().GetType(), uint32_t(CXIMAGE_FORMAT_RAW));
        QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(600, 450));
    }

    // A load refused after a raw preview with a profile was decoded leaves no profile block behind.
    void refusedAfterPreviewFreesProfile()
    {
        g_SettingsRawFiles = QStringLiteral(".nef");
        const QString file = path("withprofile.nef");
        QVERIFY(vf::writeFile(file, vf::rawContainer(24, 16, vf::jpegWithProfile(64, 40, vf::wideProfile()), {})));
        // A key Exiv2 does not know makes it throw after the preview is in the picture.
        g_ImgInfoKeys[3] = QStringLiteral("Exif.NoSuchGroup.NoSuchTag");
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QVERIFY(!dlg.LoadImageFile(info));
        QVERIFY2(info.strError.startsWith("Exiv2 Error: "), qPrintable(info.strError));
        // Pointer, size and flag have to be reset together; a size or flag left set would describe
        // a block that is gone.
        QVERIFY(!dlg.Image().pIccProfile);
        QCOMPARE(dlg.Image().dwIccProfileSize, 0u);
        QVERIFY(!dlg.Image().bIccProfile);
    }

    // Only "right, top" (6) and "left, bottom" (8) turn the picture, the same for every format: the
    // TIFF decoder leaves its Orientation tag to the viewer.
    void orientations_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("turn");  // 0 none, 1 clockwise, -1 counter-clockwise
        for (const QString &format : {QStringLiteral("jpg"), QStringLiteral("tif")})
            for (int o = 1; o <= 8; ++o)
                QTest::newRow(qPrintable(QStringLiteral("%1 orientation %2").arg(format).arg(o)))
                    << format << o << (o == 6 ? 1 : o == 8 ? -1 : 0);
    }
    void orientations()
    {
        QFETCH(QString, format);
        QFETCH(int, orientation);
        QFETCH(int, turn);
        const QString file = path(QStringLiteral("o%1.%2").arg(orientation).arg(format));
        if (format == "tif") {
            // The tag as libtiff writes it, which Exiv2 reads as the EXIF orientation.
            QVERIFY(vf::writeFile(file, fixtures::tiffFile(40, 20, 3, COMPRESSION_LZW, uint16_t(orientation))));
        } else {
            QVERIFY(vf::writeFile(file, fixtures::jpeg(40, 20)));
            vf::editMetadata(file, [&](Exiv2::Image &image) {
                image.exifData()["Exif.Image.Orientation"] = uint16_t(orientation);
            });
        }
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QVERIFY(dlg.LoadImageFile(info));
        // The stored corners: top left black-ish, top right red, bottom left green, bottom right yellow.
        const QColor tl(0, 0, 64), tr(255, 0, 64), bl(0, 255, 64), br(255, 255, 64);
        QColor want[4] = {tl, tr, bl, br};  // shown top left, top right, bottom left, bottom right
        QSize size(40, 20);
        if (turn == 1) {
            want[0] = bl; want[1] = tl; want[2] = br; want[3] = tr;
            size = QSize(20, 40);
        } else if (turn == -1) {
            want[0] = tr; want[1] = br; want[2] = tl; want[3] = bl;
            size = QSize(20, 40);
        }
        QCOMPARE(QSize(info.nWidth, info.nHeight), size);
        QCOMPARE(QSize(int(dlg.Image().GetWidth()), int(dlg.Image().GetHeight())), size);
        const int w = size.width() - 1, h = size.height() - 1;
        const QColor got[4] = {shownPixel(dlg.Image(), 0, 0), shownPixel(dlg.Image(), w, 0),
                               shownPixel(dlg.Image(), 0, h), shownPixel(dlg.Image(), w, h)};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(got[i], want[i], 24), qPrintable(QStringLiteral("corner %1: %2 for %3")
                                                            .arg(i).arg(got[i].name(), want[i].name())));
    }

    // Grey PNGs of every depth: a black, a white and (from 2 bits) a dark grey pixel. With a tRNS entry
    // naming white, the white pixel is transparent and shows black, as the kit composes over black.
    void greyPngTransparency_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("trns");
        for (int depth : {1, 2, 4, 8, 16})
            for (bool trns : {false, true})
                QTest::addRow("%d bits%s", depth, trns ? " with tRNS" : "") << depth << trns;
    }
    void greyPngTransparency()
    {
        QFETCH(int, depth);
        QFETCH(bool, trns);
        const int max = (1 << depth) - 1;
        const int grey = depth == 1 ? 0 : 1;  // the smallest step above black
        const int values[3] = {0, max, grey};
        std::vector<png_byte> row((3 * depth + 7) / 8 + 1, 0);
        for (int x = 0; x < 3; ++x) {
            if (depth == 16) {
                row[size_t(x) * 2] = png_byte(values[x] >> 8);
                row[size_t(x) * 2 + 1] = png_byte(values[x] & 0xFF);
            } else if (depth == 8) {
                row[size_t(x)] = png_byte(values[x]);
            } else {
                row[size_t(x * depth / 8)] |= png_byte(values[x] << (8 - depth - (x * depth) % 8));
            }
        }
        const QString file = path(QStringLiteral("grey%1%2.png").arg(depth).arg(trns ? "t" : ""));
        QVERIFY(vf::writeFile(file, fixtures::pngRows(3, PNG_COLOR_TYPE_GRAY, depth, {row}, trns ? max : -1)));
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QVERIFY2(dlg.LoadImageFile(info), qPrintable(info.strError));
        QCOMPARE(info.strError, QString());
        const int greyShown = depth == 1 ? 0 : depth == 16 ? 0 : 255 / max;
        const int want[3] = {0, trns ? 0 : 255, greyShown};
        for (int x = 0; x < 3; ++x)
            QCOMPARE(shownPixel(dlg.Image(), x, 0), QColor(want[x], want[x], want[x]));
    }

    // Half-transparent pixels are composed over black on the stored values, whatever gamma the file
    // declares.
    void rgbaPngComposedOnStoredValues_data()
    {
        QTest::addColumn<QString>("gamma");
        for (const char *gamma : {"", "gAMA", "sRGB", "iCCP"})
            QTest::newRow(*gamma ? gamma : "no gamma chunk") << QString::fromLatin1(gamma);
    }
    void rgbaPngComposedOnStoredValues()
    {
        QFETCH(QString, gamma);
        std::vector<png_byte> row;
        for (int x = 0; x < 16; ++x)
            row.insert(row.end(), {200, 100, 50, png_byte(x * 17)});
        const QString file = path("rgba.png");
        QVERIFY(vf::writeFile(file, fixtures::pngRows(16, PNG_COLOR_TYPE_RGB_ALPHA, 8, {row}, -1,
                                                      gamma.toLatin1().constData(),
                                                      gamma == "iCCP" ? vf::wideProfile() : QByteArray())));
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QVERIFY2(dlg.LoadImageFile(info), qPrintable(info.strError));
        for (int x = 0; x < 16; ++x) {
            const int a = x * 17;
            const QColor want((200 * a + 127) / 255, (100 * a + 127) / 255, (50 * a + 127) / 255);
            QCOMPARE(shownPixel(dlg.Image(), x, 0).name(), want.name());
        }
    }

    // The fit works on the picture as decoded and as it will be shown.
    void fitAndTurn()
    {
        const QString file = path("fit.png");
        QVERIFY(vf::writeFile(file, fixtures::png(640, 480, PNG_COLOR_TYPE_RGB, 8)));
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QVERIFY(dlg.LoadImageFile(info));
        // The width is the tighter limit: 480 * 500 / 640 = 375. The record and the image must
        // agree, since both are set by the load.
        QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(500, 375));
        QCOMPARE(QSize(int(dlg.Image().GetWidth()), int(dlg.Image().GetHeight())), QSize(500, 375));

        // A limit of 0: nothing fits, the picture keeps its size and the record says 0 x 0.
        tagIMGINFO zero = request(file, 0, 500);
        QVERIFY(dlg.LoadImageFile(zero));
        QCOMPARE(QSize(zero.nWidth, zero.nHeight), QSize(0, 0));
        // The same dialog held the 500-pixel version before, so 640 also shows that the file was
        // decoded afresh.
        QCOMPARE(int(dlg.Image().GetWidth()), 640);

        // Negative limits (a main window under 300 pixels) are taken as 0.
        tagIMGINFO negative = request(file, -20, -1);
        QVERIFY(dlg.LoadImageFile(negative));
        QCOMPARE(QSize(negative.nWidth, negative.nHeight), QSize(0, 0));

        // A very wide picture keeps a height of 1 instead of falling back to its full size.
        const QString strip = path("strip.png");
        QVERIFY(vf::writeFile(strip, fixtures::png(10000, 10, PNG_COLOR_TYPE_RGB, 8)));
        tagIMGINFO wide = request(strip);
        QVERIFY(dlg.LoadImageFile(wide));
        // 10 * 500 / 10000 is 0.5, which whole numbers would cut to 0; the height is held at 1.
        QCOMPARE(QSize(wide.nWidth, wide.nHeight), QSize(500, 1));
        QCOMPARE(QSize(int(dlg.Image().GetWidth()), int(dlg.Image().GetHeight())), QSize(500, 1));
    }

    // A paletted GIF comes out at 24 bits.
    void gifRaisedTo24Bits()
    {
        const QString file = path("p.gif");
        QVERIFY(vf::writeFile(file, fixtures::gif(40, 40)));
        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QVERIFY2(dlg.LoadImageFile(info), qPrintable(info.strError));
        // GIF pixels are palette indexes of at most 8 bits, so 24 shows that the colours now stand
        // in the pixels themselves.
        QCOMPARE(dlg.Image().GetBpp(), uint16_t(24));
    }

    void colourConversion_data()
    {
        QTest::addColumn<QString>("embedded");   // "", "wide", "srgb", "wide in two chunks", "wide, chunk 3 of 3 missing"
        QTest::addColumn<QString>("monitor");    // "default" (no display: sRGB), "wide", "missing"
        QTest::addColumn<int>("components");
        QTest::addColumn<QString>("format");     // "jpg" or "png"
        QTest::addColumn<QString>("expect");     // "none", "wide-to-srgb", "srgb-to-wide"
        QTest::newRow("embedded wide, sRGB monitor") << "wide" << "default" << 3 << "jpg" << "wide-to-srgb";
        QTest::newRow("untagged, sRGB monitor") << "" << "default" << 3 << "jpg" << "none";
        QTest::newRow("untagged, wide monitor") << "" << "wide" << 3 << "jpg" << "srgb-to-wide";
        QTest::newRow("embedded sRGB, sRGB monitor") << "srgb" << "default" << 3 << "jpg" << "none";
        QTest::newRow("embedded wide, unreadable monitor") << "wide" << "missing" << 3 << "jpg" << "wide-to-srgb";
        QTest::newRow("wide in two chunks, sRGB monitor") << "wide in two chunks" << "default" << 3 << "jpg" << "wide-to-srgb";
        // The metadata holds the two chunks, the decoder finds no complete profile: sRGB is assumed.
        QTest::newRow("incomplete profile, wide monitor") << "wide, chunk 3 of 3 missing" << "wide" << 3 << "jpg" << "srgb-to-wide";
        // Chunks that Exiv2 refuses as "Not a valid ICC Profile": the metadata is read without them,
        // and the decoder reassembles the profile or finds none.
        QTest::newRow("chunks 2, 1, 3, sRGB monitor") << "wide in chunks 2, 1, 3" << "default" << 3 << "jpg" << "wide-to-srgb";
        QTest::newRow("chunk 2 of 3 missing, wide monitor") << "wide, chunk 2 of 3 missing" << "wide" << 3 << "jpg" << "srgb-to-wide";
        QTest::newRow("chunk 1 twice, wide monitor") << "wide, chunk 1 twice" << "wide" << 3 << "jpg" << "srgb-to-wide";
        QTest::newRow("padded chunk, sRGB monitor") << "wide, padded" << "default" << 3 << "jpg" << "wide-to-srgb";
        QTest::newRow("grey, wide monitor") << "" << "wide" << 1 << "jpg" << "none";
        QTest::newRow("CMYK, wide monitor") << "" << "wide" << 4 << "jpg" << "none";
        QTest::newRow("PNG, wide monitor") << "" << "wide" << 3 << "png" << "none";
    }
    void colourConversion()
    {
        QFETCH(QString, embedded);
        QFETCH(QString, monitor);
        QFETCH(int, components);
        QFETCH(QString, format);
        QFETCH(QString, expect);

        const QString widePath = path("wide.icc");
        QVERIFY(vf::writeFile(widePath, vf::wideProfile()));
        const QString missingPath = path("no-such-profile.icc");
        if (monitor == "wide")
            platform::setMonitorProfileHook([widePath] { return widePath; });
        else if (monitor == "missing")
            platform::setMonitorProfileHook([missingPath] { return missingPath; });

        const QByteArray profile = embedded.startsWith("wide") ? vf::wideProfile()
                                 : embedded == "srgb" ? vf::srgbProfile() : QByteArray();
        const QString file = path("colour." + format);
        if (format == "png") {
            QVERIFY(vf::writeFile(file, fixtures::png(32, 32, PNG_COLOR_TYPE_RGB, 8)));
        } else {
            fixtures::JpegOptions o;
            o.components = components;
            o.cmyk[0] = 20; o.cmyk[1] = 140; o.cmyk[2] = 200; o.cmyk[3] = 30;
            const qsizetype half = profile.size() / 2;
            if (embedded == "wide in two chunks") {
                o.app2.push_back(fixtures::iccChunk(1, 2, profile.left(half)));
                o.app2.push_back(fixtures::iccChunk(2, 2, profile.mid(half)));
            } else if (embedded == "wide, chunk 3 of 3 missing") {
                o.app2.push_back(fixtures::iccChunk(1, 3, profile.left(half)));
                o.app2.push_back(fixtures::iccChunk(2, 3, profile.mid(half)));
            } else if (embedded == "wide in chunks 2, 1, 3" || embedded == "wide, chunk 2 of 3 missing") {
                const qsizetype third = profile.size() / 3;
                const QByteArray parts[3] = {profile.left(third), profile.mid(third, third), profile.mid(2 * third)};
                if (embedded == "wide in chunks 2, 1, 3")
                    o.app2.push_back(fixtures::iccChunk(2, 3, parts[1]));
                o.app2.push_back(fixtures::iccChunk(1, 3, parts[0]));
                o.app2.push_back(fixtures::iccChunk(3, 3, parts[2]));
            } else if (embedded == "wide, chunk 1 twice") {
                o.app2.push_back(fixtures::iccChunk(1, 2, profile.left(half)));
                o.app2.push_back(fixtures::iccChunk(1, 2, profile.left(half)));
                o.app2.push_back(fixtures::iccChunk(2, 2, profile.mid(half)));
            } else if (embedded == "wide, padded") {
                o.app2.push_back(fixtures::iccChunk(1, 1, profile + QByteArray(64, '\0')));
            } else if (!profile.isEmpty()) {
                o.app2.push_back(fixtures::iccChunk(1, 1, profile));
            }
            QVERIFY(vf::writeFile(file, fixtures::jpeg(32, 32, o)));
        }

        // The stored colours, decoded by the kit the same way but never converted.
        CxImage stored;
        QVERIFY(stored.Load(file, format == "png" ? CXIMAGE_FORMAT_PNG : CXIMAGE_FORMAT_JPG));
        stored.IncreaseBpp(24);
        std::free(stored.pIccProfile);
        stored.pIccProfile = nullptr;

        CImgDlg dlg;
        tagIMGINFO info = request(file);
        QVERIFY(dlg.LoadImageFile(info));
        QVERIFY(!dlg.Image().pIccProfile);
        QCOMPARE(dlg.Image().GetBpp(), uint16_t(24));
        QCOMPARE(info.strError, monitor == "missing" ? missingPath + "\nError opening CMS Profile" : QString());

        cmsHPROFILE wide = vf::openWideProfile();
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // Points of the pattern with saturated, mixed colours.
        for (const QPoint &p : {QPoint(24, 8), QPoint(8, 24), QPoint(16, 16)}) {
            const QColor before = shownPixel(stored, p.x(), p.y());
            const QColor after = shownPixel(dlg.Image(), p.x(), p.y());
            QColor want = before;
            if (expect == "wide-to-srgb")
                want = transformed(wide, srgb, before);
            else if (expect == "srgb-to-wide")
                want = transformed(srgb, wide, before);
            QCOMPARE(after.name(), want.name());
            if (expect != "none")
                QVERIFY2(!near(before, after, 8), qPrintable(before.name() + " " + after.name()));
            if (components == 1)
                QVERIFY(after.red() == after.green() && after.green() == after.blue());
        }
        cmsCloseProfile(wide);
        cmsCloseProfile(srgb);
    }

    // A large picture is converted in bands of rows; every band gets the same conversion.
    void largePictureConvertedThroughout()
    {
        const QString widePath = path("wide.icc");
        QVERIFY(vf::writeFile(widePath, vf::wideProfile()));
        platform::setMonitorProfileHook([widePath] { return widePath; });
        const QString file = path("large.jpg");
        QVERIFY(vf::writeFile(file, fixtures::jpeg(960, 720)));
        CxImage stored;
        QVERIFY(stored.Load(file, CXIMAGE_FORMAT_JPG));
        CImgDlg dlg;
        // Limits above 960 x 720 keep the picture unscaled, so each sample has the same position
        // in both images.
        tagIMGINFO info = request(file, 1000, 1000);
        QVERIFY(dlg.LoadImageFile(info));
        QCOMPARE(QSize(info.nWidth, info.nHeight), QSize(960, 720));
        cmsHPROFILE wide = vf::openWideProfile();
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        const QImage before = stored.MakeBitmap();
        const QImage after = dlg.Image().MakeBitmap();
        // Samples 20 rows, from 0 to 703, at the first, middle and last column. The odd step lands
        // at different depths within bands of an even height, so a band or row end left
        // unconverted is likely to be hit.
        for (int y = 0; y < 720; y += 37)
            for (int x : {0, 480, 959})
                QCOMPARE(after.pixelColor(x, y).name(), transformed(srgb, wide, before.pixelColor(x, y)).name());
        cmsCloseProfile(wide);
        cmsCloseProfile(srgb);
    }
};

// Unlike the fit test's main, this one builds an application object, and does so before
// initTestCase() sets the locale.
QTEST_MAIN(tst_LoadImageFile)
#include "tst_loadimagefile.moc"
