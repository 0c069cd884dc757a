/*
 * Runs a real main frame through start, use and close, and compares what is on screen with what
 * the profile holds. A test first writes the settings and profile values it needs, then calls
 * newFrame(), then showFrame(): the constructor makes fonts and panels at the default size, and
 * the saved placement is applied only at the first show. Closing writes the profile again, so
 * several tests make a second frame to see it restored. Settings, layout and panel pointers are
 * globals, which init(), newFrame() and cleanup() keep from leaking between frames.
 */
#include "app/cmainframe.h"

#include "core/framefonts.h"
#include "core/settings.h"
#include "app/framelayout.h"
#include "panels/cpanelkeys.h"
#include "panels/cxbutton.h"
#include "panels/cxdrivebar.h"
#include "panels/cxlistview.h"
#include "panels/cxstatusbar.h"
#include "panels/cxtreeview.h"
#include "panels/cxxdialog.h"
#include "platform/launcher.h"
#include "platform/registry.h"

#include "common/testutil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using platform::WindowPlacement;

namespace {

// A failed QVERIFY returns from this helper only: the test is marked as failed, but its caller
// goes on.
void savePlacement(const WindowPlacement &wp)
{
    QVERIFY(platform::WriteProfileBinary(QStringLiteral("Dovrane"), QStringLiteral("WP"), wp.encode()));
}

// Nothing here tells a missing value from a stored one, so a caller has to compare fields that a
// fresh WindowPlacement would not match.
WindowPlacement savedPlacement()
{
    WindowPlacement wp;
    wp.decode(platform::GetProfileBinary(QStringLiteral("Dovrane"), QStringLiteral("WP")));
    return wp;
}

// The central widget's own rectangle starts at (0, 0) and leaves out the menu bar. The panels are
// its children, so their geometry can be compared with it directly.
QRect clientRect(CMainFrame *frame)
{
    return frame->centralWidget()->rect();
}

} // namespace

class tst_CMainFrame : public QObject
{
    Q_OBJECT
private:
    // Holds the profile, the desktop entries, the fake programs and the volumes of these tests, so
    // nothing of the user's own is read or overwritten. It must live as long as the test object,
    // since the environment points into it.
    QTemporaryDir m_dir;
    // Turns null by itself when the frame is deleted on close. The tests wait for that, and
    // cleanup() can delete it whether or not the frame is already gone.
    QPointer<CMainFrame> m_frame;

    // A frame as the program makes it on a fresh start: not shown yet.
    CMainFrame *newFrame()
    {
        // Both globals outlive a frame. Without this reset a second frame in the same test would
        // not count as a first show, and it could show the layout left by the frame before it
        // instead of the one read from the profile.
        g_FirstShow = true;
        g_Layout = 0;
        m_frame = new CMainFrame;
        return m_frame;
    }
    void showFrame()
    {
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    }
    void checkTick(int id)
    {
        // Exactly one of the three commands may be ticked: for ID_WINDOW_SINGLE_PANEL the loop
        // expects false, true, false. A tick left behind on the old layout fails as surely as a
        // missing one.
        for (int cmd : {ID_WINDOW_TILE_VERTICALLY, ID_WINDOW_SINGLE_PANEL, ID_WINDOW_TILE_HORIZONTALLY})
            QCOMPARE(m_frame->commandAction(cmd)->isChecked(), cmd == id);
    }
    void checkLayoutGeometry(int layout)
    {
        // The expected rectangles are worked out from the client size the window really has, not
        // from the size asked for, so the check also holds where the platform adjusts the window.
        const QRect client = clientRect(m_frame);
        const FrameLayoutRects want = LayoutFrame(layout, client.width(), client.height());
        QCOMPARE(g_LeftPanel->geometry(), want.left);
        QCOMPARE(g_RightPanel->geometry(), want.right);
        QCOMPARE(m_frame->findChild<QProgressBar *>(QStringLiteral("divider"))->geometry(), want.divider);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A desktop of our own: a file manager, and a settings program on PATH. GIO reads these once.
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("share/applications"))));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        // The directory "none" is never created. Pointing the system-wide search paths at it hides
        // the programs and defaults of the machine that runs the tests, so the results depend only
        // on the files written below.
        qputenv("XDG_CONFIG_DIRS", m_dir.filePath(QStringLiteral("none")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("share")).toUtf8());
        qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("none")).toUtf8());
        // Replaces PATH rather than adding to it: only fm and systemsettings can be found by name
        // from here on.
        qputenv("PATH", bin.toUtf8());
        QVERIFY(writeTestFile(bin + QStringLiteral("/fm"), "#!/bin/sh\n", true));
        QVERIFY(writeTestFile(bin + QStringLiteral("/systemsettings"), "#!/bin/sh\n", true));
        QVERIFY(writeTestFile(m_dir.filePath(QStringLiteral("share/applications/fm.desktop")),
                          "[Desktop Entry]\nType=Application\nName=Files\nExec=" + bin.toUtf8() + "/fm %U\n"));
        // Makes fm the handler for folders. fileCommandsStartTheDesktopsPrograms() relies on this
        // when it opens "Computer".
        QVERIFY(writeTestFile(m_dir.filePath(QStringLiteral("config/mimeapps.list")),
                          "[Default Applications]\ninode/directory=fm.desktop\n"));
    }
    void init()
    {
        // Settings live in memory and the placement on disk, so both have to be cleared. A profile
        // left by the test before would be restored at the next show, and the tests that expect
        // the default size would fail.
        ResetSettings();
        QFile::remove(platform::profilePath());
    }
    void cleanup()
    {
        // The hook goes first, because the tests install lambdas that refer to their own local
        // lists, and those are gone by now. Deleting the frame must then leave the panel pointers
        // and FrameWindow() null, or the next test would start with dangling globals.
        platform::setLaunchHook({});
        delete m_frame;
        QVERIFY(!g_LeftPanel && !g_RightPanel);
        QCOMPARE(FrameWindow(), nullptr);
    }

    void deviceChangeRebuildsBothDriveBars()
    {
        // A stick plugged in and pulled out again: the volume list grows and shrinks by one.
        const QString a = m_dir.filePath(QStringLiteral("volA")), b = m_dir.filePath(QStringLiteral("volB"));
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        // DOVRANE_VOLUMES replaces the machine's volumes by a list of paths separated by colons,
        // so a test can plug and unplug one by changing the variable.
        qputenv("DOVRANE_VOLUMES", a.toUtf8());
        newFrame();
        showFrame();
        // Follows the panel's pointer anew on each call, because a device change may replace the
        // bar object; a pointer kept from before could be dangling.
        const auto counts = [] {
            return QPair<int, int>(g_LeftPanel->m_pDriveBar->ButtonCount(), g_RightPanel->m_pDriveBar->ButtonCount());
        };
        QCOMPARE(counts(), qMakePair(1, 1));
        qputenv("DOVRANE_VOLUMES", (a + u':' + b).toUtf8());
        m_frame->OnDeviceChange(DBT_DEVICEARRIVAL, 0);
        QCOMPARE(counts(), qMakePair(2, 2));
        // The list is already back to one volume when the unrelated event arrives. Both bars must
        // still count 2 after it, which shows that they did not read the list again, and drop to 1
        // only with the removal event.
        qputenv("DOVRANE_VOLUMES", a.toUtf8());
        m_frame->OnDeviceChange(0x0007, 0); // any other event changes nothing
        QCOMPARE(counts(), qMakePair(2, 2));
        m_frame->OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, 0);
        QCOMPARE(counts(), qMakePair(1, 1));
        qunsetenv("DOVRANE_VOLUMES");
    }

    // A volume comes or goes while a drive button's popup is open: the bar that shows the popup
    // lives on until it closes, its choice acts on the volume that was right-clicked when that is
    // still there and does nothing when it is gone, and then both bars show the new volumes.
    void deviceChangeWhileADrivePopupIsOpen_data()
    {
        // The bars start with volA and volB, and volB is the one right-clicked. With false a third
        // volume is added, so 3 buttons are expected and one launch; with true only volA is left,
        // so 1 button and no launch.
        QTest::addColumn<bool>("clickedGoes");
        QTest::newRow("another volume comes") << false;
        QTest::newRow("the right-clicked volume goes") << true;
    }
    void deviceChangeWhileADrivePopupIsOpen()
    {
        QFETCH(bool, clickedGoes);
        const QString a = m_dir.filePath(QStringLiteral("volA")), b = m_dir.filePath(QStringLiteral("volB"));
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        qputenv("DOVRANE_VOLUMES", (a + u':' + b).toUtf8());
        newFrame();
        showFrame();
        QList<platform::LaunchRecord> launched;
        platform::setLaunchHook([&](const platform::LaunchRecord &r) { launched << r; });
        // Tracks this very bar object, not whichever one the panel holds later. It must survive
        // the device change while its popup is open and be gone at the end.
        QPointer<CXDriveBar> bar = g_LeftPanel->m_pDriveBar;
        QCOMPARE(bar->ButtonCount(), 2);
        bool seen = false;
        // The popup runs its own loop; the volumes change in it, and then "Explore" is chosen.
        QTimer::singleShot(0, this, [&] {
            // QVERIFY leaves only this lambda when no popup is found. "seen" then stays false, and
            // the check after the click stops the test itself.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            seen = true;
            const QString now = clickedGoes ? a : a + u':' + b + u':' + m_dir.filePath(QStringLiteral("share"));
            qputenv("DOVRANE_VOLUMES", now.toUtf8());
            // Called from inside the popup's loop, with the bar's own code still on the stack.
            // Deleting the bar here would leave that code with a dead object, so the rebuild has
            // to wait until the popup has closed.
            m_frame->OnDeviceChange(clickedGoes ? DBT_DEVICEREMOVECOMPLETE : DBT_DEVICEARRIVAL, 0);
            // Down moves to the first entry and Return chooses it.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // Returns only after the popup has closed, so the lambda above has run by the next line.
        QTest::mouseClick(bar->Button(1), Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(seen);
        if (clickedGoes) {
            QVERIFY(launched.isEmpty());
        } else {
            QCOMPARE(launched.size(), 1);
            // The program gets a URL. It is turned back into a path, and both sides are cleaned so
            // that a trailing slash makes no difference. value(0) gives an empty string when there
            // is no argument, which fails the comparison instead of reading past the end.
            QCOMPARE(QDir::cleanPath(QUrl(launched[0].arguments.value(0)).toLocalFile()), QDir::cleanPath(b));
        }
        const int count = clickedGoes ? 1 : 3;
        // The rebuild comes some time after the popup closes, so the first count is waited for.
        // The right bar is then compared without waiting, since both are expected to be rebuilt
        // together.
        QTRY_COMPARE(g_LeftPanel->m_pDriveBar->ButtonCount(), count);
        QCOMPARE(g_RightPanel->m_pDriveBar->ButtonCount(), count);
        QVERIFY(!bar); // the bar that showed the popup has gone its way
        qunsetenv("DOVRANE_VOLUMES");
    }

    void menuHasItsTextsAndIds()
    {
        newFrame();
        const QList<QAction *> popups = m_frame->menuBar()->actions();
        QCOMPARE(popups.size(), 3);
        // The ids are written out as numbers on purpose of the comparison: a constant that changes
        // its value is noticed here, which a comparison by constant name would miss.
        const QList<QPair<QString, QList<QPair<int, QString>>>> want = {
            {QStringLiteral("&File"),
             {{32771, QStringLiteral("Add Network Drive")}, {32772, QStringLiteral("Control Panel")},
              {32773, QStringLiteral("Computer")}, {32774, QStringLiteral("Refresh\tF5")},
              {57665, QStringLiteral("E&xit")}}},
            {QStringLiteral("&Window"),
             {{32775, QStringLiteral("Tile Vertically")}, {32776, QStringLiteral("Single Panel")},
              {32777, QStringLiteral("Tile Horizontally")}}},
            {QStringLiteral("&Help"), {{57664, QStringLiteral("&About Dovrane...")}}},
        };
        for (int p = 0; p < 3; ++p) {
            QCOMPARE(popups[p]->text(), want[p].first);
            const QList<QAction *> items = popups[p]->menu()->actions();
            QCOMPARE(items.size(), want[p].second.size());
            for (int i = 0; i < items.size(); ++i) {
                // An action carries its command id as data, and commandAction() must lead from
                // that id back to the same object. Other tests trigger commands through that
                // lookup, so they depend on this.
                QCOMPARE(items[i]->data().toInt(), want[p].second[i].first);
                QCOMPARE(items[i]->text(), want[p].second[i].second);
                QVERIFY(!items[i]->isSeparator());
                // F5 is a label: the key belongs to the panels.
                QVERIFY(items[i]->shortcut().isEmpty());
                QCOMPARE(m_frame->commandAction(want[p].second[i].first), items[i]);
            }
        }
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Dovrane"));
    }

    // A size that comes to 0 pixels is the desktop's default size, not a 1-pixel font, and a weight
    // of 0 (what "fontweight = bold" reads as) is the normal weight.
    void fontSizesAndWeightsOfZero_data()
    {
        // At 96 dots per inch, 90 tenths give 96 * 90 / 720 = 12 pixels, and -90 gives the same
        // since only the height counts. 3 tenths give 0.4, which rounds to 0 and so falls back to
        // the desktop's size. A weight of 5000 is held to 1000, the largest a QFont takes.
        QTest::addColumn<int>("tenths");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("defaultSize");
        QTest::addColumn<int>("qtWeight");
        QTest::newRow("ordinary") << 90 << 700 << false << int(QFont::Bold);
        QTest::newRow("size 0") << 0 << 400 << true << int(QFont::Normal);
        QTest::newRow("rounds to 0") << 3 << 400 << true << int(QFont::Normal);
        QTest::newRow("negative is the same height") << -90 << 400 << false << int(QFont::Normal);
        QTest::newRow("weight 0") << 90 << 0 << false << int(QFont::Normal);
        QTest::newRow("weight beyond the heaviest") << 90 << 5000 << false << 1000;
    }
    void fontSizesAndWeightsOfZero()
    {
        QFETCH(int, tenths);
        QFETCH(int, weight);
        QFETCH(bool, defaultSize);
        QFETCH(int, qtWeight);
        // Must be set before MakePointFont(), which takes the weight from this setting and only
        // the size from its argument.
        g_SettingsFontWeight = weight;
        const QFont font = MakePointFont(tenths);
        const QFont desktop = QGuiApplication::font();
        // A QFont keeps its size either in pixels or in points, and the other one reads as -1. The
        // fallback is therefore compared in whichever unit the desktop font uses.
        if (!defaultSize)
            QCOMPARE(font.pixelSize(), MulDiv(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), std::abs(tenths), 720));
        else if (desktop.pixelSize() > 0)
            QCOMPARE(font.pixelSize(), desktop.pixelSize());
        else
            QCOMPARE(font.pointSizeF(), desktop.pointSizeF());
        QVERIFY(QFontInfo(font).pixelSize() > 1);
        QCOMPARE(int(font.weight()), qtWeight);
    }

    void makesTheFiveFontsAndThePanels()
    {
        // Set before newFrame(), because the constructor makes the fonts. The drive bar font is
        // entry 0 and the dialogs font entry 4; the three between keep the default of 90 tenths,
        // so a mixed-up index shows in the sizes.
        g_SettingsDriveBarFont = 70;
        g_SettingsDialogsFont = 140;
        newFrame();
        const int sizes[5] = {70, 90, 90, 90, 140};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(FrameFont(i), MakePointFont(sizes[i]));
        QCOMPARE(FrameWindow(), m_frame.data());
        QVERIFY(g_LeftPanel && g_RightPanel && g_LeftPanel != g_RightPanel);
        QCOMPARE(g_LeftPanel->parentWidget(), m_frame->centralWidget());
    }

    void firstStartWithoutProfile()
    {
        g_SettingsLeftPanel = QStringLiteral("/");
        g_SettingsRightPanel = QDir::homePath() + u'/';
        newFrame();
        // With no placement saved, showing must leave the constructor's size alone.
        const QSize before = m_frame->size();
        showFrame();
        QCOMPARE(m_frame->size(), before);
        checkTick(ID_WINDOW_TILE_VERTICALLY);
        QCOMPARE(g_Layout, 0);
        checkLayoutGeometry(0);
        QCOMPARE(g_LeftPanel->driveRoot(), QStringLiteral("/"));
        QCOMPARE(g_RightPanel->driveRoot(), QDir::homePath() + u'/');
        QVERIFY2(!QFile::exists(platform::profilePath()), "showing writes nothing");
    }

    void windowCommandsLayTheClientOut()
    {
        newFrame();
        // An odd width cannot be halved evenly, so a pixel lost or counted twice between the
        // panels and the divider would show in the geometry.
        m_frame->resize(1001, 760);
        showFrame();
        // The last step chooses the layout that is already current. A checkable action would
        // untick itself on a second trigger, and checkTick() makes sure that the tick stays.
        const struct { int id; int layout; } steps[] = {{ID_WINDOW_TILE_HORIZONTALLY, 2},
                                                        {ID_WINDOW_SINGLE_PANEL, 1},
                                                        {ID_WINDOW_TILE_VERTICALLY, 0},
                                                        {ID_WINDOW_TILE_VERTICALLY, 0}};
        for (const auto &s : steps) {
            m_frame->commandAction(s.id)->trigger();
            QCOMPARE(g_Layout, s.layout);
            checkTick(s.id);
            checkLayoutGeometry(s.layout);
        }
        m_frame->commandAction(ID_WINDOW_SINGLE_PANEL)->trigger();
        // The second panel shrinks to nothing but stays there.
        QVERIFY(!g_RightPanel->isHidden());
        // The panel counts as visible although it has no area; it is laid out at 0 by 0 rather
        // than hidden.
        QCOMPARE(g_RightPanel->size(), QSize(0, 0));
        // Resizing lays out again in the current layout.
        m_frame->commandAction(ID_WINDOW_TILE_HORIZONTALLY)->trigger();
        m_frame->resize(640, 481);
        // The resize may reach the panels later, so this waits for it. Stacked panels span the
        // client's width, which makes the left panel's width a fit sign that the new layout is
        // done.
        QTRY_COMPARE(g_LeftPanel->width(), clientRect(m_frame).width());
        checkLayoutGeometry(2);
    }

    void closeSavesAndTheNextStartRestores()
    {
        newFrame();
        showFrame();
        // Neither the position nor the size is a default one, and the layout is changed too, so
        // what comes back below can only have come from the profile.
        m_frame->setGeometry(100, 120, 700, 500);
        QTRY_COMPARE(m_frame->geometry(), QRect(100, 120, 700, 500));
        m_frame->commandAction(ID_WINDOW_TILE_HORIZONTALLY)->trigger();
        QVERIFY(m_frame->close());
        QTRY_VERIFY(m_frame.isNull()); // deleted on close

        const WindowPlacement wp = savedPlacement();
        // 44 is the size in bytes of the encoded record; unusableValuesChangeNothing() stores one
        // byte less to have it refused.
        QCOMPARE(wp.length, 44u);
        QCOMPARE(wp.flags, 0u);
        QCOMPARE(wp.showCmd, platform::SW_SHOWNORMAL);
        QCOMPARE(wp.normalRect(), QRect(100, 120, 700, 500));
        // The fallback of -1 is no layout, so a value that was never written cannot pass for a
        // saved one.
        QCOMPARE(platform::GetProfileInt(QStringLiteral("Dovrane"), QStringLiteral("Layout"), -1), 2);

        newFrame();
        showFrame();
        QCOMPARE(m_frame->geometry(), QRect(100, 120, 700, 500));
        // newFrame() has set g_Layout back to 0, so the 2 was read from the profile.
        QCOMPARE(g_Layout, 2);
        checkTick(ID_WINDOW_TILE_HORIZONTALLY);
        checkLayoutGeometry(2);
    }

    void maximisedWindowReopensMaximised()
    {
        newFrame();
        showFrame();
        m_frame->showMaximized();
        QTRY_VERIFY(m_frame->isMaximized());
        m_frame->close();
        QTRY_VERIFY(m_frame.isNull());
        const WindowPlacement wp = savedPlacement();
        // Closing a maximised window writes both the flag and the show command, but the next start
        // goes by the flag alone, as onlyTheFlagSaysMaximised() shows.
        QCOMPARE(wp.flags, platform::WPF_RESTORETOMAXIMIZED);
        QCOMPARE(wp.showCmd, platform::SW_SHOWMAXIMIZED);

        newFrame();
        showFrame();
        QVERIFY(m_frame->isMaximized());
    }

    void onlyTheFlagSaysMaximised_data()
    {
        QTest::addColumn<uint>("flags");
        QTest::addColumn<uint>("showCmd");
        QTest::addColumn<bool>("maximised");
        // The flags are compared as a whole value, not bit by bit: 2 opens maximised even with
        // show command 1, while 3, which contains the same bit, opens as a normal window. Show
        // command 2 does not open the window minimised either.
        QTest::newRow("restore to maximised") << 2u << 1u << true;
        QTest::newRow("show command maximised") << 0u << 3u << false;
        QTest::newRow("minimised") << 0u << 2u << false;
        QTest::newRow("other flags") << 3u << 3u << false;
    }
    void onlyTheFlagSaysMaximised()
    {
        QFETCH(uint, flags);
        QFETCH(uint, showCmd);
        QFETCH(bool, maximised);
        WindowPlacement wp;
        wp.flags = flags;
        wp.showCmd = showCmd;
        wp.setNormalRect(QRect(30, 40, 500, 400));
        savePlacement(wp);
        newFrame();
        // Read between construction and show, the only moment when the default size can be seen
        // although a placement is saved.
        const QSize defaultSize = m_frame->size();
        showFrame();
        QCOMPARE(m_frame->isMaximized(), maximised);
        QCOMPARE(m_frame->isMinimized(), false);
        if (maximised) {
            // The saved rectangle is not applied: restoring gives the default one.
            QCOMPARE(m_frame->normalGeometry().size(), defaultSize);
        } else {
            QCOMPARE(m_frame->geometry(), QRect(30, 40, 500, 400));
        }
    }

    void placementOffEveryScreenComesBack()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        WindowPlacement wp;
        // Lies 3000 pixels to the right of the screen and 2000 below it, but has a usable size.
        // The window is moved, not shrunk, so 600 by 400 has to survive.
        wp.setNormalRect(QRect(screen.right() + 3000, screen.bottom() + 2000, 600, 400));
        savePlacement(wp);
        newFrame();
        showFrame();
        QCOMPARE(m_frame->size(), QSize(600, 400));
        QVERIFY2(screen.contains(m_frame->frameGeometry()), "the window must be whole on a screen, its frame too");
    }

    // A profile that asks for a window far larger than the screen, off its corner: cut to the
    // screen with its frame, and so again when saved at exit.
    void placementLargerThanTheScreensIsHeldToThem()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The expected rectangle comes from the primary screen alone, so the test holds only where
        // there is no second one.
        QCOMPARE(QGuiApplication::screens().size(), 1);
        WindowPlacement wp;
        wp.setNormalRect(QRect(100, 100, 100000, 100000));
        savePlacement(wp);
        newFrame();
        showFrame();
        QCOMPARE(m_frame->frameGeometry(), screen);
        // The saved rectangle is the client geometry without the frame. Because the frame takes
        // its share of the screen, this is smaller than the screen, and it is this one that must
        // be found in the profile after closing.
        const QRect placed = m_frame->geometry();
        m_frame->close();
        QTRY_VERIFY(!m_frame);
        QCOMPARE(savedPlacement().normalRect(), placed);
    }

    // A saved window that lies on the screen opens where the user left it, partly off an edge
    // too, and so does a small one that still shows the panels' bars and a few rows. (The test
    // platform itself moves a window off the top or left edge back.)
    void placementOnTheScreenIsKept_data()
    {
        // The layout belongs to each row because it decides how small a window may be: 300 by 260
        // is enough for a single panel, while two panels side by side or stacked need more room.
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<int>("layout");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // On a screen 800 pixels wide that starts at 0, right() is 799, so the window begins at
        // 499 and about half of its 600 pixels lie beyond the edge.
        QTest::newRow("partly off the bottom right") << QRect(screen.right() - 300, screen.bottom() - 200, 600, 400) << 0;
        QTest::newRow("small, side by side") << QRect(100, 100, 560, 300) << 0;
        QTest::newRow("small, single panel") << QRect(100, 100, 300, 260) << 1;
        QTest::newRow("small, stacked") << QRect(100, 100, 300, 480) << 2;
        // Sizes a user makes: bars, rows and status line all show.
        QTest::newRow("440 x 380, side by side") << QRect(100, 100, 440, 380) << 0;
        QTest::newRow("one panel 245 wide") << QRect(100, 100, 245, 300) << 1;
        QTest::newRow("620 x 400, stacked") << QRect(100, 100, 620, 400) << 2;
    }
    void placementOnTheScreenIsKept()
    {
        QFETCH(QRect, saved);
        QFETCH(int, layout);
        WindowPlacement wp;
        wp.setNormalRect(saved);
        savePlacement(wp);
        QVERIFY(platform::WriteProfileInt(QStringLiteral("Dovrane"), QStringLiteral("Layout"), layout));
        newFrame();
        showFrame();
        QCOMPARE(m_frame->geometry(), saved);
        m_frame->close();
        QTRY_VERIFY(!m_frame);
        // Opening and closing without a move must not shift the rectangle, not even by the frame's
        // width; otherwise the window would wander a little at each start.
        QCOMPARE(savedPlacement().normalRect(), saved);
    }

    // A damaged profile whose rectangle has no size to use: the window opens as with nothing saved,
    // on the screen, and is saved so at exit.
    void placementWithoutAUsableSizeOpensAsWithNoneSaved_data()
    {
        // Raw edges, so the size is their difference: "too low for a few rows" is 900 by 240 - 100
        // = 140. The second row measures 1000 by 800 and is out of range by its position, hundreds
        // of millions of pixels away, where the 3000 of placementOffEveryScreenComesBack() are
        // still brought back.
        QTest::addColumn<QList<int>>("edges"); // left, top, right, bottom
        QTest::addColumn<int>("layout");
        QTest::newRow("far off above the left") << QList<int>{-2000000000, -2000000000, -1999000000, -1999200000} << 0;
        QTest::newRow("far off below the right") << QList<int>{300000000, 300000000, 300001000, 300000800} << 0;
        QTest::newRow("inverted") << QList<int>{800, 600, 100, 100} << 0;
        QTest::newRow("zero size") << QList<int>{100, 100, 100, 100} << 0;
        QTest::newRow("lower than the menu bar") << QList<int>{100, 100, 900, 110} << 0;
        // Too small to show each panel's bars, a few rows of its lists, its filter box and its
        // status line.
        QTest::newRow("a sliver of 40 x 30") << QList<int>{100, 100, 140, 130} << 0;
        QTest::newRow("too low for a few rows") << QList<int>{100, 100, 900, 240} << 0;
        QTest::newRow("too narrow for a panel") << QList<int>{100, 100, 200, 700} << 1;
        QTest::newRow("too narrow for two panels side by side") << QList<int>{100, 100, 350, 700} << 0;
        QTest::newRow("too low for two panels stacked") << QList<int>{100, 100, 900, 400} << 2;
    }
    void placementWithoutAUsableSizeOpensAsWithNoneSaved()
    {
        QFETCH(QList<int>, edges);
        QFETCH(int, layout);
        WindowPlacement wp;
        // The fields are set one by one so that the edges reach the profile exactly as listed, the
        // inverted ones too, where right is 100 and left 800.
        wp.left = edges[0];
        wp.top = edges[1];
        wp.right = edges[2];
        wp.bottom = edges[3];
        savePlacement(wp);
        QVERIFY(platform::WriteProfileInt(QStringLiteral("Dovrane"), QStringLiteral("Layout"), layout));
        newFrame();
        const QSize defaultSize = m_frame->size();
        // Guards the comparison below: two empty sizes would be equal and prove nothing.
        QVERIFY(!defaultSize.isEmpty());
        showFrame();
        QCOMPARE(m_frame->size(), defaultSize);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(m_frame->geometry()), "the window must be on the screen");
        m_frame->close();
        QTRY_VERIFY(!m_frame);
        // The refused rectangle must not live on in the profile. After one start and exit it is
        // replaced by the default size.
        QCOMPARE(savedPlacement().normalRect().size(), defaultSize);
    }

    // The smallest window the user can make in each layout is the smallest a saved placement may
    // give: one of exactly that size comes back as it was, one a pixel lower opens as with none
    // saved. Its bars, a couple of rows and its status line show.
    void smallestWindowIsTheSmallestRestored_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("side by side") << 0;
        QTest::newRow("single panel") << 1;
        QTest::newRow("stacked") << 2;
    }
    void smallestWindowIsTheSmallestRestored()
    {
        QFETCH(int, layout);
        QVERIFY(platform::WriteProfileInt(QStringLiteral("Dovrane"), QStringLiteral("Layout"), layout));
        newFrame();
        const QSize defaultSize = m_frame->size();
        showFrame();
        // Asks for less than is allowed, so the window stops at its minimum size for the current
        // layout.
        m_frame->resize(1, 1);
        const QSize smallest = m_frame->size();
        QCOMPARE(smallest, m_frame->minimumSize());
        // Upper limits for that minimum, so that it does not grow unnoticed: 320 by 240 side by
        // side, 200 by 240 for a single panel and 200 by 440 stacked.
        QVERIFY2(smallest.width() <= (layout == 0 ? 320 : 200) && smallest.height() <= (layout == 2 ? 440 : 240),
                 qPrintable(QStringLiteral("%1 x %2").arg(smallest.width()).arg(smallest.height())));
        // In the single-panel layout the right panel has no size and could not pass, so the left
        // one is looked at twice instead.
        for (CxxDialog *panel : {g_LeftPanel, layout == 1 ? g_LeftPanel : g_RightPanel}) {
            // bottom() is the last row of pixels inside the status line, so being less than the
            // height means that the whole line is visible. The list must be taller than its
            // header, or no row would show.
            QVERIFY(panel->m_pStatusBar->geometry().bottom() < panel->height());
            QVERIFY(panel->m_pListView->height() > panel->m_pListView->horizontalHeader()->height());
        }
        m_frame->close();
        QTRY_VERIFY(!m_frame);
        QCOMPARE(savedPlacement().normalRect().size(), smallest);

        newFrame();
        showFrame();
        QCOMPARE(m_frame->size(), smallest);
        m_frame->close();
        QTRY_VERIFY(!m_frame);

        WindowPlacement wp = savedPlacement();
        // Keeps the position and takes one pixel off the height alone, which is just below the
        // limit; the default size must come back.
        wp.setNormalRect(QRect(wp.normalRect().topLeft(), smallest - QSize(0, 1)));
        savePlacement(wp);
        newFrame();
        showFrame();
        QCOMPARE(m_frame->size(), defaultSize);
    }

    // The minimum follows the layout: stacked panels need more height than side by side ones.
    void minimumFollowsTheLayout()
    {
        newFrame();
        showFrame();
        const QSize sideBySide = m_frame->minimumSize();
        // The higher minimum takes effect at once: a window too low for two stacked panels has to
        // grow with the command. A single panel then needs less width than two side by side.
        m_frame->OnTileHorizontally();
        QVERIFY(m_frame->minimumSize().height() > sideBySide.height());
        QVERIFY(m_frame->size().height() >= m_frame->minimumSize().height());
        m_frame->OnSinglePanel();
        QVERIFY(m_frame->minimumSize().width() < sideBySide.width());
    }

    void unusableValuesChangeNothing()
    {
        WindowPlacement wp;
        wp.setNormalRect(QRect(30, 40, 500, 400));
        // The record is cut to 43 of its 44 bytes, and layout 3 lies just past the valid 0 to 2.
        // Both values must be ignored, leaving the default size and layout 0.
        QVERIFY(platform::WriteProfileBinary(QStringLiteral("Dovrane"), QStringLiteral("WP"), wp.encode().left(43)));
        QVERIFY(platform::WriteProfileInt(QStringLiteral("Dovrane"), QStringLiteral("Layout"), 3));
        newFrame();
        const QSize defaultSize = m_frame->size();
        showFrame();
        QCOMPARE(m_frame->size(), defaultSize);
        QCOMPARE(g_Layout, 0);
        checkTick(ID_WINDOW_TILE_VERTICALLY);
    }

    void fileCommandsStartTheDesktopsPrograms()
    {
        newFrame();
        QList<platform::LaunchRecord> started;
        // Records what would be started, so the test can compare programs and arguments. The frame
        // need not be shown, since the commands are triggered directly.
        platform::setLaunchHook([&](const platform::LaunchRecord &r) { started << r; });

        m_frame->commandAction(ID_FILE_CONTROL_PANEL)->trigger();
        QCOMPARE(started.size(), 1);
        // The full path shows that the name was looked up on the PATH set in initTestCase().
        QCOMPARE(started[0].program, m_dir.filePath(QStringLiteral("bin/systemsettings")));
        QCOMPARE(started[0].arguments, QStringList());

        m_frame->commandAction(ID_FILE_COMPUTER)->trigger();
        QCOMPARE(started.size(), 2);
        QCOMPARE(started[1].program, m_dir.filePath(QStringLiteral("bin/fm")));
        QCOMPARE(started[1].arguments, QStringList{QStringLiteral("file:///")});

        // No network browser on this desktop: nothing starts, nothing is reported.
        m_frame->commandAction(ID_FILE_ADD_NETWORK_DRIVE)->trigger();
        QCOMPARE(started.size(), 2);
    }

    void acceleratorsTakeTheirKeysFromEveryFocus_data()
    {
        QTest::addColumn<int>("focus"); // 0 tree, 1 list, 2 filter box
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("result"); // the accelerator that took the key, a panel command, or nothing
        const int C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier;
        // "result" holds an accelerator's id, "run" with the number handed to the command hook, or
        // an empty string for nothing. In inPanes a null pointer means the same as in the filter
        // box, whereas an empty string means that nothing happens there.
        struct Row { const char *name; int key; int mods; const char *result; const char *inPanes; };
        // inPanes: what the key gives in the tree and the list, where it differs from the filter box.
        const Row rows[] = {
            {"Ctrl+C", Qt::Key_C, C, "57634", nullptr},
            {"Ctrl+Insert", Qt::Key_Insert, C, "57634", nullptr},
            {"Ctrl+V", Qt::Key_V, C, "57637", nullptr},
            {"Shift+Insert", Qt::Key_Insert, S, "57637", nullptr},
            {"Alt+Backspace", Qt::Key_Backspace, A, "57643", nullptr},
            {"Ctrl+Z", Qt::Key_Z, C, "57643", nullptr},
            {"Ctrl+X", Qt::Key_X, C, "57635", nullptr},
            // Shift does not count for the panel: Shift+Delete deletes like Delete.
            {"Shift+Delete", Qt::Key_Delete, S, "57635", "run 9"},
            {"F6", Qt::Key_F6, 0, "57680", nullptr},
            {"Shift+F6", Qt::Key_F6, S, "57681", nullptr},
            // F10 is a plain function key: its bound entry runs, and no menu bar takes it.
            {"F10 bound", Qt::Key_F10, 0, "", "run 10"},
            // No accelerator: nothing at all.
            {"Ctrl+A", Qt::Key_A, C, "", nullptr},
            {"Ctrl+Enter", Qt::Key_Return, C, "", "" },
        };
        const char *focusNames[] = {"tree", "list", "filter"};
        for (int focus = 0; focus < 3; ++focus)
            for (const Row &r : rows) {
                // Starts from the filter box's result and then replaces it where the focus calls
                // for it. Shift+Delete thus gives "run 9" in the tree and the list but 57635 in
                // the filter box, and Ctrl+Enter gives nothing in the first two but "refilter" in
                // the third.
                QString result = QLatin1String(r.result);
                if (focus < 2 && r.inPanes)
                    result = QLatin1String(r.inPanes);
                // Enter in the filter box applies the filter, with or without Ctrl.
                if (focus == 2 && r.key == Qt::Key_Return)
                    result = QStringLiteral("refilter");
                QTest::addRow("%s %s", focusNames[focus], r.name) << focus << r.key << r.mods << result;
            }
    }
    void acceleratorsTakeTheirKeysFromEveryFocus()
    {
        QFETCH(int, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, result);
        const QString volume = m_dir.filePath(QStringLiteral("keys"));
        QVERIFY(QDir().mkpath(volume + QStringLiteral("/Sub")));
        QVERIFY(writeTestFile(volume + QStringLiteral("/a.txt"), "a"));
        qputenv("DOVRANE_VOLUMES", volume.toUtf8());
        g_SettingsLeftPanel = g_SettingsRightPanel = volume + u'/';
        g_MenuItems = {{QStringLiteral("Size"), MENU_ACTION_TOTAL_SIZE, {}}};
        // Binds F10 to entry 0 of g_MenuItems, the one set just above. The row "F10 bound" expects
        // that entry's command.
        g_SettingsFKeyItems[10] = 0;
        newFrame();
        showFrame();
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        CxxDialog *p = g_LeftPanel;
        // The list must be filled before row 2, its last, can be selected below.
        QTRY_COMPARE(p->m_pListView->RowCount(), 3);

        // Collects whatever reacts to the key, in order, from the accelerators and from the
        // panel's commands. A key that is taken twice gives two entries and fails the comparison.
        QStringList taken;
        for (int id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO, ID_NEXT_PANE, ID_PREV_PANE})
            connect(m_frame->acceleratorAction(id), &QAction::triggered, this,
                    [&taken, id] { taken << QString::number(id); });
        CxxDialog::SetCommandHook([&taken](CxxDialog *, int action, int) { taken << QStringLiteral("run %1").arg(action); });

        // What a Qt default would change: the clipboard, the filter text, the list's selection.
        QGuiApplication::clipboard()->setText(QStringLiteral("KEEP"));
        p->m_pListView->selectionModel()->select(p->m_pListView->model()->index(2, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QWidget *target = focus == 0 ? static_cast<QWidget *>(p->m_pTreeView)
                        : focus == 1 ? static_cast<QWidget *>(p->m_pListView)
                                     : static_cast<QWidget *>(p->m_pFilterEdit);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // The text is selected so that an edit box's own cut, copy, paste or undo would leave a
        // trace, in the text or on the clipboard.
        if (focus == 2) {
            QTest::keyClicks(p->m_pFilterEdit, QStringLiteral("ab"));
            p->m_pFilterEdit->selectAll();
        }
        const QList<int> rowsBefore = p->m_pListView->SelectedRows();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Applying the filter reaches neither of the two recorders, so it is seen by its effect on
        // the list. The expected string is then emptied, because nothing else may have reacted.
        if (result == u"refilter") {
            QTRY_COMPARE(p->m_pListView->RowCount(), 1); // "ab" matches nothing
            result.clear();
        }
        // The hook is static and refers to the local list. It is removed before the comparisons,
        // since a failed one returns at once and would leave the hook behind with a dead
        // reference.
        CxxDialog::SetCommandHook({});
        qunsetenv("DOVRANE_VOLUMES");
        QCOMPARE(taken.join(u','), result);
        QVERIFY(!m_frame->menuBar()->activeAction());
        // Holds for F6 and Shift+F6 as well: their actions are triggered, but the focus stays
        // where it was.
        QCOMPARE(QApplication::focusWidget(), target);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("KEEP"));
        if (focus == 2)
            QCOMPARE(p->m_pFilterEdit->text(), QStringLiteral("ab"));
        else
            QCOMPARE(p->m_pListView->SelectedRows(), rowsBefore);
    }

    void exitClosesTheWindow()
    {
        newFrame();
        showFrame();
        m_frame->commandAction(ID_APP_EXIT)->trigger();
        QTRY_VERIFY(m_frame.isNull());
        // init() removed the profile, so its presence shows that this exit went through the same
        // saving as a normal close.
        QVERIFY(QFile::exists(platform::profilePath()));
    }
};

QTEST_MAIN(tst_CMainFrame)
#include "tst_cmainframe.moc"
