#include "platform/fileio.h"

#include "platform/lockholders.h"
#include "platform/names.h"
#include "platform/proclocks.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

// The native form of a path without its final '/': lstat of "link/" would follow the link.
QByteArray nativePath(const QString &path)
{
    QByteArray p = toNativeName(path);
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    return p;
}

QByteArray parentOf(const QByteArray &p)
{
    const qsizetype slash = p.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return p.left(slash);
}

void fillInfo(FileInfo &info, const struct stat &st)
{
    info.exists = true;
    info.mode = st.st_mode;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    info.isLink = S_ISLNK(st.st_mode);
    info.isDir = S_ISDIR(st.st_mode);
    info.size = info.isDir ? 0 : int64_t(st.st_size);
    info.lastWrite = int64_t(st.st_mtim.tv_sec);
    info.lastWriteNs = int64_t(st.st_mtim.tv_nsec);
    info.readOnly = !info.isLink && (st.st_mode & S_IWUSR) == 0;
    info.kindOnly = false;
}

bool lockedByOthers(uint64_t device, uint64_t inode, LockedFiles *locks)
{
    if (locks)
        return locks->contains(device, inode);
    const long self = long(getpid());
    // Our own locks never stop us.
    return scanProcLocks([&](long pid, uint64_t dev, uint64_t ino) { return dev == device && ino == inode && pid != self; });
}

// What keeps an existing target from being replaced or removed.
int replaceBlocker(const struct stat &st, LockedFiles *locks)
{
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        return EACCES;
    if (lockedByOthers(st.st_dev, st.st_ino, locks))
        return kErrorInUse;
    return 0;
}

int busyAsInUse(int e)
{
    return (e == ETXTBSY || e == EBUSY) ? kErrorInUse : e;
}

// The calls below take a folder descriptor and a name in it, or AT_FDCWD and a whole path: the same
// code serves the walk's open folders and the path forms.

// The start time of a process in clock ticks after boot (field 22 of its stat), or -1 when it does
// not run: with the process id it names a process once, whatever ids are used again later.
long long processStart(long pid)
{
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    // The name in parentheses may hold blanks and parentheses itself: the fields follow the last ')'.
    const char *p = std::strrchr(text, ')');
    if (!p)
        return -1;
    for (int field = 2; field < 22 && *p; ++p)
        if (*p == ' ')
            ++field;
    return *p ? std::atoll(p) : -1;
}

// Temporary files are named ".dovrane-PID-START-N.tmp": hidden, plainly the program's, and telling
// which run of the program made them, so that a later run can tell a leftover from a file in the
// making (see removeLeftoversAt).
constexpr char kTempPrefix[] = ".dovrane-";
constexpr char kTempSuffix[] = ".tmp";

// A name in the target's folder that no one else uses, for a file being built.
QByteArray tempNameBeside(const QByteArray &target)
{
    static std::atomic<unsigned> counter{0};
    static const long long start = processStart(long(getpid()));
    const QByteArray folder = parentOf(target);
    return folder + (folder.endsWith('/') ? "" : "/") + kTempPrefix + QByteArray::number(getpid()) + '-'
        + QByteArray::number(start) + '-' + QByteArray::number(counter.fetch_add(1)) + kTempSuffix;
}

// Whether a name is one of our temporary files whose process no longer runs. Names of the older form
// ".dovrane-PID-N.tmp" carry no start time: they are left while any process has that id.
bool isLeftoverName(const char *name)
{
    const size_t length = std::strlen(name);
    const size_t prefix = sizeof kTempPrefix - 1, suffix = sizeof kTempSuffix - 1;
    if (length <= prefix + suffix || std::strncmp(name, kTempPrefix, prefix) != 0
        || std::strcmp(name + length - suffix, kTempSuffix) != 0)
        return false;
    long long numbers[3];
    int count = 0;
    const char *p = name + prefix;
    const char *end = name + length - suffix;
    while (p < end && count < 3) {
        if (*p < '0' || *p > '9')
            return false;
        long long v = 0;
        while (p < end && *p >= '0' && *p <= '9' && v < (1LL << 50))
            v = v * 10 + (*p++ - '0');
        numbers[count++] = v;
        if (p < end && *p++ != '-')
            return false;
    }
    if (p != end || count < 2)
        return false;
    const long long start = processStart(long(numbers[0]));
    return start < 0 || (count == 3 && start != numbers[1]);
}

// Removes the leftovers of runs that were killed while they wrote into the folder open as fd.
void removeLeftoversAt(int fd, int64_t quietSeconds)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int dup = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dup < 0)
        return;
    DIR *dir = ::fdopendir(dup);
    if (!dir) {
        ::close(dup);
        return;
    }
    while (const struct dirent *e = ::readdir(dir)) {
        if (e->d_name[0] != '.' || !isLeftoverName(e->d_name))
            continue;
        struct stat st;
        // Only files and links are ever made under such a name. The status time, which no one can set
        // back (the copy's own times are), tells how long it has been left alone.
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
            && int64_t(now.tv_sec) - int64_t(st.st_ctim.tv_sec) >= quietSeconds)
            ::unlinkat(fd, e->d_name, 0);
    }
    ::closedir(dir);
}

// Renames a finished temporary file into place, atomically refusing an existing target when asked.
int renameIntoPlace(int dfd, const QByteArray &temp, const char *target, bool failIfExists)
{
    if (!failIfExists)
        return ::renameat(dfd, temp.constData(), dfd, target) == 0 ? 0 : errno;
    if (renameat2(dfd, temp.constData(), dfd, target, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without RENAME_NOREPLACE: a hard link fails atomically on an existing name.
    if (::linkat(dfd, temp.constData(), dfd, target, 0) != 0)
        return errno;
    ::unlinkat(dfd, temp.constData(), 0);
    return 0;
}

// Gives the unnamed file open as fd the name target; fails on an existing name.
int linkUnnamed(int fd, int dfd, const char *target)
{
    // Linking the descriptor itself needs a recent kernel or a capability; through /proc it always
    // works. Once the direct way has been refused, only /proc is used.
    static std::atomic<bool> throughProc{false};
    bool refused = false;
    if (!throughProc.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", dfd, target, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM)
            return errno;
        refused = true;
    }
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, dfd, target, AT_SYMLINK_FOLLOW) != 0)
        return errno;
    if (refused)
        throughProc.store(true, std::memory_order_relaxed);
    return 0;
}

// The most that one call copies, so that an abort is taken between two calls within a moment.
constexpr size_t kCopyStep = size_t(32) << 20;

// The steps of a copy that must reach the disk before it is named (a move's): each step's write-back
// is started once it is written and waited for after the next, so the disk works while the copy goes
// on, and the flush at the end finds little left to do, but for what a drive keeps in a cache of its
// own (see syncAbortably). A wait cannot be cut short, and Abort is looked at between two: the steps
// are sized by the disk's pace, measured as it goes, so that each wait lasts about kStepWait. They
// are never smaller than kLeastStep, which costs a fast disk little in calls: on a disk slower than
// 5 MB/s (a slow USB stick) a wait, and so an Abort, takes kLeastStep at the disk's pace (65 ms at
// 4 MB/s, a quarter of a second at 1 MB/s), and a disk that takes its writes in bursts makes it up to
// two steps (0.13 s on one throttled to 4 MB/s). Nor are they larger than kMostStep, which is reached
// from 40 MB/s on.
constexpr size_t kLeastStep = size_t(256) << 10;
constexpr size_t kMostStep = size_t(2) << 20;
constexpr std::chrono::milliseconds kStepWait{50};

class WriteBack
{
public:
    explicit WriteBack(int fd) : m_fd(fd) {}
    // The size of the next step; the first is the smallest, until the disk's pace is known.
    size_t stepSize() const { return m_step; }
    // The range [from, from + length) has been written: its write-back starts and the previous
    // range's is waited for, unless the copy is aborted meanwhile.
    bool step(off_t from, off_t length, const std::atomic<bool> *abort)
    {
        ::sync_file_range(m_fd, from, length, SYNC_FILE_RANGE_WRITE);
        const auto now = std::chrono::steady_clock::now();
        if (m_length == 0)
            m_began = now;
        if (abort && abort->load(std::memory_order_relaxed))
            return false;
        if (m_length > 0) {
            ::sync_file_range(m_fd, m_from, m_length,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            m_onDisk += double(m_length);
            resize();
        }
        m_from = from;
        m_length = length;
        m_started = now;
        return true;
    }

private:
    // The pace is the data on the disk over the time since the first step began: a disk (or a
    // throttle) that takes several steps at once and then none for a while gives no false pace, as
    // one step's wait alone would, and the steps grow only once that time is long enough to tell
    // (a slow disk takes the first few steps into a cache of its own at once). The last step's own
    // pace, when slower, counts at once, for a disk that slows down; a faster pace grows the step
    // twofold at most.
    void resize()
    {
        const auto end = std::chrono::steady_clock::now();
        const auto seconds = [](auto span) { return std::max(std::chrono::duration<double>(span).count(), 1e-6); };
        const double overall = m_onDisk / seconds(end - m_began);
        const double last = double(m_length) / seconds(end - m_started);
        const double wanted = std::min(overall, last) * seconds(kStepWait);
        const size_t most = end - m_began < 2 * kStepWait ? m_step : std::min(kMostStep, 2 * m_step);
        m_step = size_t(std::clamp(wanted, double(kLeastStep), double(std::max(most, kLeastStep))));
    }

    int m_fd;
    off_t m_from = 0;
    off_t m_length = 0;                             // 0: no step yet
    std::chrono::steady_clock::time_point m_started; // the write-back of [m_from, + m_length) began
    std::chrono::steady_clock::time_point m_began;   // the first step's write-back began
    double m_onDisk = 0;                            // bytes of the steps waited for
    size_t m_step = kLeastStep;
};

// A file dropped part way (or taken back) at least this large is let go of on a thread of its own.
constexpr off_t kLargeDrop = off_t(64) << 20;

// Closes the descriptor of a file that is being dropped. Its last close frees its blocks and its pages
// in the cache, which takes a while in proportion to its size (a tenth of a second for a GiB or two),
// and waits for those of its pages that are being written to the disk: as long as a write-back step
// takes, up to a twentieth of a second as the steps follow the disk's pace. A large one, and after an
// Abort (`aborting`) any copy of ours with data (its write-back, ours or the kernel's, may be in
// flight), is closed on a thread of its own, so that the Abort need not wait for it. Otherwise the
// close comes at once: the walk goes on, and on a full disk the next file needs these blocks. The file
// has lost its name by then, on the caller's thread, so nothing of it is seen meanwhile, nor left
// should the program end first: its last close then comes with the end of the process.
void closeDropped(int fd, bool aborting = false)
{
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size >= kLargeDrop || (aborting && st.st_size > 0)) {
        try {
            std::thread([fd] { ::close(fd); }).detach();
            return;
        } catch (const std::system_error &) {
        }
    }
    ::close(fd);
}

// fdatasync of fd (fsync with `whole`: a folder's entries), which an Abort cuts short. The steps of a
// durable copy have put its data on the drive, but a drive with a cache of its own may still hold
// much of it there, and writes it out only when asked here: a second or more for a large file on some
// drives, and as long for the folder that names it. The flush runs on a thread of its own, with a
// descriptor of its own, and the caller waits for it only while abort is not set: then it gets
// ECANCELED at once, and the flush ends on its own.
int syncAbortably(int fd, const std::atomic<bool> *abort, bool whole = false)
{
    const auto flushNow = [whole](int f) { return (whole ? ::fsync(f) : ::fdatasync(f)) == 0 ? 0 : errno; };
    struct Flush
    {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        int result = 0;
    };
    const int own = abort ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (own < 0)
        return flushNow(fd);
    const auto flush = std::make_shared<Flush>();
    try {
        std::thread([flush, own, flushNow] {
            const int result = flushNow(own);
            ::close(own);
            std::lock_guard hold(flush->lock);
            flush->result = result;
            flush->done = true;
            flush->ended.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        ::close(own);
        return flushNow(fd);
    }
    std::unique_lock hold(flush->lock);
    // Abort is a flag without a signal: it is looked at every few milliseconds.
    while (!flush->ended.wait_for(hold, std::chrono::milliseconds(5), [&] { return flush->done; })) {
        if (abort->load(std::memory_order_relaxed))
            return ECANCELED;
    }
    return flush->result;
}

// Copies from in to out until the end, or until `size` bytes (the size the file had when opened, when
// not 0) have been copied: a copy is of the file as it was then, and a small file needs no call that
// only finds the end. Between steps it looks at `abort` and gives ECANCELED once it is set. A durable
// copy is written back to the disk step by step as it goes (see WriteBack).
int copyData(int in, int out, off_t size, const std::atomic<bool> *abort, bool durable)
{
    bool kernelCopy = true;
    bool any = false;
    off_t copied = 0;
    static thread_local std::vector<char> buffer(size_t(1) << 20);
    WriteBack writeBack(out);
    size_t most = durable ? writeBack.stepSize() : kCopyStep;
    size_t sinceLook = 0;
    off_t unsynced = 0; // the start of what was written since the last write-back step
    for (;;) {
        if (durable && size_t(copied - unsynced) >= most) {
            if (!writeBack.step(unsynced, copied - unsynced, abort))
                return ECANCELED;
            unsynced = copied;
            most = writeBack.stepSize();
        }
        if (abort && sinceLook >= most) {
            if (abort->load(std::memory_order_relaxed))
                return ECANCELED;
            sinceLook = 0;
        }
        if (kernelCopy) {
            const size_t step = size > copied ? std::min(most, size_t(size - copied)) : most;
            const ssize_t n = copy_file_range(in, nullptr, out, nullptr, step, 0);
            if (n > 0) {
                any = true;
                copied += n;
                sinceLook = most;
                if (copied == size)
                    return 0;
                continue;
            }
            if (n == 0 && any)
                return 0;
            if (n < 0 && errno == EINTR)
                continue;
            // Some file systems refuse it, and some (proc, a few FUSE ones) answer 0 for files they
            // do not report the size of: read and write from the start in either case.
            if (!any && (n == 0 || errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP
                         || errno == EBADF || errno == EPERM)) {
                kernelCopy = false;
                continue;
            }
            return errno;
        }
        // No read goes past the end of a write-back step, so that the steps keep their size.
        const size_t room = durable ? most - size_t(copied - unsynced) : buffer.size();
        const ssize_t n = ::read(in, buffer.data(), std::min(buffer.size(), room));
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        sinceLook += size_t(n);
        for (ssize_t off = 0; off < n;) {
            const ssize_t w = ::write(out, buffer.data() + off, size_t(n - off));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            off += w;
        }
        copied += n;
    }
}

int copyLink(int sdfd, const char *source, const struct stat &st, int tdfd, const char *target, bool failIfExists)
{
    std::vector<char> text(size_t(st.st_size) + 2);
    for (;;) {
        const ssize_t n = ::readlinkat(sdfd, source, text.data(), text.size());
        if (n < 0)
            return errno;
        if (size_t(n) < text.size()) {
            text.resize(size_t(n));
            break;
        }
        text.resize(text.size() * 2);
    }
    text.push_back('\0');
    const QByteArray temp = tempNameBeside(target);
    if (::symlinkat(text.data(), tdfd, temp.constData()) != 0)
        return errno;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(tdfd, temp.constData(), times, AT_SYMLINK_NOFOLLOW);
    const int e = renameIntoPlace(tdfd, temp, target, failIfExists);
    if (e != 0)
        ::unlinkat(tdfd, temp.constData(), 0);
    return e;
}

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { if (m_fd >= 0) ::close(m_fd); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }
    int closeNow()
    {
        const int r = ::close(m_fd);
        m_fd = -1;
        return r == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Files at least this large are not copied with fail-if-exists before the target name is looked at.
constexpr off_t kLookBeforeCopy = off_t(1) << 20;

// Files at least this large are announced as read from start to end, so the kernel reads ahead further.
constexpr off_t kSequentialHint = off_t(1) << 20;

// Whether a file is still as `before` described it: same size, data and status times.
bool sameState(const struct stat &now, const struct stat &before)
{
    return now.st_size == before.st_size && now.st_mtim.tv_sec == before.st_mtim.tv_sec
        && now.st_mtim.tv_nsec == before.st_mtim.tv_nsec && now.st_ctim.tv_sec == before.st_ctim.tv_sec
        && now.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
}

bool unchanged(int fd, const struct stat &before)
{
    struct stat now;
    return fstat(fd, &now) == 0 && sameState(now, before);
}

// The stamp of a copy just named `target` in dfd (still open as fd, or -1), which was `written` before
// it got its name. Naming moves the change time; anything else that changed meanwhile was someone
// else's doing, and leaves the stamp empty.
void stampNamed(int fd, int dfd, const char *target, const struct stat &written, CopyStamp &stamp)
{
    stamp = CopyStamp();
    struct stat now;
    if ((fd >= 0 ? ::fstat(fd, &now) : ::fstatat(dfd, target, &now, AT_SYMLINK_NOFOLLOW)) != 0)
        return;
    if (now.st_dev != written.st_dev || now.st_ino != written.st_ino || now.st_size != written.st_size
        || now.st_mtim.tv_sec != written.st_mtim.tv_sec || now.st_mtim.tv_nsec != written.st_mtim.tv_nsec)
        return;
    stamp.device = uint64_t(now.st_dev);
    stamp.inode = uint64_t(now.st_ino);
    stamp.size = int64_t(now.st_size);
    stamp.modified = int64_t(now.st_mtim.tv_sec);
    stamp.modifiedNs = int64_t(now.st_mtim.tv_nsec);
    stamp.changed = int64_t(now.st_ctim.tv_sec);
    stamp.changedNs = int64_t(now.st_ctim.tv_nsec);
}

bool matchesStamp(const struct stat &st, const CopyStamp &stamp)
{
    return S_ISREG(st.st_mode) && uint64_t(st.st_dev) == stamp.device && uint64_t(st.st_ino) == stamp.inode
        && int64_t(st.st_size) == stamp.size && int64_t(st.st_mtim.tv_sec) == stamp.modified
        && int64_t(st.st_mtim.tv_nsec) == stamp.modifiedNs && int64_t(st.st_ctim.tv_sec) == stamp.changed
        && int64_t(st.st_ctim.tv_nsec) == stamp.changedNs;
}

// `durable`: the data reach the disk before the copy gets its name, for a caller that removes the
// original next; such a caller also learns (kErrorChangedWhileCopied, the copy then named as it was
// made) when the source changed while it was copied, so that it keeps the source. `opened` gets the
// source's facts as the copy opened it, and `made` the stamp of the copy named (also when the source
// changed meanwhile).
// `prepared`: the copy is left there unnamed instead (a new file, refused later on an existing name).
int copyRegular(int sdfd, const char *source, int tdfd, const char *target, bool failIfExists, bool durable,
                const std::atomic<bool> *abort, struct stat *opened, PreparedCopy::Parts *prepared,
                CopyStamp *made)
{
    // Not blocking: a fifo put in the file's place must not hang the open.
    Fd in(::openat(sdfd, source, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (in.get() < 0)
        return errno;
    struct stat st;
    if (fstat(in.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EOPNOTSUPP; // fifos, sockets and devices are not copied: reading a fifo would never end
    if (opened)
        *opened = st;
    if (st.st_size >= kSequentialHint)
        posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // The data go into a file without a name (O_TMPFILE) where the file system allows, so a crash
    // leaves nothing behind; else into a named temporary file beside the target.
    const QByteArray folder = parentOf(QByteArray::fromRawData(target, qsizetype(std::strlen(target))));
    // Only the permission bits: set-user-id and the like are not carried to a copy. A file without a
    // name is made with them at once (nobody else can open it); a named one only once it is complete.
    const mode_t mode = st.st_mode & 0777;
    QByteArray temp;
    Fd out(::openat(tdfd, folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (out.get() < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
        temp = tempNameBeside(target);
        out.reset(::openat(tdfd, temp.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
        if (out.get() < 0)
            return errno;
    }
    // After an Abort the copy is let go of in the background; after any other failure the walk goes
    // on, and on a full disk the next file needs the blocks this one held: they are freed at once.
    auto fail = [&](int e) {
        if (!temp.isEmpty())
            ::unlinkat(tdfd, temp.constData(), 0);
        closeDropped(out.release(), e == ECANCELED);
        return e;
    };

    int e = copyData(in.get(), out.get(), st.st_size, abort, durable);
    if (e != 0)
        return fail(e);
    // The umask (or a default ACL) may have taken bits away from the mode asked for.
    struct stat created;
    if ((!temp.isEmpty() || fstat(out.get(), &created) != 0 || (created.st_mode & 07777) != mode)
        && fchmod(out.get(), mode) != 0)
        return fail(errno);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (futimens(out.get(), times) != 0)
        return fail(errno);
    if (durable && (e = syncAbortably(out.get(), abort)) != 0)
        return fail(e);
    if (prepared) {
        // Errors of close surface late write failures on some file systems (NFS), before the name.
        if (!temp.isEmpty() && (e = out.closeNow()) != 0)
            return fail(e);
        prepared->fd = out.release();
        prepared->dir = tdfd;
        prepared->target = QByteArray(target);
        prepared->temp = temp;
        return 0;
    }

    struct stat written;
    if (made && fstat(out.get(), &written) != 0)
        return fail(errno);
    // Named: the stamp of the copy (out still open as fd, or -1), and whether the source stayed as it was.
    auto named = [&](int fd) {
        if (made)
            stampNamed(fd, tdfd, target, written, *made);
        return durable && !unchanged(in.get(), st) ? kErrorChangedWhileCopied : 0;
    };
    if (temp.isEmpty()) {
        // A link fails atomically on an existing target.
        if (failIfExists)
            {
            const int le = linkUnnamed(out.get(), tdfd, target);
            return le != 0 ? le : named(out.get());
        }
        // No call links an unnamed file over a name: it gets a temporary name and is renamed at once,
        // the one moment a kill leaves a named temporary file (removed by a later run).
        temp = tempNameBeside(target);
        if (const int le = linkUnnamed(out.get(), tdfd, temp.constData())) {
            temp.clear();
            return le;
        }
        if (::renameat(tdfd, temp.constData(), tdfd, target) != 0)
            return fail(errno);
        return named(out.get());
    }
    // Errors of close surface late write failures on some file systems (NFS), before the rename.
    if ((e = out.closeNow()) != 0)
        return fail(e);
    e = renameIntoPlace(tdfd, temp, target, failIfExists);
    if (e != 0)
        return fail(e);
    return named(-1);
}

int copyAt(int sdfd, const char *source, int tdfd, const char *target, bool failIfExists, LockedFiles *locks,
           FileInfo *found, const std::atomic<bool> *abort, bool durable = false, struct stat *opened = nullptr,
           PreparedCopy::Parts *prepared = nullptr, CopyStamp *made = nullptr)
{
    struct stat ss;
    if (::fstatat(sdfd, source, &ss, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (found)
        fillInfo(*found, ss);
    if (opened)
        *opened = ss;
    if (S_ISDIR(ss.st_mode))
        return EISDIR;
    if (!S_ISREG(ss.st_mode) && !S_ISLNK(ss.st_mode))
        return EOPNOTSUPP; // not even opened: opening a fifo waits for a writer, a device may act
    if (prepared && !S_ISREG(ss.st_mode))
        return EOPNOTSUPP;
    // A new name is refused atomically when the copy is put in place, so a small file is copied
    // without looking first; a large one is not copied only to find the name taken.
    struct stat ts;
    const bool look = !failIfExists || ss.st_size >= kLookBeforeCopy;
    if (look && ::fstatat(tdfd, target, &ts, AT_SYMLINK_NOFOLLOW) == 0) {
        if (ts.st_dev == ss.st_dev && ts.st_ino == ss.st_ino)
            return EINVAL;
        if (failIfExists)
            return EEXIST;
        if (const int e = replaceBlocker(ts, locks))
            return e;
    }
    const int e = S_ISLNK(ss.st_mode) ? copyLink(sdfd, source, ss, tdfd, target, failIfExists)
                                      : busyAsInUse(copyRegular(sdfd, source, tdfd, target, failIfExists, durable,
                                                                abort, opened, prepared, made));
    // Onto itself is its own error, whichever way the name was found taken.
    if (e == EEXIST && !look && ::fstatat(tdfd, target, &ts, AT_SYMLINK_NOFOLLOW) == 0 && ts.st_dev == ss.st_dev
        && ts.st_ino == ss.st_ino)
        return EINVAL;
    return e;
}

// Whether the folder `name` in dfd (with st its lstat) is the root of a mount, bind mounts included.
bool mountRootAt(int dfd, const char *name, const struct stat &st)
{
    if (!S_ISDIR(st.st_mode))
        return false;
    // The kernel says so directly where it can, without the steps below.
    struct statx sx;
    if (::statx(dfd, name, AT_SYMLINK_NOFOLLOW | (*name ? 0 : AT_EMPTY_PATH), STATX_TYPE, &sx) == 0
        && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    char path[64];
    if (dfd == AT_FDCWD)
        return isMountPoint(fromNativeName(QByteArray(name)));
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", dfd);
    char *resolved = ::realpath(path, nullptr);
    if (!resolved)
        return false;
    QByteArray whole(resolved);
    std::free(resolved);
    if (*name)
        whole += (whole.endsWith('/') ? "" : "/") + QByteArray(name);
    return isMountPoint(fromNativeName(whole));
}

// Takes back the copy named `name` in dfd while it holds the copy of the stamp unchanged. It is opened
// first, so that after an Abort it is let go of in the background (closeDropped) once its name is
// gone; otherwise its blocks are freed before this returns.
int removeCopyAt(int dfd, const char *name, const CopyStamp &stamp, bool aborting)
{
    Fd fd(::openat(dfd, name, O_PATH | O_CLOEXEC | O_NOFOLLOW));
    struct stat st;
    if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    // No call removes a name only while its file is unchanged: this leaves the moment between the two.
    if (!matchesStamp(st, stamp))
        return ENOENT;
    const int e = ::unlinkat(dfd, name, 0) == 0 ? 0 : errno;
    closeDropped(fd.release(), aborting);
    return e;
}

// Flushes the entries of the folder that holds `name` in dfd to the disk; ECANCELED once abort is set.
int syncFolderOf(int dfd, const char *name, const std::atomic<bool> *abort)
{
    const QByteArray folder = parentOf(QByteArray(name));
    Fd fd(::openat(dfd, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    return syncAbortably(fd.get(), abort, true);
}

// Whether another program has the file `name` in dfd open for writing.
bool writtenByOthersAt(int dfd, const char *name)
{
    Fd fd(::openat(dfd, name, O_PATH | O_CLOEXEC | O_NOFOLLOW));
    return fd.get() >= 0 && openForWritingByOthers(fd.get());
}

int moveAt(int sdfd, const char *source, int tdfd, const char *target, bool replace, LockedFiles *locks,
           const std::atomic<bool> *abort, CopyStamp *left = nullptr)
{
    struct stat ss;
    if (::fstatat(sdfd, source, &ss, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (mountRootAt(sdfd, source, ss))
        return kErrorVolumeRoot;
    if (!S_ISDIR(ss.st_mode) && !S_ISLNK(ss.st_mode) && lockedByOthers(ss.st_dev, ss.st_ino, locks))
        return kErrorInUse;
    struct stat ts;
    const bool replacing = ::fstatat(tdfd, target, &ts, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing) {
        if (ts.st_dev == ss.st_dev && ts.st_ino == ss.st_ino)
            return EINVAL;
        if (!replace)
            return EEXIST;
        if (S_ISDIR(ss.st_mode))
            return EISDIR; // a folder never replaces anything
        if (const int e = replaceBlocker(ts, locks))
            return e;
    }
    if (renameat2(sdfd, source, tdfd, target, replace ? 0 : RENAME_NOREPLACE) == 0)
        return 0;
    int e = errno;
    if (e == EINVAL && !replace && ::fstatat(tdfd, target, &ts, AT_SYMLINK_NOFOLLOW) != 0) {
        // No RENAME_NOREPLACE on this file system (a folder moved into itself also lands here, and
        // fails the plain rename with EINVAL again).
        if (::renameat(sdfd, source, tdfd, target) == 0)
            return 0;
        e = errno;
    }
    if (e != EXDEV)
        return busyAsInUse(e);
    if (S_ISDIR(ss.st_mode))
        return EXDEV;
    // Another file system: the source goes only once its copy is complete and on the disk, so that a
    // power cut right after the move can lose neither, and only when it did not change meanwhile.
    // A file another program keeps open for writing is in use: it is not even copied.
    if (S_ISREG(ss.st_mode) && writtenByOthersAt(sdfd, source))
        return kErrorInUse;
    struct stat opened;
    CopyStamp made;
    e = copyAt(sdfd, source, tdfd, target, !replace, locks, nullptr, abort, true, &opened, nullptr, &made);
    if (e == kErrorChangedWhileCopied && left)
        *left = made;
    if (e != 0)
        return e;
    e = syncFolderOf(tdfd, target, abort);
    if (e == 0 && abort && abort->load(std::memory_order_relaxed))
        e = ECANCELED;
    // An Abort that came while the copy was made whole on the disk, or while its folder was flushed,
    // keeps the source as it was: the copy is taken back, unless it has taken the place of a file
    // (which its going would not bring back).
    if (e == ECANCELED) {
        if (!replacing)
            removeCopyAt(tdfd, target, made, true);
        return e;
    }
    if (e != 0)
        return e;
    // The name may have been given to another file since the copy opened it, and the file may have
    // been written to while the copy was flushed: looked at once more right before it goes, which
    // leaves only the moment between these two calls (no call removes a file only if unchanged).
    // Held open while its name goes, so that a large one is let go of in the background.
    Fd gone(::openat(sdfd, source, O_PATH | O_CLOEXEC | O_NOFOLLOW));
    if (gone.get() < 0 || ::fstat(gone.get(), &ss) != 0)
        return errno;
    if (ss.st_dev != opened.st_dev || ss.st_ino != opened.st_ino || !sameState(ss, opened)) {
        if (left)
            *left = made;
        return kErrorChangedWhileCopied;
    }
    // A program that opened it for writing during the copy would go on writing into a file without a
    // name, and all it writes from now on would be lost: it stays where it is, whole, and the copy is
    // taken back (unless it has taken the place of a file, as above). The look is made now, not
    // taken from an earlier one: a writer that came since would be missed.
    if (openForWritingByOthers(gone.get(), std::chrono::steady_clock::now())) {
        if (!replacing)
            removeCopyAt(tdfd, target, made, false);
        return kErrorInUse;
    }
    e = ::unlinkat(sdfd, source, 0) == 0 ? 0 : busyAsInUse(errno);
    closeDropped(gone.release());
    return e;
}

int deleteAt(int dfd, const char *name, LockedFiles *locks, FileInfo *found)
{
    struct stat st;
    if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (found)
        fillInfo(*found, st);
    if (const int e = replaceBlocker(st, locks))
        return e;
    return ::unlinkat(dfd, name, 0) == 0 ? 0 : busyAsInUse(errno);
}

int setReadOnlyAt(int dfd, const char *name, bool readOnly)
{
    struct stat st;
    if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISLNK(st.st_mode))
        return 0;
    // Only the owner's write bit, so that clearing and setting again gives back the mode exactly.
    const mode_t mode = readOnly ? (st.st_mode & ~mode_t(S_IWUSR)) : (st.st_mode | S_IWUSR);
    return ::fchmodat(dfd, name, mode & 07777, 0) == 0 ? 0 : errno;
}

// The entries of the folder open as fd, read from its start.
int listAt(int fd, QList<FileInfo> &entries, bool kindsOnly)
{
    entries.clear();
    if (::lseek(fd, 0, SEEK_SET) < 0)
        return errno;
    static thread_local std::vector<char> buffer(size_t(1) << 15);
    for (;;) {
        const ssize_t n = getdents64(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        for (ssize_t off = 0; off < n;) {
            const auto *e = reinterpret_cast<const struct dirent64 *>(buffer.data() + off);
            off += e->d_reclen;
            const char *name = e->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            FileInfo info;
            // A folder always comes with its facts: a walk compares them with the folder it opens.
            if (kindsOnly && e->d_type != DT_UNKNOWN && e->d_type != DT_DIR) {
                info.exists = true;
                info.isDir = e->d_type == DT_DIR;
                info.isLink = e->d_type == DT_LNK;
                info.kindOnly = true;
            } else {
                struct stat st;
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue; // gone since it was listed
                fillInfo(info, st);
            }
            info.nativeName = QByteArray(name);
            info.name = fromNativeName(info.nativeName);
            entries.append(std::move(info));
        }
    }
}

int64_t steadyMs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

bool readProcLocks(char *&text, long &length)
{
    static thread_local std::vector<char> buffer(size_t(1) << 16);
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t used = 0;
    for (;;) {
        if (used + 1 >= buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t n = ::read(fd, buffer.data() + used, buffer.size() - used - 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += size_t(n);
    }
    ::close(fd);
    buffer[used] = '\0';
    text = buffer.data();
    length = long(used);
    return true;
}

namespace {

using HeldLocks = std::vector<std::pair<uint64_t, uint64_t>>; // (device, inode), sorted

// One reading of the lock table, our own locks left out: they never stop us.
HeldLocks readHeldLocks()
{
    HeldLocks held;
    const long self = long(getpid());
    scanProcLocks([&](long pid, uint64_t dev, uint64_t ino) {
        if (pid != self)
            held.emplace_back(dev, ino);
        return false;
    });
    std::sort(held.begin(), held.end());
    return held;
}

} // namespace

struct LockedFiles::Reader
{
    // The reader rests this long after a reading began before it begins the next, so that a fresh
    // one is ready before the last is too old.
    static constexpr int64_t kPauseMs = kMaxAgeMs / 2;
    // It ends when nobody has asked for this long.
    static constexpr int64_t kIdleMs = 1000;

    std::mutex mutex;
    std::condition_variable changed; // a reading was published, a fresh one wanted, or the end asked
    std::thread thread;
    bool running = false; // the thread is in its loop
    bool stop = false;
    HeldLocks held;
    int64_t readAtMs = -1;       // when the reading in `held` began; -1: none
    uint64_t generation = 0;     // counts refresh() calls
    uint64_t readGeneration = 0; // the generation at the start of the reading in `held`
    int64_t askedAtMs = 0;

    // Starts the thread unless it runs; false when none can be had. Called with the mutex held.
    bool start();

    bool fresh(int64_t now) const
    {
        return readAtMs >= 0 && readGeneration == generation && now - readAtMs <= kMaxAgeMs;
    }

    void loop()
    {
        std::unique_lock lock(mutex);
        while (!stop && steadyMs() - askedAtMs <= kIdleMs) {
            const uint64_t wanted = generation;
            const int64_t start = steadyMs();
            lock.unlock();
            HeldLocks table = readHeldLocks();
            lock.lock();
            held = std::move(table);
            readAtMs = start;
            readGeneration = wanted;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(0, start + kPauseMs - steadyMs())),
                             [&] { return stop || generation != readGeneration; });
        }
        running = false;
        changed.notify_all();
    }
};

LockedFiles::LockedFiles()
    : m_reader(std::make_unique<Reader>())
{
}

LockedFiles::~LockedFiles()
{
    {
        std::lock_guard lock(m_reader->mutex);
        m_reader->stop = true;
    }
    m_reader->changed.notify_all();
    if (m_reader->thread.joinable())
        m_reader->thread.join();
}

bool LockedFiles::Reader::start()
{
    if (running)
        return true;
    // A reader that ended for want of questions is gone: its thread only needs joining.
    if (thread.joinable())
        thread.join();
    try {
        thread = std::thread([this] { loop(); });
    } catch (const std::system_error &) {
        return false;
    }
    running = true;
    return true;
}

void LockedFiles::prepare()
{
    Reader &r = *m_reader;
    std::lock_guard lock(r.mutex);
    r.askedAtMs = steadyMs();
    r.start();
}

bool LockedFiles::contains(uint64_t device, uint64_t inode)
{
    Reader &r = *m_reader;
    std::unique_lock lock(r.mutex);
    const int64_t now = steadyMs();
    r.askedAtMs = now;
    while (!r.fresh(now)) {
        if (!r.start()) {
            // No thread to be had: this question reads the table itself.
            const uint64_t wanted = r.generation;
            lock.unlock();
            HeldLocks table = readHeldLocks();
            lock.lock();
            r.held = std::move(table);
            r.readAtMs = now;
            r.readGeneration = wanted;
            break;
        }
        // Woken by each reading, and by a reader that ended (one reading took longer than its idle time).
        r.changed.wait(lock);
    }
    return std::binary_search(r.held.begin(), r.held.end(), std::make_pair(device, inode));
}

void LockedFiles::refresh()
{
    {
        std::lock_guard lock(m_reader->mutex);
        ++m_reader->generation;
    }
    m_reader->changed.notify_all();
}

Folder::~Folder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Folder::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_device = m_inode = 0;
    m_mode = 0;
    m_mountRoot = false;
    m_parked = false;
}

void Folder::park()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_openError = EBADF;
    m_parked = true;
}

int Folder::reopenAbove(const Folder &child)
{
    if (!m_parked)
        return 0;
    if (child.m_fd < 0)
        return child.m_openError;
    int fd = ::openat(child.m_fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(child.m_fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st;
    if (::fstat(fd, &st) != 0 || uint64_t(st.st_dev) != m_device || uint64_t(st.st_ino) != m_inode) {
        // The subfolder has been moved elsewhere: what it is in now is another folder.
        ::close(fd);
        return kErrorFolderReplaced;
    }
    m_fd = fd;
    m_openError = 0;
    m_mode = st.st_mode;
    m_parked = false;
    return 0;
}

int Folder::reopenIn(const Folder &parent, const QByteArray &name)
{
    if (!m_parked)
        return 0;
    FileInfo was;
    was.exists = was.isDir = true;
    was.device = m_device;
    was.inode = m_inode;
    const uint32_t mode = m_mode;
    const bool mountRoot = m_mountRoot;
    const int error = openIn(parent, name, &was);
    if (error != 0) {
        // Still the folder it was, to be opened again on a later try.
        m_device = was.device;
        m_inode = was.inode;
        m_mode = mode;
        m_mountRoot = mountRoot;
        m_parked = true;
    }
    return error;
}

int Folder::opened(int fd, int error)
{
    m_fd = fd;
    m_openError = fd >= 0 ? 0 : error;
    if (fd < 0)
        return m_openError;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        m_openError = errno;
        close();
        return m_openError;
    }
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_mode = st.st_mode;
    return 0;
}

int Folder::open(const QString &path, bool followLink)
{
    close();
    const QByteArray p = nativePath(path);
    const int flags = O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    int fd = ::open(p.constData(), O_RDONLY | flags);
    // A folder that may be searched but not read still has its entries acted on by name.
    if (fd < 0 && errno == EACCES)
        fd = ::open(p.constData(), O_PATH | flags);
    if (opened(fd, errno) == 0) {
        struct stat st;
        ::fstat(m_fd, &st);
        m_mountRoot = mountRootAt(m_fd, "", st);
    }
    return m_openError;
}

int Folder::openIn(const Folder &parent, const QByteArray &name, const FileInfo *expected)
{
    close();
    if (parent.m_fd < 0) {
        m_openError = parent.m_openError;
        return m_openError;
    }
    const int flags = O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::openat(parent.m_fd, name.constData(), O_RDONLY | flags);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(parent.m_fd, name.constData(), O_PATH | flags);
    const int error = errno;
    const bool listedAsFolder = expected && expected->exists && expected->isDir;
    if (fd < 0 && listedAsFolder && (error == ELOOP || error == ENOTDIR)) {
        // A link or a file has taken the place of the folder the walk listed.
        m_openError = kErrorFolderReplaced;
        return m_openError;
    }
    if (opened(fd, error) != 0)
        return m_openError;
    if (expected && expected->exists && !expected->kindOnly
        && (expected->device != m_device || expected->inode != m_inode)) {
        close();
        m_openError = kErrorFolderReplaced;
        return m_openError;
    }
    struct stat st;
    ::fstat(m_fd, &st);
    m_mountRoot = st.st_dev != parent.m_device || mountRootAt(m_fd, "", st);
    return 0;
}

int Folder::list(QList<FileInfo> &entries, bool kindsOnly) const
{
    entries.clear();
    return m_fd < 0 ? m_openError : listAt(m_fd, entries, kindsOnly);
}

int Folder::info(const QByteArray &name, FileInfo &info) const
{
    info = FileInfo();
    info.nativeName = name;
    info.name = fromNativeName(name);
    if (m_fd < 0)
        return m_openError;
    struct stat st;
    if (::fstatat(m_fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    fillInfo(info, st);
    return 0;
}

int Folder::setReadOnly(const QByteArray &name, bool readOnly) const
{
    return m_fd < 0 ? m_openError : setReadOnlyAt(m_fd, name.constData(), readOnly);
}

int Folder::setPermissions(uint32_t mode)
{
    if (m_fd < 0)
        return m_openError;
    // A folder open for searching only (O_PATH) is changed through its entry in /proc. The sticky bit
    // is kept (a shared folder whose files only their owners may remove), set-user-id and set-group-id
    // are not carried.
    const mode_t bits = mode_t(mode & 01777);
    int r = ::fchmod(m_fd, bits);
    if (r != 0 && errno == EBADF) {
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
        r = ::chmod(self, bits);
    }
    if (r != 0)
        return errno;
    m_mode = (m_mode & ~07777u) | bits;
    return 0;
}

int Folder::setOwnReadOnly(bool readOnly)
{
    if (m_fd < 0)
        return m_openError;
    // Only the owner's write bit, so that clearing and setting again gives back the mode exactly.
    const mode_t mode = mode_t(readOnly ? (m_mode & ~uint32_t(S_IWUSR)) : (m_mode | S_IWUSR)) & 07777;
    if (::fchmod(m_fd, mode) != 0)
        return errno;
    m_mode = (m_mode & ~07777u) | mode;
    return 0;
}

int Folder::createFolder(const QByteArray &name) const
{
    if (m_fd < 0)
        return m_openError;
    // Made for its owner alone; the copy's own mode comes once its content is in.
    return ::mkdirat(m_fd, name.constData(), 0700) == 0 ? 0 : errno;
}

int Folder::removeFolder(const QByteArray &name, const Folder &folder) const
{
    if (m_fd < 0)
        return m_openError;
    struct stat st;
    if (::fstatat(m_fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return S_ISLNK(st.st_mode) && folder.isOpen() ? kErrorFolderReplaced : ENOTDIR;
    if (folder.isOpen() && (st.st_dev != folder.m_device || st.st_ino != folder.m_inode))
        return kErrorFolderReplaced;
    if (folder.m_mountRoot || mountRootAt(m_fd, name.constData(), st))
        return kErrorVolumeRoot;
    if ((st.st_mode & S_IWUSR) == 0)
        return EACCES;
    return ::unlinkat(m_fd, name.constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int Folder::deleteFile(const QByteArray &name, LockedFiles *locks, FileInfo *found) const
{
    return m_fd < 0 ? m_openError : deleteAt(m_fd, name.constData(), locks, found);
}

int Folder::copyFile(const QByteArray &name, const Folder &target, const QByteArray &targetName, bool failIfExists,
                     LockedFiles *locks, FileInfo *found, const std::atomic<bool> *abort) const
{
    if (m_fd < 0)
        return m_openError;
    if (target.m_fd < 0) {
        // The source's facts still come back: the question shows them, and an ignored file counts
        // with its size.
        struct stat ss;
        if (found && ::fstatat(m_fd, name.constData(), &ss, AT_SYMLINK_NOFOLLOW) == 0)
            fillInfo(*found, ss);
        return target.m_openError;
    }
    return copyAt(m_fd, name.constData(), target.m_fd, targetName.constData(), failIfExists, locks, found, abort);
}

int Folder::prepareCopy(const QByteArray &name, const Folder &target, const QByteArray &targetName,
                        PreparedCopy &prepared, FileInfo *found, const std::atomic<bool> *abort) const
{
    prepared.drop();
    if (m_fd < 0)
        return m_openError;
    if (target.m_fd < 0)
        return target.m_openError;
    PreparedCopy::Parts parts;
    const int e = copyAt(m_fd, name.constData(), target.m_fd, targetName.constData(), true, nullptr, found, abort,
                         false, nullptr, &parts);
    if (e == 0)
        prepared.m_parts = std::move(parts);
    return e;
}

int Folder::removeCopy(const QByteArray &name, const CopyStamp &stamp, bool aborting) const
{
    return m_fd < 0 ? m_openError : removeCopyAt(m_fd, name.constData(), stamp, aborting);
}

PreparedCopy::PreparedCopy(PreparedCopy &&other) noexcept
    : m_parts(std::exchange(other.m_parts, Parts()))
{
}

PreparedCopy &PreparedCopy::operator=(PreparedCopy &&other) noexcept
{
    if (this != &other) {
        drop();
        m_parts = std::exchange(other.m_parts, Parts());
    }
    return *this;
}

int PreparedCopy::name(CopyStamp *stamp)
{
    if (m_parts.dir < 0)
        return EBADF;
    struct stat written;
    if (stamp
        && (m_parts.fd >= 0 ? fstat(m_parts.fd, &written)
                            : ::fstatat(m_parts.dir, m_parts.temp.constData(), &written, AT_SYMLINK_NOFOLLOW))
            != 0) {
        const int e = errno;
        drop();
        return e;
    }
    int e;
    if (m_parts.temp.isEmpty()) {
        e = linkUnnamed(m_parts.fd, m_parts.dir, m_parts.target.constData());
    } else {
        e = renameIntoPlace(m_parts.dir, m_parts.temp, m_parts.target.constData(), true);
        if (e == 0)
            m_parts.temp.clear();
    }
    if (e != 0) {
        drop();
        return e;
    }
    if (stamp)
        stampNamed(m_parts.fd, m_parts.dir, m_parts.target.constData(), written, *stamp);
    if (m_parts.fd >= 0)
        ::close(m_parts.fd);
    m_parts = Parts();
    return 0;
}

void PreparedCopy::drop()
{
    if (m_parts.dir >= 0 && !m_parts.temp.isEmpty())
        ::unlinkat(m_parts.dir, m_parts.temp.constData(), 0);
    // Not in the background: a copy made ahead is dropped when it could not be named, on a full disk
    // say, and the files after it need its blocks back at once.
    closeDropped(m_parts.fd);
    m_parts = Parts();
}

int Folder::moveFile(const QByteArray &name, const Folder &target, const QByteArray &targetName, bool replace,
                     LockedFiles *locks, const std::atomic<bool> *abort, CopyStamp *left) const
{
    if (m_fd < 0)
        return m_openError;
    if (target.m_fd < 0)
        return target.m_openError;
    return moveAt(m_fd, name.constData(), target.m_fd, targetName.constData(), replace, locks, abort, left);
}

void Folder::removeLeftovers(int64_t quietSeconds) const
{
    if (m_fd >= 0)
        removeLeftoversAt(m_fd, quietSeconds);
}

int fileInfo(const QString &path, FileInfo &info)
{
    info = FileInfo();
    const QByteArray p = nativePath(path);
    const qsizetype slash = p.lastIndexOf('/');
    info.nativeName = slash >= 0 && p.size() > 1 ? p.mid(slash + 1) : p;
    info.name = fromNativeName(info.nativeName);
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errno;
    fillInfo(info, st);
    return 0;
}

bool isFolder(const QString &path)
{
    struct stat st;
    return ::stat(toNativeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

int listFolder(const QString &folder, QList<FileInfo> &entries)
{
    entries.clear();
    const Fd dir(::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return errno;
    return listAt(dir.get(), entries, false);
}

int setReadOnly(const QString &path, bool readOnly)
{
    return setReadOnlyAt(AT_FDCWD, nativePath(path).constData(), readOnly);
}

int deleteFile(const QString &path)
{
    return deleteAt(AT_FDCWD, nativePath(path).constData(), nullptr, nullptr);
}

int removeFolder(const QString &path)
{
    const QByteArray p = nativePath(path);
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (isMountPoint(path))
        return kErrorVolumeRoot;
    if ((st.st_mode & S_IWUSR) == 0)
        return EACCES;
    return ::rmdir(p.constData()) == 0 ? 0 : errno;
}

int createFolder(const QString &path)
{
    return ::mkdir(nativePath(path).constData(), 0777) == 0 ? 0 : errno;
}

int copyFile(const QString &source, const QString &target, bool failIfExists)
{
    return copyAt(AT_FDCWD, nativePath(source).constData(), AT_FDCWD, nativePath(target).constData(), failIfExists,
                  nullptr, nullptr, nullptr);
}

int moveFile(const QString &source, const QString &target, bool replace, LockedFiles *locks)
{
    return moveAt(AT_FDCWD, nativePath(source).constData(), AT_FDCWD, nativePath(target).constData(), replace, locks,
                  nullptr);
}

bool isLockedByOthers(const FileInfo &info)
{
    return info.exists && lockedByOthers(info.device, info.inode, nullptr);
}

bool isMountPoint(const QString &folder)
{
    const QByteArray p = nativePath(folder);
    if (p == "/")
        return true;
    // The kernel says so directly where it can (bind mounts included), without the steps below.
    struct statx sx;
    if (::statx(AT_FDCWD, p.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx) != 0 || !S_ISDIR(sx.stx_mode))
        return false;
    if (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    struct stat st, up;
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (::stat((p + "/..").constData(), &up) != 0)
        return false;
    if (st.st_dev != up.st_dev || st.st_ino == up.st_ino)
        return true;
    // A bind mount of a folder of the same file system keeps the device: ask the mount table.
    char *resolved = ::realpath(p.constData(), nullptr);
    if (!resolved)
        return false;
    const QByteArray real(resolved);
    std::free(resolved);
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : info.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 5)
            continue;
        // The mount point is field 5, with blanks and the like written as octal escapes.
        QByteArray point;
        const QByteArray &raw = f.at(4);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 3 < raw.size()) {
                point.append(char(raw.mid(i + 1, 3).toInt(nullptr, 8)));
                i += 3;
            } else {
                point.append(raw[i]);
            }
        }
        if (point == real)
            return true;
    }
    return false;
}

bool isSameOrInside(const QString &inner, const QString &outer)
{
    struct stat o;
    if (::stat(nativePath(outer).constData(), &o) != 0)
        return false;
    QByteArray p = nativePath(inner);
    struct stat st;
    while (::stat(p.constData(), &st) != 0) {
        const QByteArray up = parentOf(p);
        if (up == p)
            return false;
        p = up;
    }
    char *resolved = ::realpath(p.constData(), nullptr);
    if (!resolved)
        return false;
    QByteArray r(resolved);
    std::free(resolved);
    for (;;) {
        if (::stat(r.constData(), &st) == 0 && st.st_dev == o.st_dev && st.st_ino == o.st_ino)
            return true;
        if (r == "/")
            return false;
        r = parentOf(r);
    }
}

} // namespace platform
