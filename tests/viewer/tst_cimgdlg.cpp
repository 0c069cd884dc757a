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
    QTemporaryDir m_runtime;
    QWidget *m_frame = nullptr;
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
            shot = dlg->grab().toImage();
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        CImgDlg dlg;
        QCOMPARE(dlg.Run([&](int) { return file; }), int(platform::IDCANCEL));
        QCOMPARE(m_boxes, QStringList());
        QCOMPARE(geometry, m_frame->frameGeometry());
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
        QCOMPARE(shot.pixelColor(249, 300), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(250, 133), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(250, 467), QColor(Qt::black));
        const QColor topRight = shot.pixelColor(749, 134);   // the pattern's red corner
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
            QTest::keyClick(dlg, Qt::Key_Right, Qt::ControlModifier);
            QTest::keyClick(dlg, Qt::Key_Left, Qt::AltModifier);
            record();
            QTest::keyClick(dlg, Qt::Key_Right, Qt::ShiftModifier);
            record();
            QTest::keyClick(dlg, Qt::Key_Left);
            record();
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
        const QString empty = path("empty.jpg");
        const QByteArray whole = fixtures::jpeg(40, 30);
        QVERIFY(vf::writeFile(empty, whole.left(whole.indexOf("\xFF\xDA") + 20)));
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
        QVERIFY(valuesAfterEmpty.startsWith(empty + "\n40 x 30\n"));
        QVERIFY2(m_boxes[1].startsWith(broken + "Exiv2 Error: "), qPrintable(m_boxes[1]));
        QVERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(tst_CImgDlg)
#include "tst_cimgdlg.moc"
