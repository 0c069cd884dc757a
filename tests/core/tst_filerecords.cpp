/*
 * Checks the order SortFileRecords gives and the comparison beneath it. Small arrays with a
 * written-out order pin down the rules of the modes, large presorted and reversed ones check every
 * neighbouring pair, and random records go through both SortFileRecords and
 * referenceSortFileRecords, whose results must agree field by field. Ranges are given as first and
 * last index, both included.
 */
#include "core/filerecords.h"
#include "referencesort.h"

#include <QTest>

#include <random>

namespace {

FileRecordArray records(std::initializer_list<tagLSFILNFO> list) { return FileRecordArray(list); }

QStringList names(const FileRecordArray &a)
{
    QStringList out;
    for (const auto &r : a)
        out << r.strName;
    return out;
}

// Takes the array by value, so the caller's records stay as they were and one input can serve
// several modes. The last index belongs to the range, so an empty array gives 0 to -1.
FileRecordArray sorted(FileRecordArray a, int mode)
{
    SortFileRecords(a, 0, a.size() - 1, mode);
    return a;
}

} // namespace

class tst_FileRecords : public QObject
{
    Q_OBJECT
private slots:
    void workedExamples_data()
    {
        QTest::addColumn<FileRecordArray>("input");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        // The fields are name, size, time of the last write and the folder flag. '_' (0x5F) lies
        // between 'Z' and 'a': _temp comes first because letters compare as lower case; folded to
        // upper case it would come last.
        const auto files = records({{u"Zeta"_qs, 0, 0, false}, {u"_temp"_qs, 0, 0, false}, {u"alpha"_qs, 0, 0, false}});
        QTest::newRow("name") << files << int(SORT_NAME) << QStringList{u"_temp"_qs, u"alpha"_qs, u"Zeta"_qs};
        QTest::newRow("name desc") << files << int(SORT_NAME_DESC) << QStringList{u"Zeta"_qs, u"alpha"_qs, u"_temp"_qs};
        const auto three = records({{u"x.txt"_qs, 10, 100, false}, {u"w.txt"_qs, 10, 200, false}, {u"y.txt"_qs, 5, 300, false}});
        QTest::newRow("size") << three << int(SORT_SIZE) << QStringList{u"y.txt"_qs, u"x.txt"_qs, u"w.txt"_qs};
        QTest::newRow("size desc") << three << int(SORT_SIZE_DESC) << QStringList{u"x.txt"_qs, u"w.txt"_qs, u"y.txt"_qs};
        QTest::newRow("time") << three << int(SORT_TIME) << QStringList{u"x.txt"_qs, u"w.txt"_qs, u"y.txt"_qs};
        QTest::newRow("time desc") << three << int(SORT_TIME_DESC) << QStringList{u"y.txt"_qs, u"w.txt"_qs, u"x.txt"_qs};
        // Equal sizes leave the order to the names, in both directions alike: descending code
        // units with case counted, so 'b' (0x62), 'G' (0x47), 'A' (0x41). The pair that differs
        // only in case follows the same rule.
        const auto dirs = records({{u"Alpha"_qs, 0, 0, true}, {u"beta"_qs, 0, 0, true}, {u"Gamma"_qs, 0, 0, true}});
        QTest::newRow("folders size") << dirs << int(SORT_SIZE) << QStringList{u"beta"_qs, u"Gamma"_qs, u"Alpha"_qs};
        QTest::newRow("folders size desc") << dirs << int(SORT_SIZE_DESC) << QStringList{u"beta"_qs, u"Gamma"_qs, u"Alpha"_qs};
        const auto cased = records({{u"A.TXT"_qs, 7, 1, false}, {u"a.txt"_qs, 7, 1, false}});
        QTest::newRow("case tie size") << cased << int(SORT_SIZE) << QStringList{u"a.txt"_qs, u"A.TXT"_qs};
        QTest::newRow("case tie size desc") << cased << int(SORT_SIZE_DESC) << QStringList{u"a.txt"_qs, u"A.TXT"_qs};
        const auto old = records({{u"new"_qs, 0, 5, false}, {u"old"_qs, 0, -100, false}});
        QTest::newRow("before 1970") << old << int(SORT_TIME) << QStringList{u"old"_qs, u"new"_qs};
    }
    void workedExamples()
    {
        QFETCH(FileRecordArray, input);
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        QCOMPARE(names(sorted(input, mode)), expected);
    }
    void emptyAndSingle()
    {
        FileRecordArray none;
        SortFileRecords(none, 0, -1, SORT_NAME);
        QVERIFY(none.isEmpty());
        auto one = records({{u"a"_qs, 1, 1, false}});
        SortFileRecords(one, 0, 0, SORT_SIZE);
        QCOMPARE(names(one), QStringList{u"a"_qs});
    }
    void unknownModeComparesNothing()
    {
        const tagLSFILNFO a{u"a"_qs, 1, 1, false}, b{u"b"_qs, 2, 2, false};
        QCOMPARE(CompareFileRecords(a, b, 0), 0);
        QCOMPARE(CompareFileRecords(b, a, 7), 0);
    }
    void largeOrderedAndReversedInputs()
    {
        for (bool reversed : {false, true}) {
            FileRecordArray a;
            for (int i = 0; i < 20000; ++i) {
                // Size and time follow this order, but names compare as text ("10" before "2"), so
                // the name modes get a differently arranged input.
                const int k = reversed ? 20000 - i : i;
                a.append({QString::number(k), k, k, false});
            }
            for (int mode = SORT_NAME; mode <= SORT_TIME_DESC; ++mode) {
                auto s = sorted(a, mode);
                // A result of 1 means the first record belongs before the second, so 0 here says
                // that no record belongs before its predecessor.
                for (qsizetype i = 1; i < s.size(); ++i)
                    QCOMPARE(CompareFileRecords(s[i], s[i - 1], mode), 0);
            }
        }
    }

    // The sort on keys gives the order of the plain algorithm, record for record, in every mode and
    // on a sub-range: names that differ only in case (whose order the partitioning decides), only
    // past the packed units, or that are a prefix of another; names with characters outside ASCII
    // and between Z and a; many equal sizes and times.
    void sameOrderAsThePlainAlgorithm()
    {
        std::mt19937 rng(1104);
        static const char16_t *const stems[] = {u"", u"a", u"A", u"IMG_", u"img_", u"abcd", u"ABCDEFG", u"abcdefgh",
                                                u"abcdefghij", u"_x", u"[", u"Zeta", u"\u00e9t\u00e9", u"\u4e2d"};
        static const char16_t *const tails[] = {u"", u"1", u"0001", u"B", u"b", u".JPG", u".jpg", u"\uffff", u"~"};
        FileRecordArray input;
        for (int i = 0; i < 3000; ++i) {
            tagLSFILNFO r;
            // The 14 and 9 are the lengths of the two arrays and must change with them. About one
            // name in three also gets a number.
            r.strName = QString::fromUtf16(stems[rng() % 14]) + QString::fromUtf16(tails[rng() % 9])
                + (rng() % 3 ? QString() : QString::number(rng() % 50));
            if (r.strName.isEmpty())
                r.strName = u"e"_qs;
            r.bIsDir = rng() % 4 == 0;
            r.nSize = r.bIsDir ? 0 : int64_t(rng() % 5) - 1;
            r.tLastWrite = int64_t(rng() % 7) - 3;
            input.append(r);
        }
        // Modes 0 and 7 find all records equal, yet the pivot swaps still move them: a, b, c comes
        // out as b, a, c. The fast sort has to reproduce that too.
        for (int mode = 0; mode <= 7; ++mode) {
            for (const auto &[lo, hi] : {std::pair<qsizetype, qsizetype>{0, input.size() - 1}, {17, 2016}}) {
                FileRecordArray fast = input, plain = input;
                SortFileRecords(fast, lo, hi, mode);
                referenceSortFileRecords(plain, lo, hi, mode);
                // Covers the whole input even for the range 17 to 2016, so that a record moved
                // outside the range is noticed.
                for (qsizetype i = 0; i < input.size(); ++i) {
                    QCOMPARE(fast[i].strName, plain[i].strName);
                    QCOMPARE(fast[i].nSize, plain[i].nSize);
                    QCOMPARE(fast[i].tLastWrite, plain[i].tLastWrite);
                    QCOMPARE(fast[i].bIsDir, plain[i].bIsDir);
                }
            }
        }
    }
};

QTEST_APPLESS_MAIN(tst_FileRecords)
#include "tst_filerecords.moc"
