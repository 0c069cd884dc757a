#include "platform/parallelrange.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

class tst_ParallelRange : public QObject
{
    Q_OBJECT

private slots:
    // Every item is handed to exactly one band, whether the job is cut into bands or run whole.
    void everyItemOnce_data()
    {
        QTest::addColumn<uint>("items");
        QTest::addColumn<qulonglong>("workPerItem");
        QTest::newRow("empty") << 0u << qulonglong(1);
        QTest::newRow("too small to share") << 5u << qulonglong(10);
        QTest::newRow("one item, much work") << 1u << qulonglong(40000);
        QTest::newRow("rows of a picture") << 2000u << qulonglong(3510 * 13);
        QTest::newRow("fewer items than bands") << 7u << qulonglong(30000);
    }
    void everyItemOnce()
    {
        QFETCH(uint, items);
        QFETCH(qulonglong, workPerItem);
        std::vector<std::atomic<int>> seen(items);
        std::atomic<int> badRanges{0};
        platform::parallelRange(items, workPerItem, 1000, [&](uint32_t first, uint32_t last) {
            if (first > last || last > items)
                badRanges.fetch_add(1);
            for (uint32_t i = first; i < last && i < items; ++i)
                seen[i].fetch_add(1);
        });
        QCOMPARE(badRanges.load(), 0);
        for (uint32_t i = 0; i < items; ++i)
            QCOMPARE(seen[i].load(), 1);
    }

    // Jobs from several threads at once all finish, each with all its bands: one has the threads
    // that wait for work, the others do theirs alone.
    void callersAtOnce()
    {
        constexpr uint32_t kItems = 4000;
        std::vector<std::vector<std::atomic<int>>> seen(4);
        for (auto &s : seen)
            s = std::vector<std::atomic<int>>(kItems);
        std::vector<std::thread> callers;
        for (size_t c = 0; c < seen.size(); ++c)
            callers.emplace_back([&, c] {
                for (int round = 0; round < 20; ++round)
                    platform::parallelRange(kItems, 1 << 20, 1 << 18, [&](uint32_t first, uint32_t last) {
                        for (uint32_t i = first; i < last; ++i)
                            seen[c][i].fetch_add(1);
                    });
            });
        for (std::thread &t : callers)
            t.join();
        for (const auto &s : seen)
            for (const std::atomic<int> &n : s)
                QCOMPARE(n.load(), 20);
    }
};

QTEST_GUILESS_MAIN(tst_ParallelRange)
#include "tst_parallelrange.moc"
