#include "core/filerecords.h"

#include <QTest>

namespace {

FileRecordArray records(std::initializer_list<tagLSFILNFO> list) { return FileRecordArray(list); }

QStringList names(const FileRecordArray &a)
{
    QStringList out;
    for (const auto &r : a)
        out << r.strName;
    return out;
}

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
        const auto files = records({{u"Zeta"_qs, 0, 0, false}, {u"_temp"_qs, 0, 0, false}, {u"alpha"_qs, 0, 0, false}});
        QTest::newRow("name") << files << int(SORT_NAME) << QStringList{u"_temp"_qs, u"alpha"_qs, u"Zeta"_qs};
        QTest::newRow("name desc") << files << int(SORT_NAME_DESC) << QStringList{u"Zeta"_qs, u"alpha"_qs, u"_temp"_qs};
        const auto three = records({{u"x.txt"_qs, 10, 100, false}, {u"w.txt"_qs, 10, 200, false}, {u"y.txt"_qs, 5, 300, false}});
        QTest::newRow("size") << three << int(SORT_SIZE) << QStringList{u"y.txt"_qs, u"x.txt"_qs, u"w.txt"_qs};
        QTest::newRow("size desc") << three << int(SORT_SIZE_DESC) << QStringList{u"x.txt"_qs, u"w.txt"_qs, u"y.txt"_qs};
        QTest::newRow("time") << three << int(SORT_TIME) << QStringList{u"x.txt"_qs, u"w.txt"_qs, u"y.txt"_qs};
        QTest::newRow("time desc") << three << int(SORT_TIME_DESC) << QStringList{u"y.txt"_qs, u"w.txt"_qs, u"x.txt"_qs};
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
                const int k = reversed ? 20000 - i : i;
                a.append({QString::number(k), k, k, false});
            }
            for (int mode = SORT_NAME; mode <= SORT_TIME_DESC; ++mode) {
                auto s = sorted(a, mode);
                for (qsizetype i = 1; i < s.size(); ++i)
                    QCOMPARE(CompareFileRecords(s[i], s[i - 1], mode), 0);
            }
        }
    }
};

QTEST_APPLESS_MAIN(tst_FileRecords)
#include "tst_filerecords.moc"
