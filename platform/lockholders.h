// Who holds a file: the Linux form of asking the system which programs keep a file in use.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace platform {

// The command names of the processes that have the file open (a scan of /proc/*/fd for its device and
// inode) or hold a lock on it (/proc/locks), in process-id order. Up to `limit` holders are named;
// with more, or when the file cannot be read, the list is empty.
QStringList lockHolders(const QString &path, int limit = 3);

// Whether a process other than this one has the file open as `fd` (any kind of descriptor, O_PATH
// included) open for writing: a log, a download or a database that keeps its file open without a
// lock. Such a file is in use, as a lock would make it: what another program still writes into it
// would be lost with it. A read lease, which the kernel grants only while nothing has the file open
// for writing, answers at the cost of a few calls; where it cannot (a file of another owner, a file
// system without leases or a network one, or a file this process writes itself) the processes'
// descriptors are looked at instead. That look is shared by the files checked within half a second
// of it; one made before `notBefore` is not used (the check right before a moved file goes passes
// the present moment, so that it always looks anew and a writer that came at any time before is
// seen). A process whose descriptors cannot be read (another user's, unless this one is root) is not
// seen there.
bool openForWritingByOthers(int fd, std::chrono::steady_clock::time_point notBefore = {});

// Whether a refused lease means that a writer has the file open, on a file system of this statfs
// type. Network file systems refuse a lease whenever the client holds no delegation or oplock, so
// there it tells nothing.
bool leaseRefusalShowsWriter(long fsType);

// How many times the processes' descriptors have been looked at for writers so far.
int writerScans();

} // namespace platform
