#include "platform/dirwalk.h"
#include "platform/fileio.h"
#include "platform/folderpath.h"
#include "platform/lockholders.h"

#include "support/filefixture.h"

#include <QTest>

#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <thread>

#include <linux/capability.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/time.h>

using namespace fixture;

namespace {

// Takes from the calling thread (capabilities are a thread's own) the right to lease files it does
// not own.
bool dropLeaseRight()
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_LEASE / 32].effective &= ~(1u << (CAP_LEASE % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

// A child that opens the file for writing once something reads it (the copy of a move has begun) and
// keeps it open until the object dies: a program that comes while the file is copied.
class WriterOnFirstRead
{
public:
    explicit WriterOnFirstRead(const QString &path)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_opened) != 0)
            return;
        const QByteArray p = native(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_NAME, "dovwriter");
            const int watch = inotify_init1(IN_CLOEXEC);
            const bool ok = watch >= 0 && inotify_add_watch(watch, p.constData(), IN_ACCESS) >= 0;
            (void)!::write(ready[1], ok ? "1" : "0", 1);
            char event[sizeof(inotify_event) + NAME_MAX + 1];
            (void)!::read(watch, event, sizeof event);
            const int fd = ::open(p.constData(), O_WRONLY | O_APPEND);
            (void)!::write(m_opened[1], fd >= 0 ? "1" : "0", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        ::close(m_opened[1]);
        char c = 0;
        m_ok = m_pid > 0 && ::read(ready[0], &c, 1) == 1 && c == '1';
        ::close(ready[0]);
    }
    ~WriterOnFirstRead()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_opened[0]);
    }
    bool ok() const { return m_ok; }
    // Whether it opened the file while the file still had its name.
    bool opened()
    {
        char c = 0;
        return ::read(m_opened[0], &c, 1) == 1 && c == '1';
    }

private:
    pid_t m_pid = -1;
    int m_opened[2] = {-1, -1};
    bool m_ok = false;
};

} // namespace

class tst_FileIo : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempTree> m_tmp;
    // A path in the current tree. Without a name it is the tree's folder itself, ending in '/', so
    // that a name can be appended directly.
    QString d(const QString &name = QString()) const { return m_tmp->path(name); }

private slots:
    // Qt Test calls this before every test function and again for every data row. Assigning the
    // new tree destroys the one before.
    void init()
    {
        m_tmp = std::make_unique<TempTree>();
        QVERIFY(m_tmp->isValid());
    }

    // The permission bits are the source's, also those the umask takes from new files; set-user-id
    // and the like are not carried over.
    void copyKeepsBytesModeAndTime_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("copied");
        QTest::newRow("0640") << 0640 << 0640;
        // With the umask of 022 set in the test, a newly created file would get 0644, so the copy
        // needs its mode set explicitly.
        QTest::newRow("0666, beyond the umask") << 0666 << 0666;
        QTest::newRow("read-only") << 0444 << 0444;
        QTest::newRow("set-user-id") << 04755 << 0755;
    }
    void copyKeepsBytesModeAndTime()
    {
        QFETCH(int, mode);
        QFETCH(int, copied);
        // A fixed umask makes the rows independent of the environment. It is put back before the
        // first check after the copy, because a failing QCOMPARE leaves the function at once.
        const mode_t before = ::umask(022);
        // Three megabytes and five bytes, so that the last piece of the copy is a short one.
        const QByteArray data = pattern(3 * 1024 * 1024 + 5);
        QVERIFY(writeFile(d("a"), data));
        setMode(d("a"), mode_t(mode));
        // Access time first, then modification time. The 123 nanoseconds would be lost by a copy
        // that keeps whole seconds.
        const struct timespec times[2] = {{1336145400, 0}, {1336145400, 123}};
        utimensat(AT_FDCWD, native(d("a")).constData(), times, 0);
        const int result = platform::copyFile(d("a"), d("b"), true);
        ::umask(before);
        QCOMPARE(result, 0);
        QCOMPARE(readFile(d("b")), data);
        QCOMPARE(modeOf(d("b")), mode_t(copied));
        platform::FileInfo info;
        QCOMPARE(platform::fileInfo(d("b"), info), 0);
        QCOMPARE(info.lastWrite, int64_t(1336145400));
        QCOMPARE(info.lastWriteNs, int64_t(123));
        QCOMPARE(entries(d()), QStringList({"a", "b"}));
    }

    void failIfExistsAndReplaceRules()
    {
        QVERIFY(writeFile(d("a"), "new"));
        QVERIFY(writeFile(d("b"), "old"));
        // The last arguments have opposite senses: true makes copyFile() fail if the target
        // exists, while true lets moveFile() replace it. Both calls here forbid replacing.
        QCOMPARE(platform::copyFile(d("a"), d("b"), true), EEXIST);
        QCOMPARE(platform::moveFile(d("a"), d("b"), false), EEXIST);
        QCOMPARE(readFile(d("b")), QByteArray("old"));
        // Read-only stops replacing, deleting and moving over, even for root, until it is cleared.
        QCOMPARE(platform::setReadOnly(d("b"), true), 0);
        QCOMPARE(platform::copyFile(d("a"), d("b"), false), EACCES);
        QCOMPARE(platform::moveFile(d("a"), d("b"), true), EACCES);
        QCOMPARE(platform::deleteFile(d("b")), EACCES);
        QCOMPARE(readFile(d("b")), QByteArray("old"));
        QCOMPARE(platform::setReadOnly(d("b"), false), 0);
        // Clearing read-only gives write permission back to the owner alone and not to everybody.
        QCOMPARE(modeOf(d("b")), mode_t(0644));
        QCOMPARE(platform::copyFile(d("a"), d("b"), false), 0);
        QCOMPARE(readFile(d("b")), QByteArray("new"));
        // Onto itself, by another name of the same file.
        QCOMPARE(::link(native(d("a")).constData(), native(d("hard")).constData()), 0);
        // Both names lead to one file, so comparing path texts would not notice it. Treating them
        // as two files could destroy the only content there is.
        QCOMPARE(platform::copyFile(d("a"), d("hard"), false), EINVAL);
        QCOMPARE(platform::copyFile(d("a"), d("./a"), false), EINVAL);
        QCOMPARE(platform::moveFile(d("a"), d("hard"), true), EINVAL);
        QCOMPARE(readFile(d("a")), QByteArray("new"));
        QCOMPARE(entries(d()), QStringList({"a", "b", "hard"}));
    }

    void linksAreCopiedMovedAndDeletedAsLinks()
    {
        // The folder behind the link holds a file whose survival is checked at the end: an
        // operation that followed the link would harm it.
        QVERIFY(makeDir(d("outside")));
        QVERIFY(writeFile(d("outside/keep"), "keep"));
        QVERIFY(makeLink(d("outside"), d("link")));
        // A relative target that does not exist. The copy must carry the text unchanged, neither
        // resolved nor refused.
        QVERIFY(makeLink("dangling-target", d("dangling")));
        QCOMPARE(platform::copyFile(d("link"), d("copy"), true), 0);
        QCOMPARE(QFile::symLinkTarget(d("copy")), d("outside"));
        QCOMPARE(platform::copyFile(d("dangling"), d("copy2"), true), 0);
        char buf[64] = {};
        // The target text is 15 characters long. readlink() writes no closing zero; the zeroed
        // buffer supplies it.
        QCOMPARE(::readlink(native(d("copy2")).constData(), buf, sizeof buf), ssize_t(15));
        QCOMPARE(QByteArray(buf), QByteArray("dangling-target"));
        platform::FileInfo info;
        // A final '/' normally makes the system follow a link, yet the link itself must be
        // described.
        QCOMPARE(platform::fileInfo(d("link/"), info), 0);
        QVERIFY(info.isLink && !info.isDir);
        QCOMPARE(platform::setReadOnly(d("link"), true), 0);
        // A plain chmod() follows links and would have made the folder outside read-only.
        QCOMPARE(modeOf(d("outside")), mode_t(0755));
        QCOMPARE(platform::deleteFile(d("link")), 0);
        QCOMPARE(platform::moveFile(d("copy"), d("moved"), false), 0);
        QCOMPARE(QFile::symLinkTarget(d("moved")), d("outside"));
        QCOMPARE(readFile(d("outside/keep")), QByteArray("keep"));
    }

    void oddNamesRoundTrip()
    {
        // A leading dash, a byte that is not valid UTF-8, a newline, a backslash and both kinds of
        // quotes: a legal file name that breaks careless conversion.
        const QString odd = platform::fromNativeName(QByteArray("-caf\xe9\n\\\"'"));
        QVERIFY(writeFile(d(odd), "x"));
        QList<platform::FileInfo> list;
        QCOMPARE(platform::listFolder(d(), list), 0);
        // The entries "." and ".." are not part of the list.
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).name, odd);
        QCOMPARE(platform::copyFile(d(odd), d(odd + "2"), true), 0);
        QCOMPARE(platform::moveFile(d(odd + "2"), d(odd + "3"), false), 0);
        QCOMPARE(platform::deleteFile(d(odd)), 0);
        QCOMPARE(readFile(d(odd + "3")), QByteArray("x"));
    }

    void foldersAndMountPoints()
    {
        QCOMPARE(platform::createFolder(d("f")), 0);
        QCOMPARE(platform::createFolder(d("f/")), EEXIST);
        QVERIFY(writeFile(d("f/x"), "x"));
        QCOMPARE(platform::removeFolder(d("f/")), ENOTEMPTY);
        QCOMPARE(platform::deleteFile(d("f")), EISDIR);
        QCOMPARE(platform::copyFile(d("f"), d("g"), true), EISDIR);
        QVERIFY(platform::isSameOrInside(d("f/new/deeper/"), d("f/")));
        QVERIFY(platform::isSameOrInside(d("f/"), d("f")));
        QVERIFY(!platform::isSameOrInside(d("f2/"), d("f/")));
        QVERIFY(makeLink(d("f"), d("viaLink")));
        QVERIFY(platform::isSameOrInside(d("viaLink/sub/"), d("f/")));
        QVERIFY(platform::isMountPoint(QStringLiteral("/")));
        QVERIFY(platform::isMountPoint(QStringLiteral("/proc/")));
        QVERIFY(!platform::isMountPoint(d("f/")));
        QCOMPARE(platform::removeFolder(QStringLiteral("/")), platform::kErrorVolumeRoot);
        QCOMPARE(platform::moveFile(QStringLiteral("/proc"), d("proc"), false), platform::kErrorVolumeRoot);
        platform::setReadOnly(d("f/x"), false);
        QCOMPARE(platform::deleteFile(d("f/x")), 0);
        QCOMPARE(platform::setReadOnly(d("f"), true), 0);
        QCOMPARE(platform::removeFolder(d("f")), EACCES);
        QCOMPARE(platform::setReadOnly(d("f"), false), 0);
        QCOMPARE(platform::removeFolder(d("f/")), 0);
    }

    void lockedFileIsInUseAndNamesItsHolder_data()
    {
        QTest::addColumn<int>("kind");
        // Linux keeps these two kinds of lock apart: taking one does not reveal the other, so both
        // have to be looked for.
        QTest::newRow("flock") << int(LockHolder::Flock);
        QTest::newRow("fcntl") << int(LockHolder::Posix);
    }
    void lockedFileIsInUseAndNamesItsHolder()
    {
        QFETCH(int, kind);
        QVERIFY(writeFile(d("held"), "held"));
        QVERIFY(writeFile(d("src"), "src"));
        {
            // The lock lasts as long as this object, and the inner scope ends it before the checks
            // that follow.
            LockHolder holder(d("held"), "dovholder", LockHolder::Kind(kind));
            QVERIFY(holder.ok());
            // A lock on the file blocks it in every role: deleted, overwritten by a copy, replaced
            // by a move, and moved away itself.
            QCOMPARE(platform::deleteFile(d("held")), platform::kErrorInUse);
            QCOMPARE(platform::copyFile(d("src"), d("held"), false), platform::kErrorInUse);
            QCOMPARE(platform::moveFile(d("src"), d("held"), true), platform::kErrorInUse);
            QCOMPARE(platform::moveFile(d("held"), d("elsewhere"), false), platform::kErrorInUse);
            QCOMPARE(platform::lockHolders(d("held")), QStringList({"dovholder"}));
            QCOMPARE(readFile(d("held")), QByteArray("held"));
        }
        QCOMPARE(platform::lockHolders(d("held")), QStringList());
        QCOMPARE(platform::deleteFile(d("held")), 0);
    }

    void moreThanThreeHoldersNameNone()
    {
        QVERIFY(writeFile(d("held"), "held"));
        // Shared locks, because several holders can have them on one file at the same time.
        LockHolder a(d("held"), "holda", LockHolder::FlockShared), b(d("held"), "holdb", LockHolder::FlockShared),
            c(d("held"), "holdc", LockHolder::FlockShared);
        QVERIFY(a.ok() && b.ok() && c.ok());
        QCOMPARE(platform::lockHolders(d("held")), QStringList({"holda", "holdb", "holdc"}));
        LockHolder e(d("held"), "holde", LockHolder::FlockShared);
        QVERIFY(e.ok());
        // With a fourth holder the list is empty, so an empty list does not prove that the file is
        // unlocked.
        QCOMPARE(platform::lockHolders(d("held")), QStringList());
    }

    // The table a walk asks, read on a thread of its own: a lock taken after a reading is seen at once
    // after refresh(), a lock let go is forgotten once the readings are older than the age limit, and
    // the table answers anew after its reader has ended for want of questions.
    void lockTableFollowsTheLocks()
    {
        QVERIFY(writeFile(d("held"), "held"));
        platform::FileInfo info;
        QCOMPARE(platform::fileInfo(d("held"), info), 0);
        // A little more than the age limit, so that an answer after this pause cannot rest on a
        // reading from before it.
        const auto pastAgeLimit = std::chrono::milliseconds(platform::LockedFiles::kMaxAgeMs + 20);
        platform::LockedFiles locks;
        // This question causes a reading without the lock, which is the outdated state that
        // refresh() has to get past.
        QVERIFY(!locks.contains(info.device, info.inode));
        {
            LockHolder holder(d("held"), "dovholder");
            QVERIFY(holder.ok());
            locks.refresh();
            QVERIFY(locks.contains(info.device, info.inode));
            // The folder's own delete and the path-based move both take the table, and both must
            // refuse.
            platform::Folder folder;
            QCOMPARE(folder.open(d(), false), 0);
            QCOMPARE(folder.deleteFile("held", &locks), platform::kErrorInUse);
            QCOMPARE(platform::moveFile(d("held"), d("elsewhere"), false, &locks), platform::kErrorInUse);
        }
        std::this_thread::sleep_for(pastAgeLimit);
        // No refresh() here: the old answer must lapse through its age alone.
        QVERIFY(!locks.contains(info.device, info.inode));
        // A pause with no questions, long enough for the reading thread to end, so the next
        // question has to start it again.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        // The other kind of lock this time, which the table must find too.
        LockHolder again(d("held"), "dovholder", LockHolder::Posix);
        QVERIFY(again.ok());
        std::this_thread::sleep_for(pastAgeLimit);
        QVERIFY(locks.contains(info.device, info.inode));
        QCOMPARE(readFile(d("held")), QByteArray("held"));
    }

    void moveAcrossFileSystems()
    {
        // A rename cannot cross file systems, so moving a file there means copying it and then
        // deleting the source.
        Tmpfs other;
        if (!other.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        const QByteArray data = pattern(1 << 20);
        QVERIFY(writeFile(d("a"), data));
        QVERIFY(writeFile(other.path() + "a", "old"));
        QCOMPARE(platform::moveFile(d("a"), other.path() + "a", false), EEXIST);
        QCOMPARE(platform::moveFile(d("a"), other.path() + "a", true), 0);
        QCOMPARE(readFile(other.path() + "a"), data);
        QVERIFY(!exists(d("a")));
        QVERIFY(makeDir(d("dir")));
        // Folders are not copied across in this way. The caller gets EXDEV, and both sides stay as
        // they were.
        QCOMPARE(platform::moveFile(d("dir"), other.path() + "dir", false), EXDEV);
        QVERIFY(exists(d("dir")));
        QCOMPARE(entries(other.path()), QStringList({"a"}));
    }

    // A file another program keeps open for writing (a log, a download) is in use for a move to another
    // file system: it stays whole, nothing of the copy is left, and the holder is named. Readers, and
    // this process's own descriptors, do not stop it. "scan" takes the way where no lease can be had
    // (a file of another owner, for a thread without the right to lease any file).
    void moveOfAFileOpenForWritingIsRefused_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("scan");
        QTest::addColumn<bool>("inUse");
        for (const bool scan : {false, true}) {
            const char *way = scan ? ", scan" : ", lease";
            QTest::newRow(QByteArray(QByteArray("writer") + way).constData()) << "writer" << scan << true;
            QTest::newRow(QByteArray(QByteArray("writer during the copy") + way).constData()) << "late" << scan << true;
            QTest::newRow(QByteArray(QByteArray("reader") + way).constData()) << "reader" << scan << false;
            QTest::newRow(QByteArray(QByteArray("own writer") + way).constData()) << "own" << scan << false;
        }
    }
    void moveOfAFileOpenForWritingIsRefused()
    {
        QFETCH(QString, holder);
        QFETCH(bool, scan);
        QFETCH(bool, inUse);
        Tmpfs other;
        if (!other.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        if (scan && ::geteuid() != 0)
            QSKIP("giving a file to another owner needs root");
        const QString source = other.path() + "log";
        // Large enough that the copy takes many steps after its first read.
        const QByteArray data = pattern(32 << 20);
        QVERIFY(writeFile(source, data));
        if (scan)
            QCOMPARE(::chown(native(source).constData(), 65534, 65534), 0);
        std::unique_ptr<LockHolder> child;
        std::unique_ptr<WriterOnFirstRead> late;
        int own = -1;
        if (holder == "late")
            QVERIFY((late = std::make_unique<WriterOnFirstRead>(source))->ok());
        else if (holder == "own")
            QVERIFY((own = ::open(native(source).constData(), O_WRONLY | O_APPEND)) >= 0);
        else
            child = std::make_unique<LockHolder>(source, "dovwriter",
                                                 holder == "writer" ? LockHolder::OpenForWriting : LockHolder::OpenForReading);
        QVERIFY(!child || child->ok());
        int result = -1;
        std::thread([&] {
            if (!scan || dropLeaseRight())
                result = platform::moveFile(source, d("log"), false);
        }).join();
        if (own >= 0)
            ::close(own);
        if (late && !late->opened())
            QSKIP("the move was done before the writer came");
        if (inUse) {
            QCOMPARE(result, platform::kErrorInUse);
            QCOMPARE(readFile(source), data);
            QCOMPARE(entries(d()), QStringList());
            QCOMPARE(platform::lockHolders(source), QStringList({"dovwriter"}));
        } else {
            QCOMPARE(result, 0);
            QVERIFY(!exists(source));
            QCOMPARE(readFile(d("log")), data);
        }
    }

    // Where no lease can be had, the look at the processes' descriptors is shared by the files checked
    // soon after it, so that a move of thousands of files does not make one for each; one that asks
    // for a look after a given moment (the check right before a moved file goes) gets a new one, and
    // sees a writer that came since. A file the last look saw written is looked at again before it is
    // called in use.
    void writerScanIsSharedByTheFilesCheckedSoonAfter()
    {
        if (::geteuid() != 0)
            QSKIP("giving a file to another owner needs root");
        constexpr int kFiles = 200;
        for (int i = 0; i < kFiles; ++i) {
            const QString name = d(QString::number(i));
            QVERIFY(writeFile(name, "x"));
            QCOMPARE(::chown(native(name).constData(), 65534, 65534), 0);
        }
        std::unique_ptr<LockHolder> writer;
        int scans = 0;
        int busy = 0;
        bool dropped = false;
        bool fresh = false;
        bool seenLate = false;
        bool seenWithout = true;
        std::thread([&] {
            if (!(dropped = dropLeaseRight()))
                return;
            const int first = platform::writerScans();
            const int fd0 = ::open(native(d("0")).constData(), O_PATH | O_CLOEXEC);
            busy += platform::openForWritingByOthers(fd0, std::chrono::steady_clock::now()) ? 1 : 0;
            ::close(fd0);
            const int before = platform::writerScans();
            fresh = before - first == 1;
            for (int i = 0; i < kFiles; ++i) {
                const int fd = ::open(native(d(QString::number(i))).constData(), O_PATH | O_CLOEXEC);
                busy += platform::openForWritingByOthers(fd) ? 1 : 0;
                ::close(fd);
            }
            scans = platform::writerScans() - before;
            // A writer that comes after the last look.
            writer = std::make_unique<LockHolder>(d("0"), "dovwriter", LockHolder::OpenForWriting);
            const int fd = ::open(native(d("0")).constData(), O_PATH | O_CLOEXEC);
            seenLate = writer->ok() && platform::openForWritingByOthers(fd, std::chrono::steady_clock::now());
            writer.reset();
            // The last look saw it written: it is looked at again, not taken as still written.
            seenWithout = platform::openForWritingByOthers(fd);
            ::close(fd);
        }).join();
        if (!dropped)
            QSKIP("the right to lease cannot be dropped here");
        QCOMPARE(busy, 0);
        QVERIFY(fresh);
        // One look each half second at most: a few, however slow this machine.
        QVERIFY2(scans <= 10, QByteArray::number(scans).constData());
        QVERIFY(seenLate);
        QVERIFY(!seenWithout);
    }

    // A refused lease shows a writer only on a local file system; a network one refuses leases to a
    // client without a delegation or oplock, writer or not, and leaves it to the look at the processes.
    void leaseRefusalShowsAWriterOnlyOnLocalFileSystems_data()
    {
        QTest::addColumn<qlonglong>("type");
        QTest::addColumn<bool>("shows");
        QTest::newRow("tmpfs") << qlonglong(0x01021994) << true;
        QTest::newRow("ext4") << qlonglong(0xEF53) << true;
        QTest::newRow("btrfs") << qlonglong(0x9123683E) << true;
        QTest::newRow("xfs") << qlonglong(0x58465342) << true;
        QTest::newRow("nfs") << qlonglong(0x6969) << false;
        QTest::newRow("smb") << qlonglong(0x517B) << false;
        QTest::newRow("cifs") << qlonglong(0xFF534D42) << false;
        QTest::newRow("smb2") << qlonglong(0xFE534D42) << false;
        QTest::newRow("9p") << qlonglong(0x01021997) << false;
        QTest::newRow("afs") << qlonglong(0x5346414F) << false;
        QTest::newRow("kafs") << qlonglong(0x6B414653) << false;
        QTest::newRow("ceph") << qlonglong(0x00C36400) << false;
        QTest::newRow("fuse") << qlonglong(0x65735546) << false;
    }
    void leaseRefusalShowsAWriterOnlyOnLocalFileSystems()
    {
        QFETCH(qlonglong, type);
        QFETCH(bool, shows);
        QCOMPARE(platform::leaseRefusalShowsWriter(long(type)), shows);
    }

    void fullDiskKeepsOldTargetAndLeavesNoTemporary()
    {
        // One megabyte of space for a source of three, so writing fails partway.
        Tmpfs small("1m");
        if (!small.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(writeFile(small.path() + "t", "old"));
        QVERIFY(writeFile(d("big"), pattern(3 << 20)));
        QCOMPARE(platform::copyFile(d("big"), small.path() + "t", false), ENOSPC);
        QCOMPARE(platform::moveFile(d("big"), small.path() + "t", true), ENOSPC);
        // The old content survives because the target is not touched until the new data is
        // complete.
        QCOMPARE(readFile(small.path() + "t"), QByteArray("old"));
        QCOMPARE(entries(small.path()), QStringList({"t"}));
        QCOMPARE(readFile(d("big")), pattern(3 << 20));
    }

    void fileSizeLimitFailsCleanly()
    {
        QVERIFY(writeFile(d("big"), pattern(1 << 20)));
        QVERIFY(writeFile(d("t"), "old"));
        // The size limit cannot be raised again by an ordinary process, so it is set in a child
        // and does not affect the later tests.
        const pid_t pid = fork();
        if (pid == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            // 4096 bytes against a source of one megabyte. SIGXFSZ is ignored above, since by
            // default it would kill the child instead of letting the write fail with EFBIG.
            struct rlimit lim = {4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            // The result travels as the exit status. _exit() skips the clean-up handlers inherited
            // from the parent, which still needs its files.
            _exit(platform::copyFile(d("big"), d("t"), false) == EFBIG ? 0 : 1);
        }
        int status = -1;
        ::waitpid(pid, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(readFile(d("t")), QByteArray("old"));
        QCOMPARE(entries(d()), QStringList({"big", "t"}));
    }

    // A walk's folder is opened in its parent by name, never through a link, and only as the folder
    // the parent listed; a folder is removed only while its name still holds the one emptied.
    void walkFoldersAreTheListedOnes()
    {
        QVERIFY(makeDir(d("top")) && makeDir(d("top/sub")) && makeDir(d("other")));
        platform::Folder top;
        QCOMPARE(top.open(d("top"), false), 0);
        QList<platform::FileInfo> listed;
        QCOMPARE(top.list(listed, true), 0);
        QCOMPARE(listed.size(), 1);
        const platform::FileInfo sub = listed.at(0);
        QVERIFY(sub.isDir && !sub.kindOnly);

        platform::Folder opened;
        QCOMPARE(opened.openIn(top, sub.nativeName, &sub), 0);
        QVERIFY(!opened.isMountRoot());
        // Another folder under the name, then a link to it.
        QCOMPARE(::rename(native(d("top/sub")).constData(), native(d("away")).constData()), 0);
        QCOMPARE(::rename(native(d("other")).constData(), native(d("top/sub")).constData()), 0);
        platform::Folder again;
        QCOMPARE(again.openIn(top, sub.nativeName, &sub), platform::kErrorFolderReplaced);
        QCOMPARE(top.removeFolder(sub.nativeName, opened), platform::kErrorFolderReplaced);
        QVERIFY(exists(d("top/sub")));
        QCOMPARE(::rename(native(d("top/sub")).constData(), native(d("other")).constData()), 0);
        QVERIFY(makeLink(d("other"), d("top/sub")));
        QCOMPARE(again.openIn(top, sub.nativeName, &sub), platform::kErrorFolderReplaced);
        QCOMPARE(top.removeFolder(sub.nativeName, opened), platform::kErrorFolderReplaced);
        QVERIFY(exists(d("other")));
        // The counting walk does not follow it either.
        const platform::DirWalk counting(d("top"));
        QVERIFY(!platform::DirWalk(counting, sub.nativeName).isOpen());
        QVERIFY(platform::DirWalk(platform::DirWalk(d()), "other").isOpen());
        // The folder opened before the swap is still the one it was.
        platform::FileInfo self;
        QCOMPARE(platform::fileInfo(d("away"), self), 0);
        QCOMPARE(opened.inode(), self.inode);
    }

    // A named copy is taken back only while its name still holds the file made, as it was made: a file
    // put in its place, a link, and the copy itself once written to, renamed or given its time back
    // after a write, all stay.
    void copyIsTakenBackOnlyWhileItsNameHoldsIt()
    {
        QVERIFY(makeDir(d("s")) && makeDir(d("t")));
        QVERIFY(writeFile(d("s/a"), "alpha") && writeFile(d("other"), "other"));
        // An old time, which no write now can give the copy.
        const struct timespec old[2] = {{1336145400, 0}, {1336145400, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, native(d("s/a")).constData(), old, 0), 0);
        platform::Folder s, t;
        QCOMPARE(s.open(d("s"), false), 0);
        QCOMPARE(t.open(d("t"), false), 0);
        const QByteArray copy = native(d("t/a"));
        const auto nameCopy = [&](platform::CopyStamp &stamp) {
            ::unlink(copy.constData());
            platform::PreparedCopy prepared;
            platform::FileInfo found;
            QCOMPARE(s.prepareCopy("a", t, "a", prepared, &found, nullptr), 0);
            QVERIFY(!exists(d("t/a")));
            QCOMPARE(prepared.name(&stamp), 0);
            QCOMPARE(readFile(d("t/a")), QByteArray("alpha"));
            // A change time that moves on even where the clock ticks coarsely.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
        platform::CopyStamp stamp;
        nameCopy(stamp);
        QCOMPARE(::rename(copy.constData(), native(d("t/moved")).constData()), 0);
        QCOMPARE(::link(native(d("other")).constData(), copy.constData()), 0);
        QCOMPARE(t.removeCopy("a", stamp), ENOENT);
        QCOMPARE(::unlink(copy.constData()), 0);
        QVERIFY(makeLink(d("t/moved"), d("t/a")));
        QCOMPARE(t.removeCopy("a", stamp), ENOENT);
        QCOMPARE(::unlink(copy.constData()), 0);
        QCOMPARE(::rename(native(d("t/moved")).constData(), copy.constData()), 0);
        QCOMPARE(t.removeCopy("a", stamp), ENOENT);
        QCOMPARE(readFile(d("t/a")), QByteArray("alpha"));

        const std::function<void(int)> edits[] = {
            [](int fd) { QCOMPARE(::pwrite(fd, "A", 1, 0), ssize_t(1)); },
            [](int fd) { QCOMPARE(::pwrite(fd, "!", 1, 5), ssize_t(1)); },
            [&](int fd) {
                QCOMPARE(::pwrite(fd, "A", 1, 0), ssize_t(1));
                QCOMPARE(::futimens(fd, old), 0);
            },
        };
        for (const auto &edit : edits) {
            nameCopy(stamp);
            const int fd = ::open(copy.constData(), O_WRONLY);
            QVERIFY(fd >= 0);
            edit(fd);
            ::close(fd);
            const QByteArray edited = readFile(d("t/a"));
            QCOMPARE(t.removeCopy("a", stamp), ENOENT);
            QCOMPARE(readFile(d("t/a")), edited);
        }
        nameCopy(stamp);
        QCOMPARE(t.removeCopy("a", stamp), 0);
        QCOMPARE(entries(d("t")), QStringList());
        QCOMPARE(readFile(d("other")), QByteArray("other"));
        QCOMPARE(readFile(d("s/a")), QByteArray("alpha"));
    }

    // A walk deeper than its budget keeps only that many folders open: the top and the deepest. Coming
    // back up it opens each again, through the folder below it or else by name in its parent, only as
    // the folder it was: moved along with the walk it is found, swapped for another it is refused.
    void folderPathKeepsItsBudgetAndReopensOnlyTheSameFolders()
    {
        QString where = d("top");
        QVERIFY(makeDir(where));
        for (int i = 1; i < 8; ++i)
            QVERIFY(makeDir(where += "/" + QString::number(i)));
        std::vector<std::unique_ptr<platform::Folder>> folders;
        platform::FolderPath path(3);
        const auto openDown = [&](int to) {
            for (int i = int(folders.size()); i < to; ++i) {
                folders.push_back(std::make_unique<platform::Folder>());
                const QByteArray name = QByteArray::number(i);
                QCOMPARE(i == 0 ? folders[0]->open(d("top"), false) : folders[size_t(i)]->openIn(*folders[size_t(i) - 1], name), 0);
                path.enter(*folders.back(), name);
            }
        };
        const auto openOnes = [&] {
            QString open;
            for (const auto &f : folders)
                open += f->isOpen() ? 'o' : f->isParked() ? 'p' : '-';
            return open;
        };
        openDown(8);
        QCOMPARE(openOnes(), QStringLiteral("opppppoo"));
        platform::FileInfo two, three;
        QCOMPARE(platform::fileInfo(d("top/1/2"), two), 0);
        // Up to 3, then the parked 2 comes back through it, as itself.
        for (int i = 7; i > 3; --i) {
            path.leave();
            folders.pop_back();
            QCOMPARE(path.reopen(0), 0);
        }
        QCOMPARE(openOnes(), QStringLiteral("oppo"));
        QCOMPARE(::rename(native(d("top/1/2")).constData(), native(d("away")).constData()), 0);
        path.leave();
        folders.pop_back();
        QCOMPARE(path.reopen(0), 0);
        QVERIFY(folders[2]->isOpen());
        QCOMPARE(folders[2]->inode(), two.inode);
        QCOMPARE(::rename(native(d("away")).constData(), native(d("top/1/2")).constData()), 0);

        // Deep again; 3 is taken out of 2, and 2 is swapped for a new folder while it is closed: by
        // neither way is it opened again, and it stays closed for another try.
        folders.resize(3);
        while (path.depth() > 3)
            path.leave();
        openDown(6);
        QCOMPARE(openOnes(), QStringLiteral("opppoo"));
        QCOMPARE(platform::fileInfo(d("top/1/2/3"), three), 0);
        QCOMPARE(::rename(native(d("top/1/2/3")).constData(), native(d("three")).constData()), 0);
        QCOMPARE(::rename(native(d("top/1/2")).constData(), native(d("away")).constData()), 0);
        QVERIFY(makeDir(d("top/1/2")));
        path.leave();
        folders.pop_back();
        path.leave();
        folders.pop_back();
        QCOMPARE(path.reopen(0), 0); // 3, found through 4 where it went
        QCOMPARE(folders[3]->inode(), three.inode);
        QCOMPARE(path.reopen(1), platform::kErrorFolderReplaced);
        QVERIFY(folders[2]->isParked());
        QCOMPARE(::rmdir(native(d("top/1/2")).constData()), 0);
        QCOMPARE(::rename(native(d("away")).constData(), native(d("top/1/2")).constData()), 0);
        QCOMPARE(path.reopen(1), 0);
        QCOMPARE(folders[2]->inode(), two.inode);
    }

    void killedCopyAndMoveLeaveNoPartialFile_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("oldTarget");
        QTest::newRow("copy to new") << false << false;
        QTest::newRow("copy over old") << false << true;
        QTest::newRow("move across file systems") << true << false;
    }
    void killedCopyAndMoveLeaveNoPartialFile()
    {
        QFETCH(bool, move);
        QFETCH(bool, oldTarget);
        Tmpfs other("1g");
        if (move && !other.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        // A move goes to the tmpfs, so that it has to copy and can be caught halfway; a rename
        // within one file system would be over at once.
        const QString folder = move ? other.path() : d();
        // 384 megabytes, to keep the copy busy long enough to be interrupted, yet fitting into the
        // tmpfs of one gigabyte.
        const QByteArray data = pattern(qsizetype(384) << 20, 7);
        QVERIFY(writeFile(d("src"), data));
        if (oldTarget)
            QVERIFY(writeFile(folder + "dst", "old"));
        bool killed = false;
        for (int delay : {40, 15, 5, 1}) {
            killed = runAndKill([&] {
                if (move)
                    platform::moveFile(d("src"), folder + "dst", true);
                else
                    platform::copyFile(d("src"), folder + "dst", false);
            }, delay);
            if (killed)
                break;
            QSKIP("the copy finished before it could be killed");
        }
        QVERIFY(killed);
        // The source must be whole in the move row as well, because it may be deleted only once
        // the target is complete.
        QCOMPARE(readFile(d("src")), data);
        if (oldTarget)
            QCOMPARE(readFile(folder + "dst"), QByteArray("old"));
        else
            QVERIFY(!exists(folder + "dst"));
        // Copying to a new name leaves "src", copying over an old file leaves "dst" and "src", and
        // the interrupted move leaves its target folder empty. Anything else there would be a
        // partial file.
        QStringList expected = {"dst"};
        if (!oldTarget)
            expected.clear();
        if (!move)
            expected.append("src");
        expected.sort();
        QCOMPARE(entries(folder), expected);
    }

    // An Abort lets go of the copy it cuts off on a thread of its own; a program that ends right after
    // it leaves nothing of the copy behind either: no name, and its space is free again.
    void abortedMoveLeavesNothingWhenTheProgramEndsAtOnce()
    {
        Tmpfs other("128m");
        if (!other.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        const QByteArray data = pattern(qsizetype(48) << 20, 5);
        QVERIFY(writeFile(d("src"), data));
        struct statvfs before;
        QCOMPARE(::statvfs(native(other.path()).constData(), &before), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            platform::Folder from, to;
            std::atomic<bool> abort{false};
            if (from.open(d(), false) != 0 || to.open(other.path(), false) != 0)
                ::_exit(2);
            std::thread aborter([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                abort = true;
            });
            const int e = from.moveFile("src", to, "dst", false, nullptr, &abort);
            aborter.detach();
            ::_exit(e == ECANCELED ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 1)
            QSKIP("the move was done before the Abort came");
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(readFile(d("src")), data);
        QCOMPARE(entries(other.path()), QStringList());
        struct statvfs after;
        QCOMPARE(::statvfs(native(other.path()).constData(), &after), 0);
        QCOMPARE(after.f_bfree, before.f_bfree);
    }
};

// Runs without an application object, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(tst_FileIo)
#include "tst_fileio.moc"
