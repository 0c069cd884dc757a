// Volumes: the Linux form of drive letters. The list is "/", the home folder, then the real mounted
// file systems; DOVRANE_VOLUMES (folders separated by ':') replaces it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class QIcon;

namespace platform {

// What a volume is, for the picture the drive bar shows of it: a disk fixed in the machine (the one
// it runs from included), a medium that can be taken out (a stick, a disk on USB, a card in a
// reader that reports its medium as one), an SD or MMC card in the machine's own slot, an optical disc, a network share,
// the home folder.
enum class VolumeKind { Fixed, Removable, Card, Optical, Network, Home };

struct Volume
{
    QString root;     // ends with '/'
    QString caption;  // "/" for the root, "~" for the home folder, else the mount folder's name
    // The file system that holds the folder: the mount whose folder is the longest prefix of the
    // root (the later of two on one folder), so a plain folder has its file system too.
    QString fsType;
    QString source;   // that mount's device or share, empty when not known
    bool mountPoint = false; // the root is that mount's own folder, not a folder inside it
    bool remote = false; // nfs, cifs, sshfs and the like: never queried for labels, their space only
                         // off the user-interface thread
    VolumeKind kind = VolumeKind::Fixed;
};

// The current volume list, in the order above.
QList<Volume> volumes();

// The longest volume root that path starts with (case-sensitive), or empty when none does.
QString volumeRootOf(const QString &path, const QList<Volume> &list);
QString volumeRootOf(const QString &path);

// The drive-bar caption of a volume root: "/" for the root, "~" for the home folder, else the
// name of its last folder.
QString volumeCaption(const QString &root);

// The volume's label as the system knows it: the desktop's name of its mount or drive (GIO), else
// its device's name in /dev/disk/by-label. Empty for a remote volume, for a folder that is not itself
// a mount point and where the system has none. Call it on the user-interface thread (GIO's volume
// monitor lives there).
QString volumeLabel(const Volume &volume);
// The label /dev/disk/by-label (or the given folder of the same form) gives a device: the name of the
// link that leads to it, udev's \xNN escapes undone; empty when none does.
QString labelFromByLabel(const QString &device, const QString &byLabelFolder = QStringLiteral("/dev/disk/by-label"));

// The kind of a volume: the home folder; a remote file system a share; a disc's file system (ISO 9660,
// UDF) or a device the kernel knows as a CD or DVD drive an optical disc; a device whose medium the
// kernel calls removable, or one on the USB bus, removable; an SD or MMC card a card; anything else
// fixed. Devices are looked up in sysBlock, the kernel's list of block devices (or a folder of the
// same form), each by the disk that holds it: a partition's, and a device-mapper device's below it.
VolumeKind volumeKindOf(const Volume &volume, const QString &homeRoot,
                        const QString &sysBlock = QStringLiteral("/sys/class/block"));

// The desktop icon theme's names for a kind, the most fitting first.
QStringList volumeIconNames(VolumeKind kind);
// The desktop icon theme's picture of the volume's kind: the first of its names that the theme (or
// one it inherits from) has; a null icon when it has none of them.
QIcon volumeThemeIcon(const Volume &volume);

// Whole and free space of the file system that holds the folder (statvfs: blocks x fragment size).
// Both are 0 when the query fails.
struct FreeSpace
{
    int64_t total = 0;
    int64_t free = 0;
    bool ok = false;
};
// Refuses a folder on a remote volume (a server that does not answer would hang the caller); a
// caller that must show the space of every volume uses FreeSpaceQuery, which asks off its thread.
FreeSpace freeSpace(const QString &folder);
// The statvfs itself, whatever the volume: may block as long as the file system does.
FreeSpace statFreeSpace(const QString &folder);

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
// The mount table as this process sees it now (/proc/self/mountinfo); empty when it cannot be read.
QByteArray readMountInfo();

// Pseudo file systems (proc, sysfs, tmpfs, cgroup, ...) are never volumes; remote ones are volumes
// that are never queried, because a server that does not answer would hang the caller.
bool isPseudoFileSystem(const QString &fsType);
bool isRemoteFileSystem(const QString &fsType);

// The volume list from a mountinfo text and the home folder: "/", the home folder, then each real
// mount in mountinfo order, without duplicates. With a non-empty override (DOVRANE_VOLUMES' value),
// its ':'-separated folders instead, in their order. Kinds come from sysBlock as volumeKindOf says.
QList<Volume> volumesFrom(const QByteArray &mountInfo, const QString &homeFolder, const QString &override = QString(),
                          const QString &sysBlock = QStringLiteral("/sys/class/block"));

} // namespace platform
