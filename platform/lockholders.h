// Who holds a file: the Linux form of asking the system which programs keep a file in use.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The command names of the processes that have the file open (a scan of /proc/*/fd for its device and
// inode) or hold a lock on it (/proc/locks), in process-id order. Up to `limit` holders are named;
// with more, or when the file cannot be read, the list is empty.
QStringList lockHolders(const QString &path, int limit = 3);

} // namespace platform
