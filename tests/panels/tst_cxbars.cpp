// The drive bar, the path bar, the status bar and the property sheet.
#include "panelfixture.h"
#include "support/stubdesktop.h"

#include "panels/cpropertysheet.h"
#include "panels/cxbutton.h"
#include "panels/cxdrivebar.h"
#include "panels/cxnavbar.h"
#include "panels/cxstatusbar.h"
#include "panels/panelcolors.h"

#include "core/framefonts.h"
#include "core/settings.h"

#include "platform/fileproperties.h"
#include "platform/freespacequery.h"
#include "platform/launcher.h"
#include "platform/volumes.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QTimer>
#include <QToolTip>

#include <climits>
#include <cmath>
#include <numeric>
#include <condition_variable>
#include <mutex>

namespace {
// Where a picture drawn on a face loses its outline: its edge (the pixels it covers at least half
// next to ones it does not) must stand out from the face by 3 to 1 within one stroke's width (a
// sixteenth of its size) inwards, be it the dark line itself or a light one beside it. Empty when
// it holds all round but for a few corner pixels.
QString outlineLost(const QIcon &icon, int size, const QColor &face)
{
    const QImage picture = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage shown(picture.size(), QImage::Format_ARGB32);
    shown.fill(face);
    QPainter(&shown).drawImage(0, 0, picture);
    const auto covered = [&](int x, int y) { return picture.rect().contains(x, y) && qAlpha(picture.pixel(x, y)) >= 128; };
    const int reach = std::max(1, picture.width() / 16);
    int edge = 0, lost = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (!covered(x, y) || (covered(x - 1, y) && covered(x + 1, y) && covered(x, y - 1) && covered(x, y + 1)))
                continue;
            ++edge;
            double best = 1;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    if (covered(x + dx, y + dy))
                        best = std::max(best, ContrastRatio(shown.pixelColor(x + dx, y + dy), face));
            lost += best < 3.0;
        }
    if (edge == 0 || lost * 20 > edge)
        return QStringLiteral("%1 of %2 edge pixels at %3 px on %4").arg(lost).arg(edge).arg(size).arg(face.name());
    return QString();
}
} // namespace

class tst_CXBars : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::TempTree> m_Tree;
    QTemporaryDir m_Desktop;
    QString path(const QString &name = QString()) const { return m_Tree->path(name); }
    // Volumes that are folders of these names in the tree.
    void useVolumesNamed(const QStringList &names)
    {
        for (const QString &name : names)
            QVERIFY(fixture::makeDir(path(name)));
        QStringList roots;
        for (const QString &name : names)
            roots << path(name);
        panelfixture::useVolumes(roots);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fixture::useStubDesktop(m_Desktop.path()));
        // The bars' fonts in the face the program starts with, drawn as a face the project
        // installs, not whatever fontconfig finds first for no name.
        g_SettingsFontFace = QStringLiteral("Lucida Console");
        QCOMPARE(QFontInfo(FrameFont(FONT_DRIVEBAR)).family(), QStringLiteral("Liberation Mono"));
    }
    void init()
    {
        m_Tree = std::make_unique<fixture::TempTree>();
        QVERIFY(fixture::makeDir(path("one")));
        QVERIFY(fixture::makeDir(path("two")));
        QVERIFY(fixture::makeDir(path("two/a")));
        QVERIFY(fixture::makeDir(path("two/a/b")));
        panelfixture::useVolumes({path("one"), path("two"), path("missing")});
    }
    void cleanup()
    {
        platform::setLaunchHook({});
        m_Tree.reset();
    }

    void driveBarHasAButtonAVolume()
    {
        CxxDialog panel;
        panel.resize(600, 400);
        panel.show();
        CXDriveBar *bar = panel.m_pDriveBar;
        QCOMPARE(bar->ButtonCount(), 3);
        QCOMPARE(bar->GetButtonText(0), QStringLiteral("one"));
        QCOMPARE(bar->GetButtonText(1), QStringLiteral("two"));
        QCOMPARE(bar->GetButtonText(3), QString());
        QCOMPARE(bar->GetButtonText(-1), QString());
        QCOMPARE(bar->Button(0)->Id(), 1000);
        QCOMPARE(bar->Button(2)->Id(), 1002);
        // Side by side with no gap, 30 high, from x = 1.
        QCOMPARE(bar->Button(0)->geometry().topLeft(), QPoint(1, 1));
        QCOMPARE(bar->Button(1)->geometry().left(), bar->Button(0)->geometry().right() + 1);
        QCOMPARE(bar->Button(0)->height(), 30);
        // The caption's room is the button's own, whatever padding the style gives its buttons: a
        // name shows whole beside its picture, one too long is shortened and keeps its whole text
        // for the reader.
        bar->Button(0)->setStyleSheet(QStringLiteral("QToolButton { padding: 12px; }"));
        QCOMPARE(bar->Button(0)->ShownCaption(), QStringLiteral("one"));
        bar->Button(0)->setText(QStringLiteral("a volume name far too long"));
        QVERIFY(bar->Button(0)->ShownCaption().endsWith(QChar(0x2026)));
        QVERIFY(bar->Button(0)->fontMetrics().horizontalAdvance(bar->Button(0)->ShownCaption()) <= bar->Button(0)->width() - 22);
        bar->Button(0)->setText(QStringLiteral("one"));
        bar->Button(0)->setStyleSheet(QString());
        // A plain folder is named by its caption and has the file system of the mount that holds it.
        const QString fsType = platform::volumes().value(0).fsType;
        QVERIFY(!fsType.isEmpty());
        QCOMPARE(CXDriveBar::GetDriveDisplayName(path("one/")), QStringLiteral("one"));
        QCOMPARE(bar->Button(0)->toolTip(), QStringLiteral("one\n") + fsType);
        // A volume whose query fails is there, but cannot be chosen, and names no file system.
        QVERIFY(bar->Button(0)->isEnabled());
        QVERIFY(!bar->Button(2)->isEnabled());
        QCOMPARE(bar->Button(2)->toolTip(), QStringLiteral("missing\n"));
        QVERIFY(!bar->Button(0)->accessibleName().isEmpty());

        QTest::mouseClick(bar->Button(1), Qt::LeftButton);
        QCOMPARE(panel.m_strDriveRoot, path("two/"));
        QCOMPARE(panel.m_strCurrentFolder, path("two/"));

        QList<platform::LaunchRecord> launched;
        platform::setLaunchHook([&](const platform::LaunchRecord &r) { launched << r; });
        bar->OnButton(CXDriveBar::ID_DRIVE_EXPLORE);
        QVERIFY(launched.isEmpty()); // no volume right-clicked yet
        bar->m_strRightClickDrive = path("one/");
        bar->OnButton(CXDriveBar::ID_DRIVE_EXPLORE);
        // The desktop's file manager, on the right-clicked volume and nothing else.
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched[0].program, QStringLiteral("/bin/true"));
        QCOMPARE(launched[0].arguments.size(), 1);
        QCOMPARE(platform::withTrailingSlash(QUrl(launched[0].arguments[0]).toLocalFile()), path("one/"));
        bar->OnButton(CXDriveBar::ID_DRIVE_PROPERTIES);
        auto *sheet = panel.window()->findChild<CPropertySheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->Value(QStringLiteral("Type")), QStringLiteral("Folder"));
        QVERIFY(!sheet->Value(QStringLiteral("Free")).isEmpty());
        sheet->close();

        // A rebuilt bar follows the volume list.
        panelfixture::useVolumes({path("one")});
        panel.CreateDriveBar();
        QCOMPARE(panel.m_pDriveBar->ButtonCount(), 1);
    }

    // Every drive button shows its picture and its caption beside it. A drive letter's button is
    // 40 pixels wide; a longer caption widens its button to show it whole, up to twelve average
    // characters of the bar's font, beyond which it is shortened with an ellipsis. The buttons still
    // touch, and a right click anywhere on a wide one is that button's.
    void driveButtonsShowPictureAndCaption()
    {
        // What a caption's button is to be, reckoned here: the font's average character width as
        // dialog units take it, the 16-pixel picture, and the room the button keeps around both.
        const QFont font = FrameFont(FONT_DRIVEBAR);
        const QFontMetricsF metrics(font);
        const int average = (QFontMetrics(font).horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
        const int twelve = 12 * average;
        const int room = CXButton::WidthFor(0, QSize(0, 0));
        const auto captionWidth = [&](const QString &caption) { return int(std::ceil(metrics.horizontalAdvance(caption))); };
        const auto wanted = [&](const QString &caption) { return std::max(40, room + 16 + std::min(twelve, captionWidth(caption))); };
        // The longest caption of twelve average characters' width, and one a character longer.
        QString fits = QStringLiteral("x");
        while (captionWidth(fits + u'x') <= twelve)
            fits += u'x';
        const QString over = fits + u'x';
        const QString longLabel = QStringLiteral("Backup of the family photographs 2019");
        const QStringList names = {QStringLiteral("c"), QStringLiteral("vol1"), QStringLiteral("STICK"), fits, over, longLabel};
        useVolumesNamed(names);
        CxxDialog panel;
        panel.resize(700, 300);
        panel.show();
        CXDriveBar *bar = panel.m_pDriveBar;
        QCOMPARE(bar->ButtonCount(), int(names.size()));
        // A picture of one colour found nowhere else, so that its pixels can be counted.
        const QColor mark(255, 0, 255);
        QPixmap picture(16, 16);
        picture.fill(mark);
        for (int i = 0; i < bar->ButtonCount(); ++i)
            bar->Button(i)->setIcon(QIcon(picture));
        const QImage shot = bar->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const QColor face = shot.pixelColor(shot.width() - 1, shot.height() - 1); // the bar beyond its buttons
        int nextLeft = 1;
        for (int i = 0; i < bar->ButtonCount(); ++i) {
            CXButton *button = bar->Button(i);
            const QString caption = bar->GetButtonText(i);
            const QRect g = button->geometry();
            QCOMPARE(g.left(), nextLeft);
            QCOMPARE(g.height(), 30);
            nextLeft = g.right() + 1;
            const QString shown = button->ShownCaption();
            QCOMPARE(g.width(), wanted(caption));
            if (caption == longLabel || caption == over) {
                QCOMPARE(g.width(), room + 16 + twelve);
                QVERIFY(shown.endsWith(QChar(0x2026)) && shown.size() > 3);
            } else {
                QCOMPARE(shown, caption);
                if (caption.size() == 1)
                    QCOMPARE(g.width(), 40);
            }
            // The picture whole, and the caption right of it, all inside the button.
            int marked = 0, pictureRight = -1, textLeft = INT_MAX, textRight = -1;
            for (int y = int(g.top() * ratio); y < int((g.bottom() + 1) * ratio); ++y)
                for (int x = int(g.left() * ratio); x < int((g.right() + 1) * ratio); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (c == mark) {
                        ++marked;
                        pictureRight = std::max(pictureRight, x);
                    } else if (c != face) {
                        textLeft = std::min(textLeft, x);
                        textRight = std::max(textRight, x);
                    }
                }
            QVERIFY2(marked == qRound(256 * ratio * ratio), qPrintable(QStringLiteral("%1: %2 picture pixels").arg(caption).arg(marked)));
            QVERIFY2(textLeft > pictureRight, qPrintable(caption));
            const int drawn = qRound((textRight - textLeft + 1) / ratio);
            const int needs = button->fontMetrics().horizontalAdvance(shown);
            QVERIFY2(drawn >= needs - 3 && drawn <= needs + 1, qPrintable(QStringLiteral("%1: %2 pixels of text for %3").arg(caption).arg(drawn).arg(needs)));
            QVERIFY(textRight < int((g.right() + 1) * ratio));
            // Tooltip and reader keep the whole name.
            QCOMPARE(button->toolTip().section(u'\n', 0, 0), caption);
            QVERIFY(button->accessibleName().startsWith(caption + u' '));
            QCOMPARE(ButtonIndexAt(bar->m_Buttons, button->mapToGlobal(QPoint(g.width() - 2, 15))), i);
        }
        // The widths follow the captions' font.
        QFont larger = bar->font();
        larger.setPixelSize(larger.pixelSize() * 2);
        const int before = bar->Button(1)->width();
        bar->setFont(larger);
        QVERIFY(bar->Button(1)->width() > before);
        QCOMPARE(bar->Button(2)->x(), bar->Button(1)->geometry().right() + 1);
        QCOMPARE(bar->Button(1)->ShownCaption(), QStringLiteral("vol1"));
    }

    // Eight volumes of names of middling length in a bar too narrow for all of them at their
    // widths: the widest are shortened alike, none below 40 pixels, and every button lies whole in
    // the bar; in a bar too narrow even for 40-pixel buttons they are 40 wide, 40 apart, and run
    // on past its edge. The bar's width at each resize decides.
    void driveButtonsFitTheBar()
    {
        const QStringList names = {QStringLiteral("Backups"), QStringLiteral("Photos2019"), QStringLiteral("MusicLib"), QStringLiteral("Projects"),
                                   QStringLiteral("ScratchDisk"), QStringLiteral("vol1"), QStringLiteral("STICK"), QStringLiteral("Archive")};
        useVolumesNamed(names);
        CxxDialog panel;
        panel.resize(900, 300);
        panel.show();
        CXDriveBar *bar = panel.m_pDriveBar;
        QCOMPARE(bar->ButtonCount(), 8);
        QList<int> whole;
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(bar->Button(i)->ShownCaption(), names[i]);
            whole << bar->Button(i)->width();
        }
        QVERIFY(bar->Button(7)->geometry().right() < bar->width());

        panel.resize(480, 300);
        QCOMPARE(bar->width(), 478);
        QVERIFY(std::accumulate(whole.cbegin(), whole.cend(), 0) > bar->width());
        int shortened = -1; // the one width of the shortened buttons
        for (int i = 0; i < 8; ++i) {
            const CXButton *b = bar->Button(i);
            const QString caption = names[i];
            QVERIFY2(b->x() == (i ? bar->Button(i - 1)->geometry().right() + 1 : 1), qPrintable(caption));
            QVERIFY2(b->geometry().right() < bar->width(), qPrintable(caption));
            QVERIFY2(b->width() >= 40 && b->width() <= whole[i], qPrintable(caption));
            if (b->width() < whole[i]) {
                QVERIFY2(shortened < 0 || b->width() == shortened, qPrintable(caption));
                shortened = b->width();
                QVERIFY2(b->ShownCaption().endsWith(QChar(0x2026)), qPrintable(caption));
            } else {
                QCOMPARE(b->ShownCaption(), caption);
            }
        }
        QVERIFY(shortened > 40);
        // The short names keep their whole width; the room left over is less than a pixel a button.
        QCOMPARE(bar->Button(5)->width(), whole[5]);
        QVERIFY(bar->width() - 1 - bar->Button(7)->geometry().right() < 8);
        // A right click on a shortened button is still that button's.
        const CXButton *last = bar->Button(7);
        QCOMPARE(ButtonIndexAt(bar->m_Buttons, last->mapToGlobal(QPoint(last->width() - 1, 15))), 7);

        panel.resize(250, 300);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(bar->Button(i)->geometry(), QRect(1 + 40 * i, 1, 40, 30));
        panel.resize(900, 300);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(bar->Button(i)->width(), whole[i]);
    }

    // A volume's button shows the desktop icon theme's picture of its kind, the most fitting name
    // the theme has; a theme without it gives our own picture of that kind, which keeps its
    // outline on a light face and a dark one.
    void driveIconsOfTheirKind()
    {
        using K = platform::VolumeKind;
        const QList<K> kinds = {K::Fixed, K::Removable, K::Optical, K::Network, K::Home};
        // A theme of one colour a name; the removable one lacks the USB stick and has the general
        // removable medium, the optical one has the disc and not the drive.
        const QList<QPair<QString, QColor>> names = {
            {QStringLiteral("devices/drive-harddisk"), QColor(200, 0, 0)}, {QStringLiteral("devices/drive-removable-media"), QColor(0, 200, 0)},
            {QStringLiteral("devices/media-optical"), QColor(0, 0, 200)}, {QStringLiteral("places/folder-remote"), QColor(200, 200, 0)},
            {QStringLiteral("places/user-home"), QColor(0, 200, 200)}};
        const QString themes = path("icons/");
        for (const QString &theme : {QStringLiteral("full"), QStringLiteral("bare")}) {
            QVERIFY(QDir().mkpath(themes + theme + QStringLiteral("/16x16/devices")));
            QVERIFY(QDir().mkpath(themes + theme + QStringLiteral("/16x16/places")));
            QVERIFY(fixture::writeFile(themes + theme + QStringLiteral("/index.theme"),
                                       "[Icon Theme]\nName=" + theme.toUtf8() + "\nDirectories=16x16/devices,16x16/places\n\n"
                                       "[16x16/devices]\nSize=16\nType=Fixed\n\n[16x16/places]\nSize=16\nType=Fixed\n"));
        }
        for (const auto &[name, colour] : names) {
            QImage picture(16, 16, QImage::Format_ARGB32);
            picture.fill(colour);
            QVERIFY(picture.save(themes + QStringLiteral("full/16x16/") + name + QStringLiteral(".png")));
        }
        const QStringList savedPaths = QIcon::themeSearchPaths();
        const QString savedTheme = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes});
        const auto colourOf = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage().pixelColor(8, 8); };

        QIcon::setThemeName(QStringLiteral("full"));
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            platform::Volume v;
            v.kind = kinds[i];
            QCOMPARE(colourOf(CXDriveBar::DriveIcon(v)), names[i].second);
        }
        // The drive bar gives each volume its kind's picture: the home folder's here.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", platform::toNativeName(path("two")));
        {
            CxxDialog panel;
            QCOMPARE(colourOf(panel.m_pDriveBar->Button(0)->icon()), names[0].second);
            QCOMPARE(colourOf(panel.m_pDriveBar->Button(1)->icon()), names[4].second);
        }
        qputenv("HOME", oldHome);

        // Our own pictures, each its own, and each with its outline on a light bar and a dark one.
        QIcon::setThemeName(QStringLiteral("bare"));
        QList<QImage> own;
        QStringList lost;
        for (const K kind : kinds) {
            platform::Volume v;
            v.kind = kind;
            const QIcon icon = CXDriveBar::DriveIcon(v);
            const QImage picture = icon.pixmap(16, 16).toImage();
            QVERIFY(!picture.isNull());
            for (const QImage &other : own)
                QVERIFY(picture != other);
            own << picture;
            for (const int size : {16, 32})
                for (const QColor &face : {QColor(0xf0, 0xf0, 0xf0), QColor(0x35, 0x35, 0x35)})
                    if (const QString fault = outlineLost(icon, size, face); !fault.isEmpty())
                        lost << QStringLiteral("kind %1: ").arg(int(kind)) + fault;
        }
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u'\n')));
        QIcon::setThemeSearchPaths(savedPaths);
        QIcon::setThemeName(savedTheme);
    }

    void pathBarHasAButtonAComponent()
    {
        CxxDialog panel;
        panel.resize(600, 400);
        panel.show();
        CXNavBar *bar = panel.m_pNavBar;
        const auto targets = [bar] {
            QStringList out;
            for (int n = 0; n < bar->m_nButtons; ++n)
                out << bar->Target(n);
            return out;
        };
        // Outside every volume each component is a button, the first "/" included.
        bar->SetPath(QStringLiteral("/x/y/z/"));
        QCOMPARE(targets(), (QStringList{"/", "/x/", "/x/y/", "/x/y/z/"}));
        QCOMPARE(bar->m_Buttons[1]->text(), QStringLiteral("x/"));
        // Text after the last '/' gets no button; each button is 3 pixels wider than its text.
        bar->SetPath(QStringLiteral("/x/tail"));
        QCOMPARE(bar->m_nButtons, 2);
        const QFontMetrics fm(bar->font());
        QCOMPARE(bar->m_Buttons[0]->geometry(), QRect(4, 2, fm.horizontalAdvance(QStringLiteral("/")) + 3, 20));
        QCOMPARE(bar->m_Buttons[1]->x(), bar->m_Buttons[0]->geometry().right() + 1);
        bar->SetPath(QStringLiteral("//"));
        QCOMPARE(targets(), (QStringList{"/", "//"}));

        // A volume root that is a plain folder is one button, captioned as the drive bar shows it;
        // nothing above it can be chosen.
        panel.SetRoot(path("two/"));
        QCOMPARE(targets(), QStringList{path("two/")});
        QCOMPARE(bar->m_Buttons[0]->text(), QStringLiteral("two"));
        panel.GoToPath(path("two/a/b/"));
        QCOMPARE(targets(), (QStringList{path("two/"), path("two/a/"), path("two/a/b/")}));
        QCOMPARE(bar->m_Buttons[1]->text(), QStringLiteral("a/"));
        QTest::mouseClick(bar->m_Buttons[1], Qt::LeftButton);
        QCOMPARE(panel.m_strCurrentFolder, path("two/a/"));
        QTest::mouseClick(bar->m_Buttons[0], Qt::LeftButton);
        QCOMPARE(panel.m_strCurrentFolder, path("two/"));
        QCOMPARE(panel.m_strDriveRoot, path("two/"));
        // The home folder's button is "~", the root's "/".
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", platform::toNativeName(path("two")));
        panel.GoToPath(path("two/a/"));
        QCOMPARE(bar->m_Buttons[0]->text(), QStringLiteral("~"));
        qputenv("HOME", oldHome);
        panelfixture::useVolumes({QStringLiteral("/")});
        CXNavBar loose;
        loose.SetPath(path("two/a/"));
        QCOMPARE(loose.m_Buttons[0]->text(), QStringLiteral("/"));
        QCOMPARE(loose.m_nButtons, int(path("two/a/").count(u'/')));

        bar->m_strRightClickPath = path("two/a/");
        bar->OnButton(CXNavBar::ID_PATH_COPY_CLIP);
        QCOMPARE(QGuiApplication::clipboard()->text(), path("two/a/"));

        // A right click's popup opens below its button; a refresh that rebuilds the buttons while it
        // is open leaves "Copy Clip" to the folder of the button that was right-clicked.
        panelfixture::useVolumes({path("one"), path("two")});
        panel.GoToPath(path("two/a/b/"));
        QGuiApplication::clipboard()->clear();
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            seen = true;
            QCOMPARE(menu->pos(), bar->m_Buttons[1]->mapToGlobal(QPoint(0, bar->m_Buttons[1]->height())));
            panel.GoToPath(path("two/"));
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(bar->m_Buttons[1], Qt::RightButton, {}, QPoint(3, 3));
        QVERIFY(seen);
        QCOMPARE(bar->m_nButtons, 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), path("two/a/"));
    }

    // A desktop that changes its style while the program runs leaves the path buttons in the bar's
    // font, each as wide as its caption in that font and placed side by side.
    void pathBarKeepsItsFontAcrossStyleChanges()
    {
        CxxDialog panel;
        panel.resize(600, 400);
        panel.show();
        CXNavBar *bar = panel.m_pNavBar;
        bar->SetPath(QStringLiteral("/usr/share/doc/"));
        QCOMPARE(QFontInfo(bar->font()).family(), QStringLiteral("Liberation Mono"));
        const auto placedInTheBarsFont = [&] {
            QStringList faults;
            const QFont font = bar->font();
            const QFontMetrics fm(font);
            int x = 4;
            for (const CXButton *b : std::as_const(bar->m_Buttons)) {
                if (QFontInfo(b->font()).family() != QFontInfo(font).family() || b->font().pixelSize() != font.pixelSize())
                    faults << b->text() + QStringLiteral(" in ") + QFontInfo(b->font()).family();
                if (b->geometry() != QRect(x, 2, fm.horizontalAdvance(b->text()) + 3, 20))
                    faults << b->text() + QStringLiteral(" at %1 %2").arg(b->x()).arg(b->width());
                x = b->geometry().right() + 1;
            }
            return faults.join(u'\n');
        };
        QCOMPARE(placedInTheBarsFont(), QString());
        const QString original = QApplication::style()->name();
        for (const QString &style : {QStringLiteral("Windows"), original}) {
            QApplication::setStyle(style);
            QApplication::processEvents();
            QCOMPARE(QApplication::style()->name().toLower(), style.toLower());
            QCOMPARE(placedInTheBarsFont(), QString());
        }
        QCOMPARE(QFontInfo(bar->font()).family(), QStringLiteral("Liberation Mono"));
        // The bar's own font changes: the buttons take it and their widths in it.
        QFont larger = bar->font();
        larger.setPixelSize(larger.pixelSize() * 3 / 2);
        bar->setFont(larger);
        QCOMPARE(placedInTheBarsFont(), QString());
    }

    // A deep path costs the bar work in its length: targets are not copied for each button, and
    // buttons stop where command ids do.
    void pathBarBoundedOnADeepPath()
    {
        CxxDialog panel;
        CXNavBar *bar = panel.m_pNavBar;
        const QString deep = QStringLiteral("/") + QString(100000, u'/');
        bar->SetPath(deep);
        QCOMPARE(bar->m_nButtons, CXNavBar::kMaxButtons);
        QCOMPARE(bar->Target(CXNavBar::kMaxButtons - 1), deep.left(CXNavBar::kMaxButtons));
        QCOMPARE(bar->Target(CXNavBar::kMaxButtons), QString());
        QVERIFY(bar->m_Buttons.last()->toolTip().isEmpty()); // made only when shown
        QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), bar->m_Buttons[2]->mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(bar->m_Buttons[2], &tip);
        QCOMPARE(QToolTip::text(), QStringLiteral("///"));
    }

    // Free space comes off the user-interface thread: a volume that does not answer leaves the
    // panel free, and its figures show when they come, unless something else was shown meanwhile.
    void freeSpaceThatComesLate()
    {
        std::mutex mutex;
        std::condition_variable cv;
        bool released = false;
        const QString slow = path("two/");
        platform::FreeSpaceQuery::setHook([&](const QString &folder) {
            if (folder == slow || folder == path("one/")) {
                std::unique_lock lock(mutex);
                cv.wait(lock, [&] { return released; });
                if (folder == path("one/"))
                    return platform::FreeSpace{};
            }
            return platform::FreeSpace{2048, 1024, true};
        });
        const auto release = [&] {
            {
                std::lock_guard lock(mutex);
                released = true;
            }
            cv.notify_all();
        };
        CxxDialog panel;
        panel.resize(600, 400);
        panel.show();
        CXStatusBar *status = panel.m_pStatusBar;
        // The drive bar shows a volume that has not answered as usable until it says otherwise.
        QVERIFY(panel.m_pDriveBar->Button(0)->isEnabled());
        panel.SetRoot(slow);
        QCOMPARE(status->m_strInfo, QString());
        release();
        QTRY_COMPARE(status->m_strInfo, QStringLiteral("1KB Free, 2KB Total"));
        QTRY_VERIFY(!panel.m_pDriveBar->Button(0)->isEnabled());
        QCOMPARE(panel.m_pDriveBar->Button(0)->toolTip(), QStringLiteral("one\n"));

        {
            std::lock_guard lock(mutex);
            released = false;
        }
        panel.SetRoot(slow);
        status->SetInfoText(QStringLiteral("Selected 1 file(s), 5 Bytes"));
        release();
        QTest::qWait(100); // UNAVOIDABLE: the late answer is delivered through the event loop
        QCOMPARE(status->m_strInfo, QStringLiteral("Selected 1 file(s), 5 Bytes"));

        // A drag that begins while the figures are on their way shows its target; the figures come
        // back with the line's own text when it ends, whether they came during the drag or after it.
        for (const bool duringTheDrag : {true, false}) {
            {
                std::lock_guard lock(mutex);
                released = false;
            }
            panel.SetRoot(slow);
            QCOMPARE(status->m_strInfo, QString());
            status->SetDragMode(true);
            status->SetInfoText(QStringLiteral("Copy to: /x/"));
            if (duringTheDrag) {
                release();
                QTest::qWait(100); // UNAVOIDABLE: the late answer is delivered through the event loop
                QCOMPARE(status->m_strInfo, QStringLiteral("Copy to: /x/"));
            }
            status->SetDragMode(false);
            if (!duringTheDrag)
                release();
            QTRY_COMPARE(status->m_strInfo, QStringLiteral("1KB Free, 2KB Total"));
        }
        platform::FreeSpaceQuery::setHook({});
    }

    void statusBarDragModeRestores()
    {
        CXStatusBar bar;
        bar.resize(600, 25);
        bar.InitPanes();
        QCOMPARE(bar.PaneWidth(0), 0);
        QCOMPARE(bar.PaneWidth(1), 300);
        QCOMPARE(bar.PaneWidth(2), 5000);
        bar.SetInfoText(QStringLiteral("before"));
        bar.SetDragMode(true);
        QCOMPARE(bar.PaneWidth(1), 5300);
        QVERIFY(bar.PaneRect(2).isEmpty());
        bar.SetInfoText(QStringLiteral("Copy to: /x/"));
        bar.SetDragMode(false);
        QCOMPARE(bar.PaneWidth(1), 300);
        QCOMPARE(bar.PaneWidth(2), 5000);
        QCOMPARE(bar.m_strInfo, QStringLiteral("before"));
        QVERIFY(bar.accessibleName().contains(QStringLiteral("before")));
    }

    void propertySheetOfAFile()
    {
        // 2560 / 1024 is 2.5, shown with two decimals, followed by the exact count with a
        // thousands separator.
        QVERIFY(fixture::writeFile(path("one/f.txt"), QByteArray(2560, 'x')));
        // Octal 0640 reads as rw- for the owner, r-- for the group and --- for others.
        fixture::setMode(path("one/f.txt"), 0640);
        CPropertySheet sheet(path("one/f.txt"));
        QCOMPARE(sheet.Value(QStringLiteral("Name")), QStringLiteral("f.txt"));
        QCOMPARE(sheet.Value(QStringLiteral("Folder")), path("one/"));
        QCOMPARE(sheet.Value(QStringLiteral("Size")), QStringLiteral("2.50KB (2,560 bytes)"));
        QCOMPARE(sheet.Value(QStringLiteral("Permissions")), QStringLiteral("rw-r----- (0640)"));
        // The owner depends on who runs the test, so it is checked just for being present.
        QVERIFY(!sheet.Value(QStringLiteral("Owner")).isEmpty());
        QCOMPARE(sheet.Value(QStringLiteral("Free")), QString()); // not a volume root
        CPropertySheet missing(path("one/none"));
        QCOMPARE(missing.Value(QStringLiteral("Error")), QStringLiteral("No such file or directory"));
    }
};

QTEST_MAIN(tst_CXBars)
#include "tst_cxbars.moc"
