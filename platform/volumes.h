// Volumes: the Linux form of drive letters. The list is "/", the home folder, then the real mounted
// file systems; DOVRANE_VOLUMES (folders separated by ':') replaces it.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

namespace platform {

struct Volume
{
    QString root;     // ends with '/'
    QString caption;  // "/" for the root, "~" for the home folder, else the mount folder's name
    QString fsType;   // from mountinfo; empty for the root, home and DOVRANE_VOLUMES entries not mounted
    QString source;   // the mounted device or share, empty when not known
    bool remote = false; // nfs, cifs, sshfs and the like: never queried for space or labels
};

// The current volume list, in the order above.
QList<Volume> volumes();

// The longest volume root that path starts with (case-sensitive), or empty when none does.
QString volumeRootOf(const QString &path, const QList<Volume> &list);
QString volumeRootOf(const QString &path);

// Whole and free space of the file system that holds the folder (statvfs: blocks x fragment size).
// Both are 0 when the query fails.
struct FreeSpace
{
    int64_t total = 0;
    int64_t free = 0;
    bool ok = false;
};
FreeSpace freeSpace(const QString &folder);

} // namespace platform
