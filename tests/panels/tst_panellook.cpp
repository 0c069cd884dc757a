// How the panels draw: the rows and items painted over for a selection or a drop, the pictures on
// dense screens, and two panels side by side, saved as a picture to look at and measured.
#include "panelfixture.h"

#include "panels/cxbutton.h"
#include "panels/cxdrivebar.h"
#include "panels/cximagelist.h"
#include "panels/cxlistmodel.h"
#include "panels/cxnavbar.h"
#include "panels/cxsplitter.h"
#include "panels/cxstatusbar.h"
#include "panels/panelcolors.h"

#include "core/framefonts.h"
#include "core/settings.h"

#include <QApplication>
#include <cmath>
#include <QDir>
#include <QFontInfo>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QWindow>

namespace {

// The mean difference of two 16 x 16 pictures, over colour and coverage.
double difference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.alpha() - q.alpha()) + std::abs(p.red() * p.alphaF() - q.red() * q.alphaF()) +
                   std::abs(p.green() * p.alphaF() - q.green() * q.alphaF()) + std::abs(p.blue() * p.alphaF() - q.blue() * q.alphaF());
        }
    return sum / 256;
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
}

// A widget's picture read in the widget's own pixels. On a dense screen each of them is several of
// the picture's: the one read is the middle one, so a line one widget pixel wide is found whole.
struct Shot
{
    QImage image;
    qreal ratio = 1;
    explicit Shot(const QPixmap &grabbed)
        : image(grabbed.toImage())
        , ratio(grabbed.devicePixelRatio())
    {
    }
    QColor at(int x, int y) const { return image.pixelColor(int((x + 0.5) * ratio), int((y + 0.5) * ratio)); }
    // Where the panel's picture drawn with its top left at a widget point differs from the picture
    // the panel draws for this screen's density, over every pixel the picture covers fully; empty
    // when nowhere.
    QString pictureDiffers(int image, QPoint topLeft) const
    {
        const QImage picture = CXImageList::Get(image, ratio).toImage();
        const QPoint origin = (QPointF(topLeft) * ratio).toPoint();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y).alpha() == 255 && this->image.pixelColor(origin + QPoint(x, y)) != picture.pixelColor(x, y))
                    return QStringLiteral("picture pixel (%1, %2) is %3, drawn as %4")
                        .arg(x)
                        .arg(y)
                        .arg(picture.pixelColor(x, y).name(), this->image.pixelColor(origin + QPoint(x, y)).name());
        return QString();
    }
};

// One text as it is on the screen: a picture of the widget that drew it and the rectangle it lies in.
struct ShownText
{
    QString what;
    QImage shot;
    QRect rect;
};

// The contrast of the text in a rectangle of a picture. The fonts are drawn without smoothing, so
// every pixel of a glyph has its pen's colour, and what a glyph's pixels touch is what it is drawn on
// (a flat face or a gradient). The text is the colour, of those with enough pixels to be one, that
// stands out most from everything it touches; its contrast is the least of those. An empty string
// when that reaches least, else what was found.
QString unreadable(const ShownText &t, double least)
{
    // The rectangle is in the widget's pixels; a dense screen's picture has more of its own.
    const qreal ratio = t.shot.devicePixelRatio();
    const QRect r = QRect((QPointF(t.rect.topLeft()) * ratio).toPoint(), (QSizeF(t.rect.size()) * ratio).toSize()).intersected(t.shot.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[t.shot.pixel(x, y)];
    double best = 1.0;
    QRgb text = 0, face = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // A handful of pixels is no text: a frame's corner or a line's end.
        if (it.value() < 12)
            continue;
        double worst = 22.0; // above any contrast: nothing touched yet
        QRgb worstFace = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                if (t.shot.pixel(x, y) != it.key())
                    continue;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n(x + d.x(), y + d.y());
                    if (!r.contains(n) || t.shot.pixel(n) == it.key())
                        continue;
                    const double c = ContrastRatio(QColor(it.key()), QColor(t.shot.pixel(n)));
                    if (c < worst) {
                        worst = c;
                        worstFace = t.shot.pixel(n);
                    }
                }
            }
        if (worst <= 21.0 && worst > best) {
            best = worst;
            text = it.key();
            face = worstFace;
        }
    }
    if (best < least)
        return QStringLiteral("%1: %2 on %3, %4 to 1").arg(t.what, QColor(text).name(), QColor(face).name()).arg(best, 0, 'f', 2);
    return QString();
}
// A dark palette whose highlighted text is not white, and whose texts of a window that is not the
// active one, and of a disabled control, are dimmed below what reads on the face, as some dark
// desktops do.
QPalette testDarkPalette()
{
    QPalette dark(QColor(0x30, 0x30, 0x30), QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Highlight, QColor(0xe0, 0xa0, 0x20));
    dark.setColor(QPalette::HighlightedText, QColor(0x10, 0x10, 0x40));
    for (const QPalette::ColorGroup group : {QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            dark.setColor(group, role, QColor(0x91, 0x91, 0x90));
        dark.setColor(group, QPalette::Button, QColor(0x35, 0x35, 0x35));
    }
    return dark;
}
} // namespace

class tst_PanelLook : public QObject
{
    Q_OBJECT
private:
    fixture::TempTree m_Tree;
    QWidget *m_pFrame = nullptr;
    CxxDialog *m_pPanel = nullptr;

private slots:
    void initTestCase()
    {
        // The look is pinned by the test, not the program: the style by the environment, and a dark
        // palette whose highlighted text is not white; a style with a dark palette of its own
        // (Adwaita-Dark) is measured with that one, as its users see the panel.
        const QPalette stylePalette = QApplication::style()->standardPalette();
        if (stylePalette.color(QPalette::Active, QPalette::Window).lightness() < 128)
            QApplication::setPalette(stylePalette);
        else
            QApplication::setPalette(testDarkPalette());
        // The frame fonts in the face the program starts with, drawn as a face the project installs,
        // not whatever fontconfig finds first for no name; without smoothing, so that every pixel of
        // a glyph has its text's colour.
        g_SettingsFontFace = QStringLiteral("Lucida Console");
        QCOMPARE(QFontInfo(MakePointFont(90)).family(), QStringLiteral("Liberation Mono"));
        QFont fonts[5];
        const int tenths[5] = {80, 90, 90, 90, 100};
        for (int i = 0; i < 5; ++i) {
            fonts[i] = MakePointFont(tenths[i]);
            fonts[i].setStyleStrategy(QFont::NoAntialias);
        }
        SetFrameFonts(fonts);
        QVERIFY(fixture::makeDir(m_Tree.path("vol1")));
        for (const char *d : {"vol1/Alpha", "vol1/beta", "vol1/Gamma", "vol1/beta/inner"})
            QVERIFY(fixture::makeDir(m_Tree.path(QString::fromLatin1(d))));
        for (const char *f : {"vol1/readme.txt", "vol1/SETUP.EXE", "vol1/Photo.JPG"})
            QVERIFY(fixture::writeFile(m_Tree.path(QString::fromLatin1(f)), QByteArray(2560, 'x')));
        QVERIFY(fixture::writeFile(m_Tree.path("vol1/a name far too long for the name column of a narrow list.txt"), "x"));
        panelfixture::useVolumes({m_Tree.path("vol1")});
        m_pFrame = new QWidget;
        m_pFrame->resize(700, 400);
        m_pPanel = new CxxDialog(m_pFrame);
        m_pPanel->setGeometry(0, 0, 700, 400);
        g_LeftPanel = m_pPanel;
        m_pFrame->show();
        m_pPanel->SetRoot(m_Tree.path("vol1/"));
        QTRY_COMPARE(m_pPanel->m_pListView->RowCount(), 8);
    }
    void cleanupTestCase()
    {
        g_LeftPanel = nullptr;
        delete m_pFrame;
    }

    // The list's rows are 2 pixels lower than a plain table view of the same font makes a row of a
    // small picture beside a line of text, and still hold both whole.
    void rowsAreTwoPixelsLowerThanTheViewMakesThem()
    {
        CXListView *list = m_pPanel->m_pListView;
        QStandardItemModel model;
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        model.appendRow(new QStandardItem(QIcon(picture), QStringLiteral("readme.txt")));
        QTableView plain;
        plain.setFont(list->font());
        plain.setShowGrid(false); // a grid line would add a pixel below the row
        plain.setModel(&model);
        plain.resizeRowsToContents();
        const int plainRow = plain.rowHeight(0);
        for (int r = 0; r < list->RowCount(); ++r)
            QCOMPARE(list->rowHeight(r), plainRow - 2);
        QVERIFY(list->rowHeight(1) >= std::max(CXImageList::kSize, QFontMetrics(list->font()).height()));
    }

    void markedRowsArePaintedOverWhole()
    {
        CXListView *list = m_pPanel->m_pListView;
        // A narrow name column, and a long name selected in it while the list has the focus.
        list->horizontalHeader()->resizeSection(CXListModel::COL_NAME, 120);
        int longRow = -1, dropRow = -1;
        for (int r = 1; r < list->RowCount(); ++r) {
            if (list->RowText(r).startsWith(u"a name"))
                longRow = r;
            if (list->RowText(r) == u"readme.txt")
                dropRow = r;
        }
        QVERIFY(longRow > 1 && dropRow > 0 && std::abs(dropRow - longRow) > 1);
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        list->selectRow(longRow);
        list->SetRowDropHilited(dropRow, true);
        QApplication::processEvents();
        const Shot shot(list->viewport()->grab());
        const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
        const QColor highlighted = ReadableTextColor(highlight, list->palette().color(QPalette::Active, QPalette::HighlightedText));

        const QRect row = list->visualRect(list->model()->index(longRow, 0));
        const int right = list->visualRect(list->model()->index(longRow, CXListModel::COL_COUNT - 1)).right() + 1;
        // The frame starts 3 pixels in and one pixel above the row, and ends at its right and bottom;
        // left of it the row stays as the view drew it.
        QCOMPARE(shot.at(row.left() + 3, row.center().y()), highlight);
        QCOMPARE(shot.at(row.left() + 10, row.top() - 1), highlight);
        QCOMPARE(shot.at(right - 1, row.center().y()), highlight);
        QCOMPARE(shot.at(row.left() + 10, row.bottom()), highlight);
        // The name runs on past its column in the text colour of the highlight, not cut short with dots.
        int textPixels = 0;
        for (int x = 125; x < 220; ++x)
            for (int y = row.top() + 1; y < row.bottom(); ++y)
                textPixels += shot.at(x, y) != highlight;
        QVERIFY2(textPixels > 20, "the selected name stops at its column");
        bool textColour = false;
        for (int x = row.left() + 22; x < 220 && !textColour; ++x)
            for (int y = row.top() + 1; y < row.bottom() && !textColour; ++y)
                textColour = near(shot.at(x, y), highlighted);
        QVERIFY(textColour);
        // The list's icon 1 pixel inside the frame, at the row's top.
        const QString icon = shot.pictureDiffers(CXImageList::IMG_FILE, QPoint(row.left() + 4, row.top()));
        QVERIFY2(icon.isEmpty(), qPrintable(icon));

        // A drop target: the blue frame around the list's own colours.
        const QRect drop = list->visualRect(list->model()->index(dropRow, 0));
        QCOMPARE(shot.at(drop.left() + 2, drop.center().y()), PanelBackColor());
        QCOMPARE(shot.at(drop.left() + 3, drop.center().y()), PanelFrameColor());
        QCOMPARE(shot.at(drop.left() + 10, drop.top() - 1), PanelFrameColor());
        QCOMPARE(shot.at(drop.left() + 60, drop.top()), PanelBackColor());
        list->SetRowDropHilited(dropRow, false);
        list->clearSelection();
    }

    void treeItemIsFramedWithItsIconAtTheTop()
    {
        CXTreeView *tree = m_pPanel->m_pTreeView;
        m_pPanel->FocusTree();
        QTRY_VERIFY(tree->hasFocus());
        QTreeWidgetItem *caret = tree->CaretItem();
        QVERIFY(caret);
        QApplication::processEvents();
        const Shot shot(tree->viewport()->grab());
        const QRect item = tree->visualItemRect(caret);
        const QColor highlight = tree->palette().color(QPalette::Active, QPalette::Highlight);
        // The item's text starts 20 pixels in; the frame 20 pixels before it, the fill one inside.
        const int textLeft = item.left() + 20;
        QCOMPARE(shot.at(textLeft - 20, item.center().y()), PanelFrameColor());
        QCOMPARE(shot.at(textLeft + 4, item.top()), PanelFrameColor());
        QCOMPARE(shot.at(textLeft + 4, item.top() + 1), highlight);
        const QString icon = shot.pictureDiffers(CXImageList::IMG_DRIVE, QPoint(textLeft - 19, item.top()));
        QVERIFY2(icon.isEmpty(), qPrintable(icon));
    }

    void picturesForDenseScreens()
    {
        // Each picture at twice the density is the same picture: nearer to its own 16-pixel form
        // than to any other.
        QList<QImage> small, dense;
        for (int i = 0; i < CXImageList::IMG_COUNT; ++i) {
            const QPixmap &p = CXImageList::Get(i, 2.0);
            QCOMPARE(p.size(), QSize(32, 32));
            QCOMPARE(p.deviceIndependentSize(), QSizeF(16, 16));
            small << CXImageList::Get(i).toImage().convertToFormat(QImage::Format_ARGB32);
            dense << p.toImage().scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
        }
        for (int i = 0; i < CXImageList::IMG_COUNT; ++i)
            for (int j = 0; j < CXImageList::IMG_COUNT; ++j)
                if (j != i)
                    QVERIFY2(difference(dense[i], small[i]) < difference(dense[i], small[j]),
                             qPrintable(QStringLiteral("picture %1 looks more like %2").arg(i).arg(j)));
        QCOMPARE(CXImageList::Get(1, 1.5).size(), QSize(24, 24));
        QVERIFY(CXImageList::Get(14, 2.0).isNull());
    }

    // Every text the panel paints itself, as it lands on the screen, stands out from what it is
    // painted on by at least 4.5 to 1 (the red of a path button under the mouse, a passing state,
    // by 3 to 1), in a dark palette, a light one and a mid grey one, while the panel's window is
    // active and while another one is. The desktop's palette changes after the panel was made, as
    // a desktop's switch to or from dark mode does.
    void everyTextThePanelPaintsReads_data()
    {
        // The window's face (none: the test's dark palette, or the style's own, with the light
        // desktop's before it), and the selection's colours: ones that read, and the pairs of desktops whose white text does not read on
        // their highlight (Qt's own default palette, a KDE dark scheme's).
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("highlight");
        QTest::addColumn<QColor>("highlightedText");
        const QColor blue(0x1a, 0x5f, 0xb4), white(Qt::white);
        QTest::newRow("dark") << QColor() << blue << white;
        QTest::newRow("light") << QColor(0xef, 0xef, 0xef) << blue << white;
        QTest::newRow("mid grey") << QColor(0x9a, 0x9a, 0x9a) << blue << white;
        QTest::newRow("light, Qt's selection") << QColor(0xef, 0xef, 0xef) << QColor(0x30, 0x8c, 0xc6) << white;
        QTest::newRow("dark, light blue selection") << QColor(0x31, 0x36, 0x3b) << QColor(0x3d, 0xae, 0xe9) << QColor(0xfc, 0xfc, 0xfc);
    }
    void everyTextThePanelPaintsReads()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, highlight);
        QFETCH(QColor, highlightedText);
        const QPalette dark = QApplication::palette();
        // A desktop with the row's selection colours, and whose buttons are another shade in a
        // window that is not the active one.
        const auto desktopOf = [&](const QColor &face) {
            QPalette desktop(face, face);
            desktop.setColor(QPalette::Highlight, highlight);
            desktop.setColor(QPalette::HighlightedText, highlightedText);
            desktop.setColor(QPalette::Inactive, QPalette::Button, face.darker(110));
            return desktop;
        };
        const QPalette desktop = window.isValid() ? desktopOf(window) : dark;
        QApplication::setPalette(window.isValid() ? dark : desktopOf(QColor(0xef, 0xef, 0xef)));
        QWidget frame;
        frame.resize(700, 400);
        auto *panel = new CxxDialog(&frame);
        panel->setGeometry(0, 0, 700, 400);
        g_LeftPanel = panel;
        frame.show();
        panel->SetRoot(m_Tree.path("vol1/"));
        CXListView *list = panel->m_pListView;
        CXTreeView *tree = panel->m_pTreeView;
        QTRY_COMPARE(list->RowCount(), 8);
        QApplication::setPalette(desktop);
        QApplication::processEvents();
        QList<ShownText> texts;

        CXStatusBar *status = panel->m_pStatusBar;
        status->SetInfoText(QStringLiteral("1.00GB Free, 2.00GB Total"));
        status->SetTotalText(QStringLiteral("Total 3 file(s) 7.50KB"));
        // A drive button's caption, its picture taken away (pictures are no text).
        CXButton *drive = panel->m_pDriveBar->Button(0);
        drive->setIcon(QIcon());
        CXButton *path = panel->m_pNavBar->m_Buttons.value(0);
        QVERIFY(path);
        // The mouse over none of the buttons, until it is put over a path button.
        QTest::mouseMove(frame.windowHandle(), status->mapTo(&frame, QPoint(status->width() - 2, status->height() - 2)));
        QTRY_VERIFY(!drive->underMouse());
        QStringList faults;
        // The faces the bars' texts are drawn on, as painted: the status line's beside its panes,
        // the drive bar's beyond its buttons, the path bar's beyond its buttons and on a button
        // under the mouse, inside its border. They do not change with the window's activation.
        QList<QColor> activeFaces;
        const auto bars = [&](const QString &state) {
            const QImage line = status->grab().toImage();
            const QImage driveBar = panel->m_pDriveBar->grab().toImage();
            const QImage pathBar = panel->m_pNavBar->grab().toImage();
            texts << ShownText{QStringLiteral("status line, free space") + state, line, status->PaneRect(1).adjusted(2, 2, -2, -2)}
                  << ShownText{QStringLiteral("status line, folder total") + state, line, status->PaneRect(2).adjusted(2, 2, -2, -2)}
                  << ShownText{QStringLiteral("drive button") + state, driveBar, drive->geometry().adjusted(2, 2, -2, -2)}
                  << ShownText{QStringLiteral("path button") + state, pathBar, path->geometry()};
            // Through the window, as a user's mouse comes: other windows lie over the same place.
            QTest::mouseMove(frame.windowHandle(), path->mapTo(&frame, path->rect().center()));
            QTRY_VERIFY(path->underMouse());
            const Shot hovered(panel->m_pNavBar->grab());
            QTest::mouseMove(frame.windowHandle(), panel->m_pNavBar->mapTo(&frame, QPoint(panel->m_pNavBar->width() - 2, 2)));
            QTRY_VERIFY(!path->underMouse());
            // The red of a passing state reads as large text does.
            const QRect inside = path->geometry().adjusted(1, 1, -1, -1);
            const QString hoverFault = unreadable(ShownText{QStringLiteral("path button under the mouse") + state, hovered.image, inside}, 3.0);
            if (!hoverFault.isEmpty())
                faults << hoverFault;
            bool red = false;
            for (int y = inside.top(); y <= inside.bottom() && !red; ++y)
                for (int x = inside.left(); x <= inside.right() && !red; ++x)
                    red = hovered.at(x, y) == PathHoverTextColor();
            if (!red)
                faults << QStringLiteral("path button under the mouse%1: no red text").arg(state);
            const QList<QColor> faces = {Shot(status->grab()).at(0, status->height() / 2),
                                         Shot(panel->m_pDriveBar->grab()).at(panel->m_pDriveBar->width() - 1, panel->m_pDriveBar->height() / 2),
                                         hovered.at(panel->m_pNavBar->width() - 1, panel->m_pNavBar->height() / 2), hovered.at(inside.left(), inside.top())};
            const QStringList names = {QStringLiteral("status line"), QStringLiteral("drive bar"), QStringLiteral("path bar"),
                                       QStringLiteral("path button under the mouse")};
            if (faces[3] != faces[2])
                faults << QStringLiteral("path button under the mouse%1: %2 on a bar of %3").arg(state, faces[3].name(), faces[2].name());
            if (activeFaces.isEmpty())
                activeFaces = faces;
            for (qsizetype i = 0; i < faces.size(); ++i)
                if (faces[i] != activeFaces[i])
                    faults << QStringLiteral("%1%2: %3, %4 while the window was active").arg(names[i], state, faces[i].name(), activeFaces[i].name());
        };
        bars(QString());

        int plainRow = -1, selectedRow = -1, dropRow = -1;
        for (int r = 1; r < list->RowCount(); ++r) {
            if (list->RowText(r) == u"readme.txt")
                plainRow = r;
            if (list->RowText(r) == u"SETUP.EXE")
                selectedRow = r;
            if (list->RowText(r) == u"Photo.JPG")
                dropRow = r;
        }
        QVERIFY(plainRow > 0 && selectedRow > 0 && dropRow > 0);
        // The name's room: right of the picture, inside the frame of a marked row.
        const auto nameRect = [list](int row) { return list->visualRect(list->model()->index(row, 0)).adjusted(24, 1, -2, -2); };
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        list->selectRow(selectedRow);
        list->SetRowDropHilited(dropRow, true);
        QApplication::processEvents();
        QImage rows = list->viewport()->grab().toImage();
        texts << ShownText{QStringLiteral("list row"), rows, nameRect(plainRow)}
              << ShownText{QStringLiteral("list row selected, list focused"), rows, nameRect(selectedRow)}
              << ShownText{QStringLiteral("list row as drop target"), rows, nameRect(dropRow)};

        QTreeWidgetItem *root = tree->topLevelItem(0);
        QVERIFY(root && root->childCount() == 3);
        const auto itemRect = [tree](QTreeWidgetItem *item) {
            const QRect r = tree->visualItemRect(item);
            const int width = tree->fontMetrics().horizontalAdvance(item->text(0));
            return QRect(QPoint(r.left() + 22, r.top() + 1), QPoint(r.left() + 22 + width, r.bottom() - 1));
        };
        tree->SetDropHilite(root->child(2));
        QApplication::processEvents();
        QImage items = tree->viewport()->grab().toImage();
        texts << ShownText{QStringLiteral("tree item"), items, itemRect(root->child(0))}
              << ShownText{QStringLiteral("tree's current item, list focused"), items, itemRect(root)}
              << ShownText{QStringLiteral("tree item as drop target"), items, itemRect(root->child(2))};
        tree->SetDropHilite(nullptr);
        tree->setFocus();
        QTRY_VERIFY(tree->hasFocus());
        QApplication::processEvents();
        texts << ShownText{QStringLiteral("list row selected, tree focused"), list->viewport()->grab().toImage(), nameRect(selectedRow)}
              << ShownText{QStringLiteral("tree's current item, tree focused"), tree->viewport()->grab().toImage(), itemRect(root)};

        // Another window in front, as a modal dialog stands in front of the main window.
        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        QVERIFY(!frame.isActiveWindow());
        bars(QStringLiteral(", window inactive"));
        texts << ShownText{QStringLiteral("list row, window inactive"), list->viewport()->grab().toImage(), nameRect(plainRow)}
              << ShownText{QStringLiteral("tree item, window inactive"), tree->viewport()->grab().toImage(), itemRect(root->child(0))};

        for (const ShownText &t : texts)
            if (const QString fault = unreadable(t, 4.5); !fault.isEmpty())
                faults << fault;
        // The bars' faces are the desktop's as it is now: the drive bar's its button colour, and
        // the path bar's too where its texts read on it.
        const QImage driveBar = panel->m_pDriveBar->grab().toImage();
        const QImage pathBar = panel->m_pNavBar->grab().toImage();
        const QColor driveFace = driveBar.pixelColor(driveBar.width() - 1, driveBar.height() / 2);
        const QColor pathBarFace = pathBar.pixelColor(pathBar.width() - 1, pathBar.height() / 2);
        const QColor button = desktop.color(QPalette::Active, QPalette::Button);
        if (driveFace != button)
            faults << QStringLiteral("drive bar: %1 on a desktop whose buttons are %2").arg(driveFace.name(), button.name());
        if (window == QColor(0xef, 0xef, 0xef) && pathBarFace != button)
            faults << QStringLiteral("path bar: %1 on a desktop whose buttons are %2").arg(pathBarFace.name(), button.name());
        g_LeftPanel = m_pPanel;
        QApplication::setPalette(dark);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A drive button under the mouse is framed by the style; its caption keeps clear of the frame
    // by at least a pixel of the face inside it, also a caption that makes its button wider than 40.
    void driveCaptionsKeepClearOfTheHoverFrame()
    {
        QVERIFY(fixture::makeDir(m_Tree.path("c")));
        QVERIFY(fixture::makeDir(m_Tree.path("STICK")));
        panelfixture::useVolumes({m_Tree.path("c"), m_Tree.path("vol1"), m_Tree.path("STICK")});
        QWidget frame;
        frame.resize(500, 300);
        auto *panel = new CxxDialog(&frame);
        panel->setGeometry(0, 0, 500, 300);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CXDriveBar *bar = panel->m_pDriveBar;
        QCOMPARE(bar->ButtonCount(), 3);
        // A caption and a picture of colours found nowhere else.
        const QColor ink(0, 255, 0);
        QPixmap picture(16, 16);
        picture.fill(QColor(255, 0, 255));
        QStringList faults;
        for (int i = 0; i < bar->ButtonCount(); ++i) {
            CXButton *button = bar->Button(i);
            QPalette p = button->palette();
            p.setColor(QPalette::ButtonText, ink);
            button->setPalette(p);
            button->setIcon(QIcon(picture));
            // Through the window, as a user's mouse comes; some styles fade the frame in.
            QTest::mouseMove(frame.windowHandle(), button->mapTo(&frame, button->rect().center()));
            QTRY_VERIFY(button->underMouse());
            QImage last;
            const auto steady = [&] {
                const QImage now = button->grab().toImage();
                const bool same = now == last;
                last = now;
                return same;
            };
            QTRY_VERIFY(steady());
            const qreal ratio = last.devicePixelRatio();
            // The frame is what lies, in a row above the caption, between the right edge and the
            // first three pixels alike: the face inside it.
            const int row = int(6 * ratio);
            int face = last.width() - 1;
            while (face >= 2 && !(last.pixel(face, row) == last.pixel(face - 1, row) && last.pixel(face, row) == last.pixel(face - 2, row)))
                --face;
            int inkRight = -1;
            for (int y = 0; y < last.height(); ++y)
                for (int x = 0; x < last.width(); ++x)
                    if (last.pixelColor(x, y) == ink)
                        inkRight = std::max(inkRight, x);
            if (face == last.width() - 1)
                faults << QStringLiteral("%1: no frame under the mouse").arg(button->text());
            else if (inkRight < 0 || inkRight > face - ratio)
                faults << QStringLiteral("%1: caption to pixel %2, the frame from pixel %3 of %4")
                              .arg(button->text())
                              .arg(inkRight)
                              .arg(face + 1)
                              .arg(last.width());
            if (button->text().size() == 1 && button->width() != 40)
                faults << QStringLiteral("%1: %2 pixels wide").arg(button->text()).arg(button->width());
        }
        panelfixture::useVolumes({m_Tree.path("vol1")});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Two panels side by side in one window, as the main window shows them: the left one's tree
    // focused, the right one's list, a row selected in each.
    void twoPanels()
    {
        QVERIFY(fixture::makeDir(m_Tree.path("vol2")));
        QVERIFY(fixture::makeDir(m_Tree.path("vol2/Pictures")));
        QVERIFY(fixture::writeFile(m_Tree.path("vol2/notes.md"), QByteArray(2560, 'x')));
        panelfixture::useVolumes({m_Tree.path("vol1"), m_Tree.path("vol2")});
        QWidget frame;
        frame.resize(1100, 500);
        auto *left = new CxxDialog(&frame);
        auto *right = new CxxDialog(&frame);
        g_LeftPanel = left;
        g_RightPanel = right;
        left->setGeometry(0, 0, 548, 500);
        right->setGeometry(552, 0, 548, 500);
        frame.show();
        left->SetRoot(m_Tree.path("vol1/"));
        right->SetRoot(m_Tree.path("vol2/"));
        left->GoToPath(m_Tree.path("vol1/beta/"));
        left->FocusTree();
        QTRY_COMPARE(left->m_pListView->Folder(), m_Tree.path("vol1/beta/"));
        QTRY_COMPARE(right->m_pListView->Folder(), m_Tree.path("vol2/"));
        left->GoToPath(m_Tree.path("vol1/"));
        QTRY_COMPARE(left->m_pListView->RowCount(), 8);
        left->m_pListView->selectRow(4);
        right->m_pListView->setFocus();
        QTRY_VERIFY(right->m_pListView->hasFocus());
        right->m_pListView->selectRow(2);
        QTest::qWait(50); // UNAVOIDABLE: the views lay out on their own timers
        const QPixmap grabbed = frame.grab();
        const QString out = QDir::currentPath() + QStringLiteral("/panels-look.png");
        QVERIFY(grabbed.save(out));
        qInfo("saved %s", qPrintable(out));
        g_LeftPanel = m_pPanel;
        g_RightPanel = nullptr;

        // What the picture shows: the panels side by side, each with its bars above its splitter
        // and its status line below, no part over another, and every text of theirs that reads.
        QVERIFY(!left->geometry().intersects(right->geometry()));
        const QImage shot = grabbed.toImage();
        QStringList faults;
        for (CxxDialog *panel : {left, right}) {
            const QString side = panel == left ? QStringLiteral("left ") : QStringLiteral("right ");
            const auto inFrame = [&](const QWidget *w, const QRect &r) { return QRect(w->mapTo(&frame, r.topLeft()), r.size()); };
            const QRect drive = inFrame(panel->m_pDriveBar, panel->m_pDriveBar->rect());
            const QRect nav = inFrame(panel->m_pNavBar, panel->m_pNavBar->rect());
            const QRect split = inFrame(panel->m_pSplitter, panel->m_pSplitter->rect());
            const QRect status = inFrame(panel->m_pStatusBar, panel->m_pStatusBar->rect());
            if (!(drive.bottom() < nav.top() && nav.bottom() < split.top() && split.bottom() < status.top()))
                faults << side + QStringLiteral("panel: drive bar %1-%2, path bar %3-%4, splitter %5-%6, status line from %7")
                                     .arg(drive.top()).arg(drive.bottom()).arg(nav.top()).arg(nav.bottom())
                                     .arg(split.top()).arg(split.bottom()).arg(status.top());
            if (!panel->geometry().contains(status) || !panel->geometry().contains(split))
                faults << side + QStringLiteral("panel: a part outside it");
            CXListView *list = panel->m_pListView;
            const int row = panel == left ? 4 : 2;
            const QRect name = list->visualRect(list->model()->index(row, 0)).adjusted(24, 1, -2, -2);
            QTreeWidgetItem *current = panel->m_pTreeView->CaretItem();
            QVERIFY(current);
            const QRect item = panel->m_pTreeView->visualItemRect(current);
            const int width = panel->m_pTreeView->fontMetrics().horizontalAdvance(current->text(0));
            const QRect itemText(QPoint(item.left() + 22, item.top() + 1), QPoint(std::min(item.left() + 22 + width, item.right()), item.bottom() - 1));
            const QList<ShownText> texts = {
                {side + QStringLiteral("list's selected row"), shot, inFrame(list->viewport(), name)},
                {side + QStringLiteral("tree's current item"), shot, inFrame(panel->m_pTreeView->viewport(), itemText)},
                {side + QStringLiteral("status line"), shot, inFrame(panel->m_pStatusBar, panel->m_pStatusBar->PaneRect(1).adjusted(2, 2, -2, -2))},
                {side + QStringLiteral("path button"), shot, inFrame(panel->m_pNavBar, panel->m_pNavBar->m_Buttons.value(0)->geometry())}};
            for (const ShownText &t : texts)
                if (const QString fault = unreadable(t, 4.5); !fault.isEmpty())
                    faults << fault;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(tst_PanelLook)
#include "tst_panellook.moc"
