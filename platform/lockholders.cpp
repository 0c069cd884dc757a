/*
 * Turns a path into the names of the processes using that file. lockHolders identifies the file by
 * device and inode, gathers process ids in one ordered set from the kernel's lock list and from
 * the descriptor folders under /proc, and reads names only once the count is within the limit. The
 * result is a snapshot: processes may exit or close the file during the scan.
 */
#include "platform/lockholders.h"

#include "platform/names.h"
#include "platform/proclocks.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>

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

bool hasOpen(int procFd, const char *pid, const struct stat &file)
{
    const QByteArray fdDir = QByteArray(pid) + "/fd";
    // Opened relative to the caller's /proc descriptor. A process that has ended, or whose
    // descriptors may not be listed, counts as not having the file open.
    const int dfd = openat(procFd, fdDir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return false;
    DIR *dir = fdopendir(dfd);
    if (!dir) {
        ::close(dfd);
        return false;
    }
    bool found = false;
    while (const dirent *e = readdir(dir)) {
        struct stat st;
        // Each entry is a link to what the descriptor has open; stat follows it to that file.
        if (e->d_name[0] != '.' && fstatat(dfd, e->d_name, &st, 0) == 0 && st.st_dev == file.st_dev
            && st.st_ino == file.st_ino) {
            found = true;
            break;
        }
    }
    // This closes dfd too, since fdopendir took it over.
    closedir(dir);
    return found;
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
        if (DIR *proc = fdopendir(procFd)) {
            while (const dirent *e = readdir(proc)) {
                char *end = nullptr;
                const long pid = std::strtol(e->d_name, &end, 10);
                // Entries that are not a whole positive number are skipped, such as "self", which
                // parses to 0. Ids already found through a lock are spared the descriptor scan.
                if (pid > 0 && *end == '\0' && !pids.count(pid) && hasOpen(procFd, e->d_name, file))
                    pids.insert(pid);
            }
            closedir(proc);
        } else {
            ::close(procFd);
        }
    }
    // Ids are counted, not names: two processes of one program count twice.
    if (int(pids.size()) > limit)
        return names;
    for (const long pid : pids) {
        const QString name = commandName(pid);
        // A process that ended after the scan has no comm file left to read and drops out here.
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace platform
