#include "app/framelayout.h"

#include "platform/registry.h"

#include <QTest>

Q_DECLARE_METATYPE(FrameLayoutRects)

class tst_FrameLayout : public QObject
{
    Q_OBJECT
private slots:
    void layouts_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QRect>("left");
        QTest::addColumn<QRect>("right");
        QTest::addColumn<QRect>("divider");
        const QRect none(0, 0, 0, 0);
        // The left panel gets 1001 / 2 = 500 and the right one the remaining 501. Panels at the
        // top start at -1 and are one pixel taller, 701 for 700, so their first row lies outside
        // the client.
        QTest::newRow("side by side 1001x700") << 0 << QSize(1001, 700) << QRect(0, -1, 500, 701)
                                               << QRect(500, -1, 501, 701) << none;
        QTest::newRow("single 1001x700") << 1 << QSize(1001, 700) << QRect(0, -1, 1001, 701) << none << none;
        // Rows -1..344, the strip 345..354, the second panel 355..699.
        QTest::newRow("stacked 1001x700") << 2 << QSize(1001, 700) << QRect(0, -1, 1001, 346)
                                          << QRect(0, 355, 1001, 345) << QRect(0, 345, 1001, 10);
        // The middle is 701 / 2 = 350 and the strip covers 5 pixels either side, from 345 to 354.
        // The spare row goes to the second panel: 701 - 355 = 346.
        QTest::newRow("stacked odd height 701") << 2 << QSize(1001, 701) << QRect(0, -1, 1001, 346)
                                                << QRect(0, 355, 1001, 346) << QRect(0, 345, 1001, 10);
        QTest::newRow("side by side zero") << 0 << QSize(0, 0) << QRect(0, -1, 0, 1) << QRect(0, -1, 0, 1) << none;
        QTest::newRow("single zero") << 1 << QSize(0, 0) << QRect(0, -1, 0, 1) << none << none;
        // Too small to stack: the sizes that would be negative are 0.
        QTest::newRow("stacked zero") << 2 << QSize(0, 0) << QRect(0, -1, 0, 0) << QRect(0, 5, 0, 0)
                                      << QRect(0, -5, 0, 10);
        // The middle is 4, so the strip starts at -1 and the second panel at 9. Its height would
        // be 8 - 9 = -1 and becomes 0.
        QTest::newRow("stacked 8 high") << 2 << QSize(300, 8) << QRect(0, -1, 300, 0) << QRect(0, 9, 300, 0)
                                        << QRect(0, -1, 300, 10);
    }
    void layouts()
    {
        QFETCH(int, layout);
        QFETCH(QSize, client);
        const FrameLayoutRects r = LayoutFrame(layout, client.width(), client.height());
        QTEST(r.left, "left");
        QTEST(r.right, "right");
        QTEST(r.divider, "divider");
    }

    void placementOnScreens_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("placed");
        // Two monitors side by side; the second is 1280 x 1024 and stands 100 pixels lower, so that
        // both together span 3200 x 1124. A window needs 200 x 100 at least and is 1440 x 810 when
        // nothing was saved. Under a window manager its frame adds a title bar of 30 and borders of 4.
        const QMargins none, wm(4, 30, 4, 4);
        // Kept as saved, where the user put it.
        QTest::newRow("on the first") << QRect(100, 100, 800, 600) << none << QRect(100, 100, 800, 600);
        QTest::newRow("filling the second") << QRect(1920, 100, 1280, 1024) << none << QRect(1920, 100, 1280, 1024);
        QTest::newRow("the smallest") << QRect(100, 100, 200, 100) << none << QRect(100, 100, 200, 100);
        QTest::newRow("across both, mostly the second") << QRect(1800, 300, 800, 600) << none << QRect(1800, 300, 800, 600);
        QTest::newRow("stretched over both") << QRect(0, 0, 3200, 1000) << none << QRect(0, 0, 3200, 1000);
        QTest::newRow("partly off") << QRect(-700, -500, 800, 600) << none << QRect(-700, -500, 800, 600);
        QTest::newRow("off the bottom") << QRect(300, 900, 800, 600) << none << QRect(300, 900, 800, 600);
        QTest::newRow("across both, framed") << QRect(1800, 300, 800, 600) << wm << QRect(1800, 300, 800, 600);
        QTest::newRow("only its frame on a screen") << QRect(3203, 300, 800, 600) << wm << QRect(3203, 300, 800, 600);
        // Off every screen: whole onto the nearest, no larger than it.
        QTest::newRow("right of both") << QRect(4000, 400, 800, 600) << none << QRect(2400, 400, 800, 600);
        QTest::newRow("left of both") << QRect(-3000, 200, 800, 600) << none << QRect(0, 200, 800, 600);
        QTest::newRow("below the second") << QRect(2500, 3000, 800, 600) << none << QRect(2400, 524, 800, 600);
        QTest::newRow("above the first") << QRect(10, -5000, 300, 200) << none << QRect(10, 0, 300, 200);
        QTest::newRow("above the first, framed") << QRect(10, -5000, 300, 200) << wm << QRect(10, 30, 300, 200);
        QTest::newRow("right of both, framed") << QRect(4000, 400, 800, 600) << wm << QRect(2396, 400, 800, 600);
        QTest::newRow("bigger than the screen, off it") << QRect(-9000, 0, 3000, 3000) << none << QRect(0, 0, 1920, 1080);
        QTest::newRow("bigger than the screen, off it, framed") << QRect(-9000, 0, 3000, 3000) << wm
                                                                << QRect(4, 30, 1912, 1046);
        // Larger than both together: cut to them, and placed within them on the axis it was cut.
        // Over both, the height they share: from the second's top to the first's bottom.
        QTest::newRow("larger than both, on them") << QRect(0, 0, 100000, 100000) << none << QRect(0, 100, 3200, 980);
        QTest::newRow("larger than both, shifted") << QRect(100, 100, 100000, 100000) << none << QRect(0, 100, 3200, 980);
        QTest::newRow("larger than both, across") << QRect(-50000, -50000, 100000, 100000) << none
                                                  << QRect(0, 100, 3200, 980);
        QTest::newRow("larger than both, framed") << QRect(0, 0, 100000, 100000) << wm << QRect(4, 130, 3192, 946);
        QTest::newRow("wider than both") << QRect(100, 100, 5000, 600) << none << QRect(0, 100, 3200, 600);
        QTest::newRow("wider than both, framed") << QRect(100, 100, 5000, 600) << wm << QRect(4, 100, 3192, 600);
        QTest::newRow("as wide as both, framed") << QRect(0, 100, 3200, 600) << wm << QRect(4, 100, 3192, 600);
        // The title bar on the screen the window is over, not above it where the first one is taller.
        QTest::newRow("taller than both, over the second") << QRect(2000, 0, 600, 2000) << none
                                                           << QRect(2000, 100, 600, 1024);
        QTest::newRow("taller than both, over the second, framed") << QRect(2000, -300, 600, 2000) << wm
                                                                   << QRect(2000, 130, 600, 990);
        QTest::newRow("taller than both, over the first") << QRect(100, 50, 600, 2000) << none << QRect(100, 0, 600, 1080);
        // No usable size: the size of a window with nothing saved, whole on the screen the saved
        // place mostly lies on, or the nearest.
        const auto edges = [](int32_t left, int32_t top, int32_t right, int32_t bottom) {
            platform::WindowPlacement wp;
            wp.left = left;
            wp.top = top;
            wp.right = right;
            wp.bottom = bottom;
            return wp.normalRect();
        };
        QTest::newRow("far off above the left, both edges") << edges(-2000000000, -2000000000, -1999000000, -1999200000)
                                                             << none << QRect(0, 0, 1440, 810);
        QTest::newRow("far off below the right, both edges") << edges(300000000, 300000000, 300001000, 300000800)
                                                              << none << QRect(1920, 314, 1280, 810);
        QTest::newRow("inverted") << edges(800, 600, 100, 100) << none << QRect(480, 270, 1440, 810);
        QTest::newRow("zero size") << QRect(100, 100, 0, 0) << none << QRect(100, 100, 1440, 810);
        QTest::newRow("zero height") << QRect(100, 100, 800, 0) << none << QRect(100, 100, 1440, 810);
        QTest::newRow("narrower than the smallest") << QRect(100, 100, 150, 600) << none << QRect(100, 100, 1440, 810);
        QTest::newRow("lower than the smallest") << QRect(100, 100, 800, 19) << none << QRect(100, 100, 1440, 810);
    }
    void placementOnScreens()
    {
        const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 100, 1280, 1024)};
        const QSize minimum(200, 100), fallback(1440, 810);
        QFETCH(QRect, saved);
        QFETCH(QMargins, frame);
        QFETCH(QRect, placed);
        QCOMPARE(PlaceOnScreens(saved, minimum, fallback, screens, frame), placed);
    }

    // Screens that share no span: two stacked, the lower one 1280 wide and 200 to the right, and
    // two side by side whose heights do not meet.
    void placementOnScreensOfDifferentSizes_data()
    {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("placed");
        const QList<QRect> stacked = {QRect(0, 0, 1920, 1080), QRect(200, 1080, 1280, 1024)};
        QTest::newRow("stacked, wider than both, over both") << stacked << QRect(0, 100, 5000, 1500) << QRect(200, 100, 1280, 1500);
        QTest::newRow("stacked, wider than both, over the upper") << stacked << QRect(0, 100, 5000, 600) << QRect(0, 100, 1920, 600);
        const QList<QRect> apart = {QRect(0, 0, 1920, 1080), QRect(1920, 1080, 1280, 1024)};
        QTest::newRow("apart, larger than both") << apart << QRect(0, 0, 100000, 100000) << QRect(0, 0, 3200, 2104);
    }
    void placementOnScreensOfDifferentSizes()
    {
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, saved);
        QFETCH(QRect, placed);
        QCOMPARE(PlaceOnScreens(saved, QSize(200, 100), QSize(1440, 810), screens), placed);
    }

    // Without screens to go by, only a size that cannot be used is mended: it takes the fallback
    // at its saved place; any other stays, however large.
    void placementWithoutScreens_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("usable") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
        QTest::newRow("larger than any screen") << QRect(-50, -50, 100000, 100000) << QRect(-50, -50, 100000, 100000);
        QTest::newRow("narrower than the smallest") << QRect(100, 100, 150, 600) << QRect(100, 100, 1440, 810);
        QTest::newRow("zero size") << QRect(-300, 40, 0, 0) << QRect(-300, 40, 1440, 810);
    }
    void placementWithoutScreens()
    {
        QFETCH(QRect, saved);
        QFETCH(QRect, placed);
        QCOMPARE(PlaceOnScreens(saved, QSize(200, 100), QSize(1440, 810), {}, QMargins(4, 30, 4, 4)), placed);
    }
};

QTEST_GUILESS_MAIN(tst_FrameLayout)
#include "tst_framelayout.moc"
