/*
 * Checks platform::digestFile against QCryptographicHash and platform::DirWalk against a small
 * tree on disk. The digest tests write a generated file into a temporary folder, hash it by path,
 * then compare the status, the two digests and the byte counters. A test can pass its own read
 * function, which calls the real read() but can fail, shorten a piece or raise the cancel flag at
 * a chosen moment. Each test builds its own folder, so they share no state and need no order among
 * themselves.
 */
#include "platform/digest.h"
#include "platform/dirwalk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// Byte i is the low byte of i * 7 + i / 251. The first term alone would repeat every 256 bytes;
// the second shifts it, so byte 0 is 0 but byte 256 is 1792 + 1, which gives 1.
QByteArray pattern(qsizetype size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

// Plain copies of what digestFile leaves in its atomics, so that tests can compare them directly.
struct Run
{
    platform::FileDigests result;
    int64_t size = 0;
    int64_t done = 0;
};

// With cancel true the flag is already up when digestFile starts. A test that must raise it midway
// cannot use this helper, as the flag is local here.
Run digest(const QString &path, const platform::DigestReadFunction &read = {}, bool cancel = false)
{
    std::atomic<int64_t> size{0}, done{0};
    std::atomic<bool> stop{cancel};
    Run r;
    r.result = platform::digestFile(path, size, done, stop, read);
    r.size = size;
    r.done = done;
    return r;
}

} // namespace

class tst_Digest : public QObject
{
    Q_OBJECT
private slots:
    void knownValues_data()
    {
        QTest::addColumn<qsizetype>("size");
        // The sizes sit around the block edges: nothing, less than a block, exactly one, one byte
        // over, and five blocks with a short tail of 17.
        const qsizetype block = qsizetype(platform::kDigestBlockSize);
        QTest::newRow("empty") << qsizetype(0);
        QTest::newRow("one byte") << qsizetype(1);
        QTest::newRow("one block") << block;
        QTest::newRow("block plus one") << block + 1;
        QTest::newRow("several blocks and a bit") << 5 * block + 17;
    }
    void knownValues()
    {
        QFETCH(qsizetype, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"f"_qs);
        const QByteArray data = pattern(size);
        {
            // The inner scope closes the file, which flushes QFile's buffer; without it the digest
            // could read a file that is still short.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        }
        const Run r = digest(path);
        QCOMPARE(r.result.status, platform::FileDigests::Ok);
        QCOMPARE(r.result.md5, QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper()));
        QCOMPARE(r.result.sha1, QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex().toUpper()));
        QCOMPARE(r.size, int64_t(size));
        QCOMPARE(r.done, int64_t(size));
        // Fixed values for empty input, so this case does not rest on QCryptographicHash alone.
        if (size == 0) {
            QCOMPARE(r.result.md5, u"D41D8CD98F00B204E9800998ECF8427E"_qs);
            QCOMPARE(r.result.sha1, u"DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"_qs);
        }
    }

    void failures()
    {
        QTemporaryDir dir;
        // On Linux a folder can be opened read-only and gives EISDIR only when read, yet the
        // status expected here is OpenFailed, not ReadFailed.
        Run r = digest(dir.path());
        QCOMPARE(r.result.status, platform::FileDigests::OpenFailed);
        QCOMPARE(r.result.error, (unsigned long)EISDIR);
        QVERIFY(r.result.md5.isEmpty() && r.result.sha1.isEmpty());

        r = digest(dir.filePath(u"missing"_qs));
        QCOMPARE(r.result.status, platform::FileDigests::OpenFailed);
        QCOMPARE(r.result.error, (unsigned long)ENOENT);

        // A read that fails after two good blocks gives the error and no digests of the part read.
        const QString path = dir.filePath(u"f"_qs);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pattern(4 * qsizetype(platform::kDigestBlockSize)));
        }
        int calls = 0;
        r = digest(path, [&](int fd, void *buffer, size_t size) -> ssize_t {
            // Calls 1 and 2 read normally and the third fails, in the middle of a file of four
            // blocks.
            if (++calls > 2) {
                errno = EIO;
                return -1;
            }
            return ::read(fd, buffer, size);
        });
        QCOMPARE(r.result.status, platform::FileDigests::ReadFailed);
        QCOMPARE(r.result.error, (unsigned long)EIO);
        QVERIFY(r.result.md5.isEmpty() && r.result.sha1.isEmpty());
        // The counter keeps the two blocks read before the error, although their digests are
        // withheld.
        QCOMPARE(r.done, 2 * int64_t(platform::kDigestBlockSize));

        // Cancel is seen after the block in hand.
        r = digest(path, {}, true);
        QCOMPARE(r.result.status, platform::FileDigests::Cancelled);
        QVERIFY(r.result.md5.isEmpty() && r.result.sha1.isEmpty());
        QCOMPARE(r.done, int64_t(platform::kDigestBlockSize));
    }

    // A cancel that comes after the last block, while the end of the file is being read, still gives
    // no digests; one that comes on the first of many blocks stops the read there.
    void cancelAtTheEnd()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"f"_qs);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pattern(3 * qsizetype(platform::kDigestBlockSize)));
        }
        std::atomic<int64_t> size{0}, done{0};
        std::atomic<bool> cancel{false};
        // read() returns 0 only at the end of the file, so the flag goes up after all three blocks
        // have been delivered.
        const auto atEnd = [&](int fd, void *buffer, size_t n) -> ssize_t {
            const ssize_t got = ::read(fd, buffer, n);
            if (got == 0)
                cancel = true;
            return got;
        };
        platform::FileDigests r = platform::digestFile(path, size, done, cancel, atEnd);
        QCOMPARE(r.status, platform::FileDigests::Cancelled);
        QVERIFY(r.md5.isEmpty() && r.sha1.isEmpty());
        // The counter reaches the full size even though the run is cancelled, so only the status
        // tells whether there are digests.
        QCOMPARE(done.load(), 3 * int64_t(platform::kDigestBlockSize));
    }

    // The digests are those of the bytes in file order, whichever of the hashing threads is ahead:
    // a file many times the ring's size, read in short and uneven pieces.
    void longFileInUnevenReads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"f"_qs);
        // The extra 333 bytes keep the end of the file off a block boundary.
        const QByteArray data = pattern(qsizetype(platform::kDigestRingSlots) * 5 * qsizetype(platform::kDigestBlockSize) + 333);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        }
        int calls = 0;
        const Run r = digest(path, [&](int fd, void *buffer, size_t size) -> ssize_t {
            // The length asked for runs from 1 to size and is never 0, since a result of 0 would
            // pass for the end of the file. With size 4096 the first call asks for 1 + 7919 % 4096
            // = 3824 bytes, the second for 3551.
            return ::read(fd, buffer, std::min(size, size_t(1 + (++calls * 7919) % size)));
        });
        QCOMPARE(r.result.status, platform::FileDigests::Ok);
        QCOMPARE(r.result.md5, QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper()));
        QCOMPARE(r.result.sha1, QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex().toUpper()));
        QCOMPARE(r.done, int64_t(data.size()));
    }

    // The walker lists what is on disk and never enters a link.
    void dirWalk()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        QVERIFY(QDir(root).mkpath(u"sub"_qs));
        {
            QFile f(root + u"file"_qs);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("12345");
        }
        // The target is relative, so it resolves from the link's own folder, and its text is three
        // characters long.
        QVERIFY(QFile::link(u"sub"_qs, root + u"tosub"_qs));
        QMap<QString, QString> seen;
        platform::DirWalk walk(root);
        QVERIFY(walk.isOpen());
        platform::DirWalk::Entry e;
        // The map sorts by name, so the order in which the folder lists its entries does not
        // matter.
        while (walk.next(e))
            seen[QString::fromUtf8(e.name, e.nameLength)] = u"%1 %2 %3"_qs.arg(e.isDir).arg(e.isLink).arg(e.size);
        // Each value reads "isDir isLink size". The file has its 5 bytes, a folder reports 0, and
        // the link reports 3, the length of "sub", and does not count as a folder although it
        // points to one. "." and ".." must not appear.
        QCOMPARE(seen, (QMap<QString, QString>{{u"file"_qs, u"0 0 5"_qs}, {u"sub"_qs, u"1 0 0"_qs}, {u"tosub"_qs, u"0 1 3"_qs}}));
        // Opening through the link is refused unless asked for, with or without the final '/'.
        QVERIFY(!platform::DirWalk(root + u"tosub/"_qs).isOpen());
        // The spelling matters because a final '/' makes the kernel's path lookup follow the link.
        QVERIFY(!platform::DirWalk(root + u"tosub"_qs).isOpen());
        QVERIFY(platform::DirWalk(root + u"tosub/"_qs, true).isOpen());
        QCOMPARE(platform::DirWalk(root + u"file"_qs).error(), ENOTDIR);
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(tst_Digest)
#include "tst_digest.moc"
