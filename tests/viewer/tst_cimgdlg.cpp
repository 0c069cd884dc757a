// The viewer dialog, offscreen: its place over the main window, the layout of its texts, what it
// paints, the keys and mouse buttons that step, and the failures that close it.
#include "viewer/cimgdlg.h"

#include "core/framefonts.h"
#include "core/settings.h"
#include "common/whenmodal.h"
#include "platform/dialogtemplate.h"
#include "platform/messagebox.h"
#include "viewer/viewerfixtures.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>

#include <sys/stat.h>

namespace vf = viewerfixtures;

class tst_CImgDlg : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Serves as XDG_RUNTIME_DIR, apart from the folder with the pictures, so that the tests do not
    // touch the user's own runtime folder.
    QTemporaryDir m_runtime;
    // Owned by this class: made in initTestCase() and shared by all tests as the main window that
    // the viewer covers.
    QWidget *m_frame = nullptr;
    // The texts of the message boxes in the order they came up, filled by the hook and emptied
    // before each test.
    QStringList m_boxes;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    static QLabel *label(QWidget *dlg, int id) { return platform::findControlAs<QLabel>(dlg, id); }

private slots:
    void initTestCase()
    {
        std::setlocale(LC_NUMERIC, "C");
        std::setlocale(LC_MESSAGES, "C");
        QVERIFY(m_dir.isValid() && m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        // Without a frame, so that the main window's rectangle is the 1,000 x 800 the numbers below use.
        m_frame = new QWidget(nullptr, Qt::FramelessWindowHint);
        m_frame->setGeometry(0, 0, 1000, 800);
        SetFrameWindow(m_frame);
        g_SettingsImageSize = 500;
        platform::setMessageBoxHook([this](const QString &text, unsigned) {
            m_boxes << text;
            return int(platform::IDOK);
        });
        QVERIFY(vf::writeFile(path("a.png"), fixtures::png(750, 500, PNG_COLOR_TYPE_RGB, 8)));
        QVERIFY(vf::writeFile(path("b.jpg"), fixtures::jpeg(300, 200)));
        QVERIFY(vf::writeFile(path("c.gif"), fixtures::gif(120, 90)));
        QVERIFY(::mkfifo(QFile::encodeName(path("pipe.jpg")).constData(), 0600) == 0);
    }
    void cleanupTestCase()
    {
        SetFrameWindow(nullptr);
        delete m_frame;
        platform::setMessageBoxHook({});
    }
    void init() { m_boxes.clear(); }

    // Main window 1,000 x 800, image size 500, a picture fitted to 500 x 333.
    void layout()
    {
        const QString file = path("a.png");
        QRect geometry, name, labels, values;
        QString nameText, labelText, valueText;
        QFont font;
        QImage shot;
        whenModal<CImgDlg>([&](CImgDlg *dlg) {
            geometry = dlg->geometry();
            name = label(dlg, IDC_IMG_NAME)->geometry();
            labels = label(dlg, IDC_IMG_LABELS)->geometry();
            values = label(dlg, IDC_IMG_VALUES)->geometry();
            nameText = label(dlg, IDC_IMG_NAME)->text();
            labelText = label(dlg, IDC_IMG_LABELS)->text();
            valueText = label(dlg, IDC_IMG_VALUES)->text();
            font = label(dlg, IDC_IMG_VALUES)->font();
            // The picture must be taken before Escape, while the dialog is still on show.
            shot = dlg->grab().toImage();
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        CImgDlg dlg;
        // The callback ignores the step and names the same file each time. Escape makes Run()
        // return IDCANCEL.
        QCOMPARE(dlg.Run([&](int) { return file; }), int(platform::IDCANCEL));
        QCOMPARE(m_boxes, QStringList());
        QCOMPARE(geometry, m_frame->frameGeometry());
        // The picture covers rows 134 to 466. The name starts 30 pixels above it, at 104, and the
        // other texts 25 pixels below its end, at 467 + 25 = 492. The labels begin at the
        // picture's left edge, 250, and the values 150 pixels further right.
        QCOMPARE(name, QRect(0, 104, 1000, 20));
        QCOMPARE(labels, QRect(250, 492, 250, 200));
        QCOMPARE(values, QRect(400, 492, 500, 200));
        QCOMPARE(nameText, file);
        QCOMPARE(labelText, QStringLiteral("Filename:\nImageSize:\n"));
        QCOMPARE(valueText, file + QStringLiteral("\n750 x 500\n"));
        QCOMPARE(font, FrameFont(FONT_DIALOGS));

        // The picture is centred, 100 pixels above the middle: 500 x 333 at (250, 134); the rest is
        // black, texts are white.
        QCOMPARE(shot.size(), QSize(1000, 800));
        QCOMPARE(shot.pixelColor(5, 5), QColor(Qt::black));
        // This point and the next two lie one pixel outside the picture, to the left, above and
        // below, so an error of one pixel in place or size shows up.
        QCOMPARE(shot.pixelColor(249, 300), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(250, 133), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(250, 467), QColor(Qt::black));
        const QColor topRight = shot.pixelColor(749, 134);   // the pattern's red corner
        // Limits are used instead of exact colours because scaling can blend neighbouring pixels.
        QVERIFY2(topRight.red() > 200 && topRight.green() < 40, qPrintable(topRight.name()));
        const QColor bottomLeft = shot.pixelColor(250, 466);  // green corner
        QVERIFY2(bottomLeft.green() > 200 && bottomLeft.red() < 40, qPrintable(bottomLeft.name()));
        QCOMPARE(dlg.palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(label(&dlg, IDC_IMG_VALUES)->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    // Left and Right without Ctrl or Alt, and the mouse buttons, also on a static, step through.
    void keyAndMouseWalk()
    {
        const QStringList files = {path("a.png"), path("b.jpg"), path("c.gif")};
        QList<int> steps;
        int at = 0;
        // Plays the part of the file list. Step 0 asks for the current file, as at the start;
        // other steps move by one according to their sign. The number of files is added before the
        // remainder is taken, so that a step back from the first file gives (0 - 1 + 3) % 3 = 2
        // and not a negative index.
        auto next = [&](int step) {
            steps << step;
            if (step)
                at = (at + (step > 0 ? 1 : -1) + int(files.size())) % int(files.size());
            return files[at];
        };
        QStringList shown;
        whenModal<CImgDlg>([&](CImgDlg *dlg) {
            auto record = [&] { shown << label(dlg, IDC_IMG_NAME)->text(); };
            record();
            QTest::keyClick(dlg, Qt::Key_Right);
            record();
            // Neither of these two keys may call next(): the name recorded after them is the same
            // as before, and they leave no entry in steps.
            QTest::keyClick(dlg, Qt::Key_Right, Qt::ControlModifier);
            QTest::keyClick(dlg, Qt::Key_Left, Qt::AltModifier);
            record();
            QTest::keyClick(dlg, Qt::Key_Right, Qt::ShiftModifier);
            record();
            QTest::keyClick(dlg, Qt::Key_Left);
            record();
            // The right button steps forward and the left one back.
            QTest::mouseClick(dlg, Qt::RightButton, {}, QPoint(20, 20));
            record();
            QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(20, 20));
            record();
            // Clicks on the statics reach the viewer as well.
            QTest::mouseClick(label(dlg, IDC_IMG_VALUES), Qt::RightButton, {}, QPoint(5, 5));
            record();
            QTest::mouseClick(label(dlg, IDC_IMG_NAME), Qt::LeftButton, {}, QPoint(5, 5));
            record();
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        CImgDlg dlg;
        QCOMPARE(dlg.Run(next), int(platform::IDCANCEL));
        // The leading 0 is the request for the first file. The name is recorded nine times for
        // eight requests, because one record follows the two ignored keys.
        QCOMPARE(steps, (QList<int>{0, 1, 1, -1, 1, -1, 1, -1}));
        QCOMPARE(shown, (QStringList{files[0], files[1], files[1], files[2], files[1], files[2], files[1],
                                     files[2], files[1]}));
        QCOMPARE(m_boxes, QStringList());
    }

    // A double click of either button steps once, as its first press does; Enter, the dialog's OK,
    // ends the viewer, Alt+Enter does not. The events go through the window system's path, which
    // makes a double click of two presses, to the focused widget.
    void doubleClickAndEnter()
    {
        QList<int> steps;
        bool stillOpen = false;
        whenModal<CImgDlg>([&](CImgDlg *dlg) {
            QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : dlg;
            QCOMPARE(focused->window(), dlg);
            QTest::mouseDClick(dlg->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
            QTest::mouseDClick(dlg->windowHandle(), Qt::RightButton, {}, QPoint(40, 20), 1000);
            QTest::keyClick(focused, Qt::Key_Return, Qt::AltModifier);
            stillOpen = dlg->isVisible();
            QTest::keyClick(focused, Qt::Key_Return);
            if (dlg->isVisible())
                QTest::keyClick(dlg, Qt::Key_Escape);  // so that a viewer Enter left open fails here
        });
        CImgDlg dlg;
        QCOMPARE(dlg.Run([&](int step) { steps << step; return path("b.jpg"); }), int(platform::IDOK));
        QCOMPARE(steps, (QList<int>{0, -1, 1}));
        QVERIFY(stillOpen);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(m_boxes, QStringList());
    }

    // Pictures that were once shown wrongly or refused, as the viewer paints them: the colour at a
    // point of the picture as stored, found where the viewer draws it.
    void picturesShownRight_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("at");       // in the shown picture, from its top left
        QTest::addColumn<QColor>("colour");   // invalid: any colour but black
        QTest::addColumn<int>("tolerance");
        // Orientation 6: turned clockwise once, so the stored bottom left (green) is shown top left.
        QTest::newRow("TIFF tagged right, top") << "turned.tif" << QPoint(0, 0) << QColor(0, 255, 64) << 24;
        QTest::newRow("JPEG 2000 by content") << "jp2.png" << QPoint(14, 0) << QColor(255, 0, 64) << 2;
        QTest::newRow("ICC chunks 2, 1, 3") << "chunks.jpg" << QPoint(24, 8) << QColor() << 0;  // colour computed below
        QTest::newRow("DNG without preview") << "bare.dng" << QPoint(10, 10) << QColor() << 0;
        QTest::newRow("4-bit grey, white transparent") << "grey4.png" << QPoint(1, 0) << QColor(0, 0, 0) << 0;
        QTest::newRow("4-bit grey, dark step") << "grey4.png" << QPoint(2, 0) << QColor(17, 17, 17) << 0;
        QTest::newRow("RGBA with gAMA") << "gama.png" << QPoint(8, 0) << QColor(107, 53, 27) << 0;
    }
    void picturesShownRight()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        QFETCH(int, tolerance);
        g_SettingsRawFiles = QStringLiteral(".dng");
        const QString file = path(name);
        QByteArray bytes;
        if (name == "turned.tif") {
            bytes = fixtures::tiffFile(40, 20, 3, COMPRESSION_LZW, 6);
        } else if (name == "jp2.png") {
            bytes = fixtures::j2k(15, 7, 3, true);
        } else if (name == "chunks.jpg") {
            const QByteArray profile = vf::wideProfile();
            const qsizetype third = profile.size() / 3;
            fixtures::JpegOptions o;
            o.app2 = {fixtures::iccChunk(2, 3, profile.mid(third, third)), fixtures::iccChunk(1, 3, profile.left(third)),
                      fixtures::iccChunk(3, 3, profile.mid(2 * third))};
            bytes = fixtures::jpeg(32, 32, o);
        } else if (name == "bare.dng") {
            bytes = vf::dng(64, 48, 30000);
        } else if (name == "grey4.png") {
            bytes = fixtures::pngRows(3, PNG_COLOR_TYPE_GRAY, 4, {{0x0F, 0x10}}, 15);
        } else {
            std::vector<png_byte> row;
            for (int x = 0; x < 16; ++x)
                row.insert(row.end(), {200, 100, 50, png_byte(x * 17)});
            bytes = fixtures::pngRows(16, PNG_COLOR_TYPE_RGB_ALPHA, 8, {row}, -1, "gAMA");
        }
        QVERIFY(vf::writeFile(file, bytes));
        if (name == "chunks.jpg") {
            // The reassembled wide-gamut profile converts the stored colour to the sRGB monitor.
            CxImage stored;
            QVERIFY(stored.Decode(reinterpret_cast<const uint8_t *>(bytes.constData()), uint32_t(bytes.size()),
                                  CXIMAGE_FORMAT_JPG));
            QVERIFY(stored.bIccProfile);
            std::free(stored.pIccProfile);
            stored.pIccProfile = nullptr;
            const QColor c = stored.MakeBitmap().pixelColor(at);
            cmsHPROFILE wide = vf::openWideProfile();
            cmsHPROFILE srgb = cmsCreate_sRGBProfile();
            cmsHTRANSFORM t = cmsCreateTransform(wide, TYPE_BGR_8, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
            uint8_t px[3] = {uint8_t(c.blue()), uint8_t(c.green()), uint8_t(c.red())};
            cmsDoTransform(t, px, px, 1);
            cmsDeleteTransform(t);
            cmsCloseProfile(wide);
            cmsCloseProfile(srgb);
            colour = QColor(px[2], px[1], px[0]);
            QVERIFY(colour != c);
        }
        QImage shot;
        QSize shown;
        whenModal<CImgDlg>([&](CImgDlg *dlg) {
            shot = dlg->grab().toImage();
            shown = QSize(int(dlg->Image().GetWidth()), int(dlg->Image().GetHeight()));
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        CImgDlg dlg;
        QCOMPARE(dlg.Run([&](int) { return file; }), int(platform::IDCANCEL));
        g_SettingsRawFiles.clear();
        QCOMPARE(m_boxes, QStringList());
        QVERIFY(!shown.isEmpty());
        // Drawn centred, 100 pixels above the middle of the 1,000 x 800 main window.
        const QColor got = shot.pixelColor(500 - shown.width() / 2 + at.x(), 300 - shown.height() / 2 + at.y());
        if (!colour.isValid()) {
            QVERIFY2(got != QColor(Qt::black), qPrintable(got.name()));
        } else {
            QVERIFY2(std::abs(got.red() - colour.red()) <= tolerance && std::abs(got.green() - colour.green()) <= tolerance
                         && std::abs(got.blue() - colour.blue()) <= tolerance,
                     qPrintable(got.name() + " for " + colour.name()));
        }
    }

    // A first image that cannot be loaded is reported, and the viewer never shows.
    void firstImageRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("box");
        QTest::newRow("nothing selected") << QString() << "\nNot recognized as a supported image type";
        QTest::newRow("not an image") << path("notes.txt") << path("notes.txt") + "\nNot recognized as a supported image type";
        QTest::newRow("named pipe") << path("pipe.jpg") << path("pipe.jpg") + "\nNot a regular file";
    }
    void firstImageRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, box);
        bool wasShown = false;
        CImgDlg dlg;
        QTimer probe;
        connect(&probe, &QTimer::timeout, [&] { wasShown = wasShown || dlg.isVisible(); });
        probe.start(1);
        QCOMPARE(dlg.Run([&](int) { return file; }), int(platform::IDCANCEL));
        QCOMPARE(m_boxes, QStringList{box});
        QVERIFY(!wasShown && !dlg.isVisible());
    }

    // A step whose load fails reports the path and the error and closes the viewer; a load that
    // succeeds without pixels reports, then shows the texts.
    void laterFailures()
    {
        const QString broken = path("broken.jpg");
        QVERIFY(vf::writeFile(broken, QByteArray(300, 'x')));
        // A picture larger than the kit takes: its metadata reads, its pixels do not.
        const QString empty = path("empty.jpg");
        QVERIFY(vf::writeFile(empty, vf::jpegLargerThanTheKitTakes()));
        const QStringList files = {path("b.jpg"), empty, broken};
        int at = 0;
        QString valuesAfterEmpty;
        bool visibleAfterEmpty = false;
        whenModal<CImgDlg>([&](CImgDlg *dlg) {
            QTest::keyClick(dlg, Qt::Key_Right);
            valuesAfterEmpty = label(dlg, IDC_IMG_VALUES)->text();
            visibleAfterEmpty = dlg->isVisible();
            QTest::keyClick(dlg, Qt::Key_Right);
        });
        CImgDlg dlg;
        QCOMPARE(dlg.Run([&](int step) { at += step; return files[at]; }), int(platform::IDCANCEL));
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[0], empty + "\nImage was not read");
        QVERIFY(visibleAfterEmpty);
        QVERIFY2(valuesAfterEmpty.startsWith(empty + "\n65520 x 65520\n"), qPrintable(valuesAfterEmpty));
        QVERIFY2(m_boxes[1].startsWith(broken + "Exiv2 Error: "), qPrintable(m_boxes[1]));
        QVERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(tst_CImgDlg)
#include "tst_cimgdlg.moc"
