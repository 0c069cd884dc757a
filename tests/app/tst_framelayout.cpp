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
        QTest::newRow("side by side 1001x700") << 0 << QSize(1001, 700) << QRect(0, -1, 500, 701)
                                               << QRect(500, -1, 501, 701) << none;
        QTest::newRow("single 1001x700") << 1 << QSize(1001, 700) << QRect(0, -1, 1001, 701) << none << none;
        // Rows -1..344, the strip 345..354, the second panel 355..699.
        QTest::newRow("stacked 1001x700") << 2 << QSize(1001, 700) << QRect(0, -1, 1001, 346)
                                          << QRect(0, 355, 1001, 345) << QRect(0, 345, 1001, 10);
        QTest::newRow("stacked odd height 701") << 2 << QSize(1001, 701) << QRect(0, -1, 1001, 346)
                                                << QRect(0, 355, 1001, 346) << QRect(0, 345, 1001, 10);
        QTest::newRow("side by side zero") << 0 << QSize(0, 0) << QRect(0, -1, 0, 1) << QRect(0, -1, 0, 1) << none;
        QTest::newRow("single zero") << 1 << QSize(0, 0) << QRect(0, -1, 0, 1) << none << none;
        // Too small to stack: the sizes that would be negative are 0.
        QTest::newRow("stacked zero") << 2 << QSize(0, 0) << QRect(0, -1, 0, 0) << QRect(0, 5, 0, 0)
                                      << QRect(0, -5, 0, 10);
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
        QTest::addColumn<QRect>("placed");
        // Two monitors side by side; the second is 1280 x 1024 and stands 100 pixels lower. A window
        // needs 200 x 100 at least and is 1440 x 810 when nothing was saved.
        QTest::newRow("on the first") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
        QTest::newRow("filling the second") << QRect(1920, 100, 1280, 1024) << QRect(1920, 100, 1280, 1024);
        QTest::newRow("the smallest") << QRect(100, 100, 200, 100) << QRect(100, 100, 200, 100);
        // Whole on the screen it mostly lies on.
        QTest::newRow("across both, mostly the second") << QRect(1800, 300, 800, 600) << QRect(1920, 300, 800, 600);
        QTest::newRow("partly off") << QRect(-700, -500, 800, 600) << QRect(0, 0, 800, 600);
        QTest::newRow("off the bottom") << QRect(300, 900, 800, 600) << QRect(300, 480, 800, 600);
        // Off every screen: onto the nearest.
        QTest::newRow("right of both") << QRect(4000, 400, 800, 600) << QRect(2400, 400, 800, 600);
        QTest::newRow("left of both") << QRect(-3000, 200, 800, 600) << QRect(0, 200, 800, 600);
        QTest::newRow("below the second") << QRect(2500, 3000, 800, 600) << QRect(2400, 524, 800, 600);
        QTest::newRow("above the first") << QRect(10, -5000, 300, 200) << QRect(10, 0, 300, 200);
        // No larger than that screen, and then whole on it, even where both together are larger.
        QTest::newRow("bigger than the screen") << QRect(-9000, 0, 3000, 3000) << QRect(0, 0, 1920, 1080);
        QTest::newRow("larger than both, on them") << QRect(0, 0, 100000, 100000) << QRect(0, 0, 1920, 1080);
        QTest::newRow("larger than both, shifted") << QRect(100, 100, 100000, 100000) << QRect(0, 0, 1920, 1080);
        QTest::newRow("larger than both, across") << QRect(-50000, -50000, 100000, 100000)
                                                  << QRect(0, 0, 1920, 1080);
        QTest::newRow("wider than both") << QRect(100, 100, 5000, 600) << QRect(0, 100, 1920, 600);
        QTest::newRow("taller than the second") << QRect(2000, 0, 600, 2000) << QRect(2000, 100, 600, 1024);
        // No usable size: the size of a window with nothing saved, at the saved place, then as above.
        const auto edges = [](int32_t left, int32_t top, int32_t right, int32_t bottom) {
            platform::WindowPlacement wp;
            wp.left = left;
            wp.top = top;
            wp.right = right;
            wp.bottom = bottom;
            return wp.normalRect();
        };
        QTest::newRow("far off above the left, both edges") << edges(-2000000000, -2000000000, -1999000000, -1999200000)
                                                             << QRect(0, 0, 1440, 810);
        QTest::newRow("far off below the right, both edges") << edges(300000000, 300000000, 300001000, 300000800)
                                                             << QRect(1920, 314, 1280, 810);
        QTest::newRow("inverted") << edges(800, 600, 100, 100) << QRect(480, 270, 1440, 810);
        QTest::newRow("zero size") << QRect(100, 100, 0, 0) << QRect(100, 100, 1440, 810);
        QTest::newRow("zero height") << QRect(100, 100, 800, 0) << QRect(100, 100, 1440, 810);
        QTest::newRow("narrower than the smallest") << QRect(100, 100, 150, 600) << QRect(100, 100, 1440, 810);
        QTest::newRow("lower than the smallest") << QRect(100, 100, 800, 19) << QRect(100, 100, 1440, 810);
    }
    void placementOnScreens()
    {
        const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 100, 1280, 1024)};
        const QSize minimum(200, 100), fallback(1440, 810);
        QFETCH(QRect, saved);
        QFETCH(QRect, placed);
        QCOMPARE(MoveOntoScreens(saved, minimum, fallback, screens), placed);
        // Without screens to go by, only a size that cannot be used is mended.
        const bool usable = saved.width() >= minimum.width() && saved.height() >= minimum.height();
        QCOMPARE(MoveOntoScreens(saved, minimum, fallback, {}), QRect(saved.topLeft(), usable ? saved.size() : fallback));
    }
};

QTEST_GUILESS_MAIN(tst_FrameLayout)
#include "tst_framelayout.moc"
