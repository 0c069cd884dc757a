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

// The pieces of volumes(), apart so that tests feed them their own texts.

// One line of /proc/self/mountinfo: the mount folder (its octal escapes such as \040 undone), the file
// system type and the mounted source.
struct MountEntry
{
    QString mountPoint;
    QString fsType;
    QString source;
};
QList<MountEntry> parseMountInfo(const QByteArray &text);

// Pseudo file systems (proc, sysfs, tmpfs, cgroup, ...) are never volumes; remote ones are volumes
// that are never queried, because a server that does not answer would hang the caller.
bool isPseudoFileSystem(const QString &fsType);
bool isRemoteFileSystem(const QString &fsType);

// The volume list from a mountinfo text and the home folder: "/", the home folder, then each real
// mount in mountinfo order, without duplicates. With a non-empty override (DOVRANE_VOLUMES' value),
// its ':'-separated folders instead, in their order.
QList<Volume> volumesFrom(const QByteArray &mountInfo, const QString &homeFolder, const QString &override = QString());

} // namespace platform
