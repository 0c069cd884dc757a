#include "app/framelayout.h"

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
        // Two monitors side by side; the second is 1280 x 1024 and stands 100 pixels lower.
        QTest::newRow("on the first") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
        QTest::newRow("across both") << QRect(1800, 300, 800, 600) << QRect(1800, 300, 800, 600);
        QTest::newRow("partly off") << QRect(-700, -500, 800, 600) << QRect(-700, -500, 800, 600);
        QTest::newRow("right of both") << QRect(4000, 400, 800, 600) << QRect(2400, 400, 800, 600);
        QTest::newRow("left of both") << QRect(-3000, 200, 800, 600) << QRect(0, 200, 800, 600);
        QTest::newRow("below the second") << QRect(2500, 3000, 800, 600) << QRect(2400, 524, 800, 600);
        QTest::newRow("above the first") << QRect(10, -5000, 300, 200) << QRect(10, 0, 300, 200);
        QTest::newRow("bigger than the screen") << QRect(-9000, 0, 3000, 3000) << QRect(0, 0, 1920, 1080);
        // No larger than both screens together, wherever it stands.
        QTest::newRow("larger than both, on them") << QRect(0, 0, 100000, 100000) << QRect(0, 0, 3200, 1124);
        QTest::newRow("larger than both, across") << QRect(-50000, -50000, 100000, 100000)
                                                  << QRect(0, 0, 1920, 1080);
        QTest::newRow("wider than both") << QRect(100, 100, 5000, 600) << QRect(100, 100, 3200, 600);
    }
    void placementOnScreens()
    {
        const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 100, 1280, 1024)};
        QFETCH(QRect, saved);
        QTEST(MoveOntoScreens(saved, screens), "placed");
        QCOMPARE(MoveOntoScreens(saved, {}), saved);
    }
};

QTEST_GUILESS_MAIN(tst_FrameLayout)
#include "tst_framelayout.moc"
