#include "platform/lockholders.h"

#include "platform/names.h"
#include "platform/proclocks.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace platform {

namespace {

// Processes with a lock on the file (an OFD lock names no process).
void addLockOwners(const struct stat &file, std::set<long> &pids)
{
    scanProcLocks([&](long pid, uint64_t dev, uint64_t ino) {
        if (pid > 0 && dev == file.st_dev && ino == file.st_ino)
            pids.insert(pid);
        return false;
    });
}

// Whether the descriptor `fd` (a name in its process's fd folder, open as dfd) is open for writing:
// the link's own write permission is the descriptor's access mode.
bool openForWriting(int dfd, const char *fd)
{
    struct stat link;
    return fstatat(dfd, fd, &link, AT_SYMLINK_NOFOLLOW) == 0 && (link.st_mode & S_IWUSR);
}

// Calls found(dfd, name) for each descriptor of the process (its id as a name in /proc, open as procFd),
// dfd being its fd folder, until it returns true; returns whether it did.
template<class Found>
bool forEachDescriptor(int procFd, const char *pid, Found found)
{
    const QByteArray fdDir = QByteArray(pid) + "/fd";
    const int dfd = openat(procFd, fdDir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return false;
    DIR *dir = fdopendir(dfd);
    if (!dir) {
        ::close(dfd);
        return false;
    }
    bool any = false;
    while (const dirent *e = readdir(dir)) {
        if (e->d_name[0] != '.' && found(dfd, e->d_name)) {
            any = true;
            break;
        }
    }
    closedir(dir);
    return any;
}

// Whether the process (its id as a name in /proc, open as procFd) has the file open; with `writing`,
// open for writing.
bool hasOpen(int procFd, const char *pid, const struct stat &file, bool writing = false)
{
    return forEachDescriptor(procFd, pid, [&](int dfd, const char *fd) {
        struct stat st;
        // Each entry is a link to what the descriptor has open; stat follows it to that file.
        return fstatat(dfd, fd, &st, 0) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino
               && (!writing || openForWriting(dfd, fd));
    });
}

// Calls found(pid, name) for each process in /proc (open as procFd) until it returns true; returns
// whether it did.
template<class Found>
bool forEachProcess(int procFd, Found found)
{
    const int dup = ::fcntl(procFd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0)
        return false;
    DIR *proc = fdopendir(dup);
    if (!proc) {
        ::close(dup);
        return false;
    }
    bool any = false;
    while (const dirent *e = readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid > 0 && *end == '\0' && found(pid, e->d_name)) {
            any = true;
            break;
        }
    }
    closedir(proc);
    return any;
}

// The signal the kernel sends the holder of a lease when another program opens the file for writing.
// The default one (SIGIO) would end the program; this one is ignored unless someone handles it, and
// the lease is let go of at once anyway.
constexpr int kLeaseBreakSignal = SIGURG;

// Whether anything has the file open as fd open for writing, by taking a read lease and letting it go:
// 1 yes, 0 no, -1 when no lease can be had. A refusal means a writer only on a local file system.
int anyWriterByLease(int fd)
{
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    // A read lease needs a descriptor open for reading only. Opened again through /proc it is the same
    // file, whatever has been put at its name since; not blocking, as a program's write lease (which
    // the open breaks) would make it wait.
    const int reading = ::open(self, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reading < 0)
        return -1;
    int answer = -1;
    if (::fcntl(reading, F_SETSIG, kLeaseBreakSignal) == 0) {
        if (::fcntl(reading, F_SETLEASE, F_RDLCK) == 0) {
            ::fcntl(reading, F_SETLEASE, F_UNLCK);
            answer = 0;
        } else if (errno == EAGAIN) {
            answer = 1;
        }
    }
    ::close(reading);
    return answer;
}

// The (device, inode) of each regular file a process other than this one has open for writing, from
// their descriptors in /proc; false when /proc cannot be read.
bool scanWriters(std::set<std::pair<dev_t, ino_t>> &files)
{
    const int procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return false;
    const long self = long(::getpid());
    forEachProcess(procFd, [&](long pid, const char *name) {
        if (pid == self)
            return false;
        forEachDescriptor(procFd, name, [&](int dfd, const char *fd) {
            struct stat st;
            // Only descriptors open for writing are followed to their file.
            if (openForWriting(dfd, fd) && fstatat(dfd, fd, &st, 0) == 0 && S_ISREG(st.st_mode))
                files.emplace(st.st_dev, st.st_ino);
            return false;
        });
        return false;
    });
    ::close(procFd);
    return true;
}

// What the last scan saw, shared by all the files checked soon after it: a scan costs a stat of every
// descriptor of every process, which a move of thousands of files cannot pay for each of them.
struct WriterSnapshot
{
    std::mutex lock;
    std::set<std::pair<dev_t, ino_t>> files;
    std::chrono::steady_clock::time_point taken;
    bool valid = false;
    int scans = 0;
};

WriterSnapshot &writerSnapshot()
{
    static WriterSnapshot snapshot;
    return snapshot;
}

// How long a scan answers for the files checked after it. A writer that comes meanwhile is seen by the
// check right before the file goes, which always asks for a scan of its own.
constexpr auto kSnapshotLife = std::chrono::milliseconds(500);

// Whether the scan, made at `notBefore` or later and at most kSnapshotLife ago, saw another process with
// the file open for writing: 1 yes, 0 no, -1 when /proc cannot be read. A file an older scan saw written
// is looked at again: its writer may have let go since, or its device and inode may now be another
// file's (a file system mounted again numbers its files anew).
int seenWritten(const struct stat &file, std::chrono::steady_clock::time_point notBefore)
{
    WriterSnapshot &snapshot = writerSnapshot();
    // Held during a scan, so that checks on other threads wait for it and share it.
    std::lock_guard<std::mutex> guard(snapshot.lock);
    const std::pair<dev_t, ino_t> key(file.st_dev, file.st_ino);
    const auto now = std::chrono::steady_clock::now();
    if (snapshot.valid && now - snapshot.taken <= kSnapshotLife && snapshot.taken >= notBefore
        && !snapshot.files.count(key))
        return 0;
    snapshot.files.clear();
    ++snapshot.scans;
    // Its time is when it began: a writer that came while it ran may not be in it.
    snapshot.taken = now;
    snapshot.valid = scanWriters(snapshot.files);
    if (!snapshot.valid)
        return -1;
    return snapshot.files.count(key) ? 1 : 0;
}

QString commandName(long pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    QByteArray name = comm.readAll();
    while (name.endsWith('\n'))
        name.chop(1);
    return fromNativeName(name);
}

} // namespace

QStringList lockHolders(const QString &path, int limit)
{
    QStringList names;
    if (path.isEmpty())
        return names;
    struct stat file;
    if (::stat(toNativeName(path).constData(), &file) != 0)
        return names;
    std::set<long> pids;
    addLockOwners(file, pids);
    const int procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd >= 0) {
        forEachProcess(procFd, [&](long pid, const char *name) {
            if (!pids.count(pid) && hasOpen(procFd, name, file))
                pids.insert(pid);
            return false;
        });
        ::close(procFd);
    }
    if (int(pids.size()) > limit)
        return names;
    for (const long pid : pids) {
        const QString name = commandName(pid);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

bool leaseRefusalShowsWriter(long fsType)
{
    // statfs f_type of the network and user-space file systems. On these a client that holds no
    // delegation or oplock (the usual state) is refused every lease, writer or not.
    constexpr unsigned long kCannotTell[] = {
        0x6969, // NFS
        0x517B, // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x01021997, // 9p
        0x5346414F, // AFS
        0x6B414653, // kAFS
        0x00C36400, // Ceph
        0x65735546, // FUSE
    };
    for (const unsigned long type : kCannotTell) {
        if ((unsigned long)fsType == type)
            return false;
    }
    return true;
}

bool openForWritingByOthers(int fd, std::chrono::steady_clock::time_point notBefore)
{
    struct stat file;
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode))
        return false;
    const int leased = anyWriterByLease(fd);
    if (leased == 0)
        return false;
    struct statfs fs;
    const bool trusted = leased == 1 && ::fstatfs(fd, &fs) == 0 && leaseRefusalShowsWriter(long(fs.f_type));
    if (trusted) {
        // A writer there and none of our own: another process's, whether or not its descriptors can be
        // read.
        const int procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (procFd < 0)
            return true;
        const bool own = hasOpen(procFd, "self", file, true);
        ::close(procFd);
        if (!own)
            return true;
    }
    const int seen = seenWritten(file, notBefore);
    return seen < 0 ? trusted : seen == 1;
}

int writerScans()
{
    WriterSnapshot &snapshot = writerSnapshot();
    std::lock_guard<std::mutex> guard(snapshot.lock);
    return snapshot.scans;
}

} // namespace platform
