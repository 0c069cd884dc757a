// The viewer's fit of a picture into its limits.
#include "viewer/fitsize.h"

#include <QtTest>

// Runs FitImageSize over a table of picture sizes and limits and compares the exact size it
// returns. A picture is shrunk to the tighter limit, left alone when it already fits, and given as
// 0 x 0 when a limit is 0 or negative.
class tst_FitSize : public QObject
{
    Q_OBJECT
private slots:
    void fit_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("limits");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("wider than the box") << QSize(640, 480) << QSize(500, 500) << QSize(500, 375);
        QTest::newRow("fits already") << QSize(400, 300) << QSize(500, 500) << QSize(400, 300);
        // The width limit alone would give 1000 x 1333, still too tall, so the height decides:
        // 3000 * 700 / 4000 = 525.
        QTest::newRow("both limits apply") << QSize(3000, 4000) << QSize(1000, 700) << QSize(525, 700);
        QTest::newRow("limit 0") << QSize(640, 480) << QSize(0, 500) << QSize(0, 0);
        QTest::newRow("height limit 0") << QSize(640, 480) << QSize(500, 0) << QSize(0, 0);
        QTest::newRow("negative limits count as 0") << QSize(640, 480) << QSize(-200, -1) << QSize(0, 0);
        QTest::newRow("no picture") << QSize(0, 0) << QSize(500, 500) << QSize(0, 0);
        QTest::newRow("very wide keeps a row") << QSize(10000, 10) << QSize(500, 500) << QSize(500, 1);
        QTest::newRow("very tall keeps a column") << QSize(10, 10000) << QSize(500, 500) << QSize(1, 500);
        // 60000 * 40000 is 2,400,000,000, more than a signed 32-bit int holds, before the division
        // by 50000 gives 48000.
        QTest::newRow("large limits do not overflow") << QSize(60000, 50000) << QSize(100000, 40000) << QSize(48000, 40000);
    }
    void fit()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, limits);
        QFETCH(QSize, shown);
        QCOMPARE(FitImageSize(picture.width(), picture.height(), limits.width(), limits.height()), shown);
    }
};

QTEST_APPLESS_MAIN(tst_FitSize)
#include "tst_fitsize.moc"
