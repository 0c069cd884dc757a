// Who holds a file: the Linux form of asking the system which programs keep a file in use.
#pragma once

#include <QString>
#include <QStringList>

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
// system without leases, or one this process writes itself) the processes' descriptors are looked at
// instead. A process whose descriptors cannot be read is not seen there.
bool openForWritingByOthers(int fd);

} // namespace platform
