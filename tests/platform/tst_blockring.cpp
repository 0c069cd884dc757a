#include "platform/blockring.h"

#include <QTest>

#include <cstring>
#include <thread>
#include <vector>

using platform::BlockRing;

namespace {

// Reads every block as consumer c, checking that block k holds the number k; returns how many came
// in order, or -1 at the first one out of order.
long long consume(BlockRing &ring, unsigned c, bool slow)
{
    long long expected = 0;
    const unsigned char *data;
    size_t length;
    while (ring.nextBlock(c, data, length)) {
        long long k;
        std::memcpy(&k, data, sizeof k);
        if (k != expected || length != sizeof k)
            return -1;
        ++expected;
        if (slow && expected % 97 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        ring.release(c);
    }
    return expected;
}

} // namespace

class tst_BlockRing : public QObject
{
    Q_OBJECT
private slots:
    // Every consumer gets every block in order, a fast one and a slow one alike, however often the
    // ring wraps and the producer waits for room; an end of stream ends them all.
    void everyConsumerSeesEveryBlockInOrder_data()
    {
        QTest::addColumn<unsigned>("ringSlots");
        QTest::newRow("one slot") << 1u;
        QTest::newRow("odd") << 3u;
        QTest::newRow("32") << 32u;
    }
    void everyConsumerSeesEveryBlockInOrder()
    {
        QFETCH(unsigned, ringSlots);
        const long long count = 20000;
        BlockRing ring(ringSlots, sizeof(long long), 2);
        long long seen[2] = {0, 0};
        std::thread fast([&] { seen[0] = consume(ring, 0, false); });
        std::thread slow([&] { seen[1] = consume(ring, 1, true); });
        for (long long k = 0; k < count; ++k) {
            std::memcpy(ring.nextFree(), &k, sizeof k);
            ring.publish(sizeof k);
        }
        ring.nextFree();
        ring.publish(0);
        fast.join();
        slow.join();
        QCOMPARE(seen[0], count);
        QCOMPARE(seen[1], count);
    }

    // A stop ends the consumers at once, also one that waits for a block.
    void stopEndsWaitingConsumers()
    {
        BlockRing ring(4, 8, 2);
        long long seen[2] = {-2, -2};
        std::thread a([&] { seen[0] = consume(ring, 0, false); });
        std::thread b([&] { seen[1] = consume(ring, 1, false); });
        const long long k = 0;
        std::memcpy(ring.nextFree(), &k, sizeof k);
        ring.publish(sizeof k);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ring.stop();
        a.join();
        b.join();
        QVERIFY(seen[0] >= 0 && seen[0] <= 1);
        QVERIFY(seen[1] >= 0 && seen[1] <= 1);
    }
};

QTEST_APPLESS_MAIN(tst_BlockRing)
#include "tst_blockring.moc"
