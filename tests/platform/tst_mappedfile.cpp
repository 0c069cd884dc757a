#include "platform/mappedfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

class tst_MappedFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return f.fileName();
    }

private slots:
    void bytesAndKinds()
    {
        const QByteArray bytes = QByteArray(100000, 'x') + "end";
        const platform::MappedFile file(write("a.bin", bytes));
        QCOMPARE(file.status(), platform::RegularFileRead::Ok);
        QVERIFY(file.isMapped());
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(file.data()), qsizetype(file.size())), bytes);
        QVERIFY(!file.damaged());

        const platform::MappedFile empty(write("empty.bin", QByteArray()));
        QCOMPARE(empty.status(), platform::RegularFileRead::Ok);
        QCOMPARE(empty.size(), size_t(0));

        QCOMPARE(platform::MappedFile(m_dir.filePath("missing")).status(), platform::RegularFileRead::OpenFailed);
        QCOMPARE(platform::MappedFile(m_dir.path()).status(), platform::RegularFileRead::NotRegular);
        const QString fifo = m_dir.filePath("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(platform::MappedFile(fifo).status(), platform::RegularFileRead::NotRegular);  // at once
    }

    // A file cut short by another program while it is mapped: its lost pages read as zeros instead
    // of ending the process, and the mapping says it was damaged.
    void truncatedWhileMapped()
    {
        const long page = ::sysconf(_SC_PAGESIZE);
        const QString path = write("b.bin", QByteArray(int(page) * 8, char(7)));
        const platform::MappedFile file(path);
        QVERIFY(file.isMapped());
        QVERIFY(QFile::resize(path, page));
        QCOMPARE(int(file.data()[0]), 7);
        QVERIFY(!file.damaged());
        const uint8_t *lost = file.data() + page * 3;
        QVERIFY(std::all_of(lost, lost + page, [](uint8_t b) { return b == 0; }));
        QCOMPARE(int(file.data()[page * 7 + 5]), 0);
        QVERIFY(file.damaged());
        const platform::MappedFile other(write("c.bin", "abc"));
        QVERIFY(!other.damaged());  // the mark is the damaged file's alone
    }
};

QTEST_MAIN(tst_MappedFile)
#include "tst_mappedfile.moc"
