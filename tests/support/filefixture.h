// Test fixtures for the file tests: trees written from a compact description, byte-exact reads, a
// second file system (a tmpfs when mounting is allowed), and child processes that hold a file locked.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/names.h"

namespace fixture {

inline QByteArray native(const QString &path) { return platform::toNativeName(path); }

inline bool writeFile(const QString &path, const QByteArray &data)
{
    const int fd = ::open(native(path).constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    ::close(fd);
    return ok;
}

inline QByteArray readFile(const QString &path)
{
    QByteArray out;
    const int fd = ::open(native(path).constData(), O_RDONLY);
    if (fd < 0)
        return QByteArray("<missing>");
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, n);
    ::close(fd);
    return out;
}

inline bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0;
}

inline bool makeDir(const QString &path) { return ::mkdir(native(path).constData(), 0755) == 0; }

inline bool makeLink(const QString &target, const QString &path)
{
    return ::symlink(native(target).constData(), native(path).constData()) == 0;
}

inline void setMode(const QString &path, mode_t mode) { ::chmod(native(path).constData(), mode); }

inline mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Entries of a folder other than the named ones (temporary files left behind, for instance).
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The names in a folder as the kernel holds them, sorted bytewise: for names that are not valid UTF-8.
inline QList<QByteArray> nativeEntries(const QString &folder)
{
    QList<QByteArray> out;
    if (DIR *dir = ::opendir(native(folder).constData())) {
        while (const struct dirent *e = ::readdir(dir))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                out << QByteArray(e->d_name);
        ::closedir(dir);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Removes a tree without following links, whatever its names and modes (QDir cannot remove names
// that are not valid UTF-8).
inline void removeTree(const QString &path)
{
    ::nftw(native(path).constData(), [](const char *p, const struct stat *, int, struct FTW *) {
        return ::remove(p) == 0 ? 0 : 0;
    }, 32, FTW_DEPTH | FTW_PHYS);
}

// A fresh temporary folder that is removed with everything in it.
class TempTree
{
public:
    TempTree()
    {
        m_dir.setAutoRemove(false);
    }
    ~TempTree() { removeTree(m_dir.path()); }
    bool isValid() const { return m_dir.isValid(); }
    // The folder path with its final '/', plus an optional name.
    QString path(const QString &name = QString()) const { return m_dir.path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_dir;
};

// A tmpfs mounted on a temporary folder for the life of the object; mounted() is false where mounting
// is not allowed.
class Tmpfs
{
public:
    explicit Tmpfs(const char *size = "64m")
    {
        if (!m_dir.isValid())
            return;
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = ::mount("tmpfs", native(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~Tmpfs()
    {
        if (m_mounted)
            ::umount2(native(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// A file system mounted on an existing folder for the life of the object: a tmpfs, or with `bindFrom`
// that folder bound there (the same file system seen twice). mounted() is false where mounting is not
// allowed.
class MountAt
{
public:
    explicit MountAt(const QString &folder, const QString &bindFrom = QString())
        : m_point(native(folder))
    {
        m_mounted = bindFrom.isEmpty()
            ? ::mount("tmpfs", m_point.constData(), "tmpfs", 0, "size=16m") == 0
            : ::mount(native(bindFrom).constData(), m_point.constData(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~MountAt()
    {
        if (m_mounted)
            ::umount2(m_point.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_point;
    bool m_mounted = false;
};

// The id of a process that has ended (and been reaped), for names that must belong to no process.
inline pid_t endedProcessId()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// A child process named `name` that opens the file and holds a lock on it (flock, or a POSIX lock),
// or only keeps it open, until the object dies.
class LockHolder
{
public:
    // The last two take no lock: the file is only kept open, for writing or for reading.
    enum Kind { Flock, Posix, FlockShared, OpenForWriting, OpenForReading };
    LockHolder(const QString &path, const char *name, Kind kind = Flock)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const QByteArray p = native(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::prctl(PR_SET_NAME, name);
            const int fd = ::open(p.constData(), kind == OpenForWriting ? O_WRONLY | O_APPEND
                                                 : kind == OpenForReading ? O_RDONLY : O_RDWR);
            bool ok = fd >= 0;
            if (ok && kind == Posix) {
                struct flock lk = {};
                lk.l_type = F_WRLCK;
                lk.l_whence = SEEK_SET;
                ok = ::fcntl(fd, F_SETLK, &lk) == 0;
            } else if (ok && kind != OpenForWriting && kind != OpenForReading) {
                ok = ::flock(fd, kind == FlockShared ? LOCK_SH : LOCK_EX) == 0;
            }
            const char c = ok ? '1' : '0';
            (void)!::write(ready[1], &c, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        m_ok = m_pid > 0 && ::read(ready[0], &c, 1) == 1 && c == '1';
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool ok() const { return m_ok; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_ok = false;
};

// Runs work() in a child process and kills it with SIGKILL delayMs after the child signals that it
// has begun. Returns true when the child was killed before it could finish.
template<class Work>
bool runAndKill(Work work, int delayMs)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        (void)!::write(ready[1], "1", 1);
        work();
        ::_exit(0);
    }
    ::close(ready[1]);
    char c;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    ::usleep(useconds_t(delayMs) * 1000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

// A file of n bytes whose every 8-byte word differs, so a shifted or partial copy never matches.
inline QByteArray pattern(qsizetype n, quint64 seed = 1)
{
    QByteArray data(n, Qt::Uninitialized);
    quint64 x = seed * 0x9E3779B97F4A7C15ull;
    for (qsizetype i = 0; i + 8 <= n; i += 8) {
        x ^= x << 13; x ^= x >> 7; x ^= x << 17;
        memcpy(data.data() + i, &x, 8);
    }
    for (qsizetype i = n - n % 8; i < n; ++i)
        data[i] = char(i);
    return data;
}

} // namespace fixture
