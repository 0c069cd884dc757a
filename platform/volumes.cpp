#include "platform/volumes.h"

#include "platform/names.h"
#include "platform/userdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSet>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace platform {

namespace {

// mountinfo writes space, TAB, newline and backslash in names as a backslash and three octal digits.
QByteArray unescapeOctal(const QByteArray &field)
{
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    QByteArray out;
    out.reserve(field.size());
    const qsizetype n = field.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The first digit may be at most 3 so that the value fits in one byte. "\040" gives 0 * 64
        // + 4 * 8 + 0 = 32, a space. A backslash without three such digits after it is copied as
        // it stands.
        if (field[i] == '\\' && i + 3 < n && field[i + 1] >= '0' && field[i + 1] <= '3' && octal(field[i + 2])
            && octal(field[i + 3])) {
            out.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return out;
}

// True when path is folder or lies below it (folder given without its final '/').
bool isAtOrUnder(const QString &path, QStringView folder)
{
    // The character after the prefix must be '/', so that "/dev" covers "/dev/shm" but not
    // "/devices". The size is compared first, which keeps the index inside path.
    return path.startsWith(folder) && (path.size() == folder.size() || path[folder.size()] == u'/');
}

bool isSystemFolder(const QString &mountPoint)
{
    // Must come before the test for "/run", which would otherwise hide the removable media mounted
    // below it.
    if (isAtOrUnder(mountPoint, u"/run/media"))
        return false;
    return isAtOrUnder(mountPoint, u"/proc") || isAtOrUnder(mountPoint, u"/sys") || isAtOrUnder(mountPoint, u"/dev")
        || isAtOrUnder(mountPoint, u"/run");
}

QString captionFor(const QString &root, const QString &homeRoot)
{
    if (root == u"/")
        return QStringLiteral("/");
    if (root == homeRoot)
        return QStringLiteral("~");
    // root ends with '/', which is cut off before the last name is taken: "/mnt/data/" gives
    // "data".
    const QStringView trimmed = QStringView(root).chopped(1);
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1).toString();
}

// A one-line file of sysfs, without its line end; empty when it cannot be read.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64).trimmed() : QByteArray();
}

} // namespace

QList<MountEntry> parseMountInfo(const QByteArray &text)
{
    QList<MountEntry> entries;
    for (const QByteArray &line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        // Also skips the empty piece that split() leaves after the final newline.
        if (fields.size() < 7)
            continue;
        qsizetype dash = -1;
        // The number of optional fields varies, so the type and source can only be found from the
        // lone "-" that ends them. The search starts at 6, just after the options, so a "-" in an
        // earlier field is not mistaken for it.
        for (qsizetype i = 6; i < fields.size(); ++i) {
            if (fields[i] == "-") {
                dash = i;
                break;
            }
        }
        if (dash < 0 || dash + 1 >= fields.size())
            continue;
        MountEntry e;
        // Unescaped only after the line was split at spaces; the other order would break a mount
        // folder with a space in its name into two fields.
        e.mountPoint = fromNativeName(unescapeOctal(fields[4]));
        e.fsType = fromNativeName(unescapeOctal(fields[dash + 1]));
        if (dash + 2 < fields.size())
            e.source = fromNativeName(unescapeOctal(fields[dash + 2]));
        if (!e.mountPoint.startsWith(u'/'))
            continue;
        entries.append(e);
    }
    return entries;
}

bool isPseudoFileSystem(const QString &fsType)
{
    // Types are matched whole, so a FUSE file system needs its full name here, such as
    // "fuse.portal".
    static const QSet<QString> pseudo = {
        u"proc"_qs, u"sysfs"_qs, u"tmpfs"_qs, u"devtmpfs"_qs, u"devpts"_qs, u"cgroup"_qs, u"cgroup2"_qs,
        u"autofs"_qs, u"squashfs"_qs, u"securityfs"_qs, u"debugfs"_qs, u"tracefs"_qs, u"pstore"_qs, u"bpf"_qs,
        u"mqueue"_qs, u"hugetlbfs"_qs, u"fusectl"_qs, u"configfs"_qs, u"binfmt_misc"_qs, u"efivarfs"_qs,
        u"nsfs"_qs, u"ramfs"_qs, u"rpc_pipefs"_qs, u"selinuxfs"_qs, u"nfsd"_qs, u"rootfs"_qs, u"devfs"_qs,
        u"usbfs"_qs, u"fuse.gvfsd-fuse"_qs, u"fuse.portal"_qs, u"fuse.lxcfs"_qs, u"fuse.snapfuse"_qs,
        u"fuse.xdg-document-portal"_qs, u"zram"_qs, u"none"_qs,
    };
    return pseudo.contains(fsType);
}

bool isRemoteFileSystem(const QString &fsType)
{
    static const QSet<QString> remote = {
        u"nfs"_qs, u"nfs4"_qs, u"cifs"_qs, u"smb3"_qs, u"smbfs"_qs, u"fuse.sshfs"_qs, u"sshfs"_qs, u"9p"_qs,
        u"afs"_qs, u"ceph"_qs, u"fuse.ceph"_qs, u"glusterfs"_qs, u"fuse.glusterfs"_qs, u"davfs"_qs,
        u"fuse.davfs2"_qs, u"ncpfs"_qs, u"coda"_qs, u"lustre"_qs, u"fuse.rclone"_qs, u"fuse.s3fs"_qs,
        u"virtiofs"_qs, u"fuse.curlftpfs"_qs,
    };
    return remote.contains(fsType);
}

namespace {
// The entry of the disk that holds a block device, which has the disk's facts: a partition's disk,
// and under a device-mapper device (an opened encrypted volume, a logical volume) the disk below
// it, through as many layers as there are. Empty for an empty entry.
QString diskEntryOf(QString entry)
{
    // Layers stack a few deep at most; the bound keeps a looping fake tree from hanging the caller.
    for (int depth = 0; depth < 16 && !entry.isEmpty(); ++depth) {
        if (QFileInfo::exists(entry + QStringLiteral("/partition"))) {
            entry = QFileInfo(entry).path();
            continue;
        }
        const QStringList slaves = QDir(entry + QStringLiteral("/slaves")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (slaves.isEmpty())
            break;
        const QString below = QFileInfo(entry + QStringLiteral("/slaves/") + slaves.first()).canonicalFilePath();
        if (below.isEmpty())
            break;
        entry = below;
    }
    return entry;
}
} // namespace

VolumeKind volumeKindOf(const Volume &volume, const QString &homeRoot, const QString &sysBlock)
{
    if (volume.root == homeRoot)
        return VolumeKind::Home;
    if (volume.remote)
        return VolumeKind::Network;
    if (volume.fsType == u"iso9660" || volume.fsType == u"udf")
        return VolumeKind::Optical;
    if (!volume.source.startsWith(u"/dev/"))
        return VolumeKind::Fixed;
    // The device as the kernel lists it (a link such as /dev/disk/by-label/X leads to it), and for a
    // partition the whole disk, which holds the disk's facts.
    const QString device = QFileInfo(volume.source).canonicalFilePath();
    const QString name = QFileInfo(device.isEmpty() ? volume.source : device).fileName();
    if (name.isEmpty())
        return VolumeKind::Fixed;
    const QString entry = diskEntryOf(QFileInfo(sysBlock + u'/' + name).canonicalFilePath());
    if (entry.isEmpty())
        return VolumeKind::Fixed;
    // SCSI peripheral type 5: a CD or DVD drive.
    if (readSmallFile(entry + QStringLiteral("/device/type")) == "5")
        return VolumeKind::Optical;
    // The kernel calls an SD card's medium fixed: the card is the medium, and the slot has no medium
    // of its own to report. Storage soldered onto the board is served by the same driver and says
    // it is an MMC device; it stays a fixed disk.
    if (QFileInfo(entry).fileName().startsWith(u"mmcblk") || entry.contains(QStringLiteral("/mmc_host/")))
        return readSmallFile(entry + QStringLiteral("/device/type")) == "MMC" ? VolumeKind::Fixed : VolumeKind::Card;
    if (readSmallFile(entry + QStringLiteral("/removable")) == "1" || entry.contains(QStringLiteral("/usb")))
        return VolumeKind::Removable;
    return VolumeKind::Fixed;
}

QStringList volumeIconNames(VolumeKind kind)
{
    switch (kind) {
    case VolumeKind::Card:
        return {QStringLiteral("media-flash"), QStringLiteral("drive-removable-media"), QStringLiteral("media-removable")};
    case VolumeKind::Removable:
        return {QStringLiteral("drive-removable-media-usb"), QStringLiteral("drive-removable-media"),
                QStringLiteral("media-removable")};
    case VolumeKind::Optical:
        return {QStringLiteral("drive-optical"), QStringLiteral("media-optical")};
    case VolumeKind::Network:
        return {QStringLiteral("folder-remote"), QStringLiteral("network-server")};
    case VolumeKind::Home:
        return {QStringLiteral("user-home")};
    case VolumeKind::Fixed:
        break;
    }
    return {QStringLiteral("drive-harddisk")};
}

QIcon volumeThemeIcon(const Volume &volume)
{
    for (const QString &name : volumeIconNames(volume.kind))
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    return QIcon();
}

QList<Volume> volumesFrom(const QByteArray &mountInfo, const QString &homeFolder, const QString &override,
                          const QString &sysBlock)
{
    const QList<MountEntry> mounts = parseMountInfo(mountInfo);
    const QString homeRoot = withTrailingSlash(homeFolder);
    QList<Volume> list;
    QSet<QString> seen;
    const auto add = [&](Volume v) {
        if (seen.contains(v.root))
            return;
        seen.insert(v.root);
        v.caption = captionFor(v.root, homeRoot);
        v.remote = isRemoteFileSystem(v.fsType);
        v.kind = volumeKindOf(v, homeRoot, sysBlock);
        list.append(v);
    };
    // The last mount on a folder is the one that shows there.
    const auto lastMountAt = [&](const QString &root) -> const MountEntry * {
        for (qsizetype i = mounts.size() - 1; i >= 0; --i)
            if (withTrailingSlash(mounts[i].mountPoint) == root)
                return &mounts[i];
        return nullptr;
    };
    // The mount that holds a folder: the longest mount folder the root lies at or under, the later of
    // equals.
    const auto holdingMount = [&](const QString &root) -> const MountEntry * {
        const MountEntry *best = nullptr;
        qsizetype bestLength = -1;
        for (const MountEntry &m : mounts) {
            const QString mountRoot = withTrailingSlash(m.mountPoint);
            if (root.startsWith(mountRoot) && mountRoot.size() >= bestLength) {
                best = &m;
                bestLength = mountRoot.size();
            }
        }
        return best;
    };
    const auto volumeAt = [&](const QString &root) {
        Volume v;
        v.root = root;
        if (const MountEntry *m = holdingMount(root)) {
            v.fsType = m->fsType;
            v.source = m->source;
            v.mountPoint = withTrailingSlash(m->mountPoint) == root;
        }
        return v;
    };

    if (!override.isEmpty()) {
        for (const QString &folder : override.split(u':', Qt::SkipEmptyParts))
            add(volumeAt(withTrailingSlash(folder)));
        return list;
    }

    add(volumeAt(QStringLiteral("/")));
    add(volumeAt(homeRoot));
    for (qsizetype i = 0; i < mounts.size(); ++i) {
        const MountEntry &m = mounts[i];
        const QString mountRoot = withTrailingSlash(m.mountPoint);
        if (lastMountAt(mountRoot) != &m)
            continue; // covered by a later mount on the same folder
        if (isPseudoFileSystem(m.fsType) || isSystemFolder(m.mountPoint))
            continue;
        if (m.fsType == u"overlay" && isAtOrUnder(m.mountPoint, u"/var/lib"))
            continue; // container layers
        add(volumeAt(mountRoot));
    }
    return list;
}

QByteArray readMountInfo()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(); // no size: read to its end
}

QList<Volume> volumes()
{
    const QByteArray mountInfo = readMountInfo();
    const QByteArray override = qgetenv("DOVRANE_VOLUMES");
    const QString home = homeFolder();
    QList<Volume> list = volumesFrom(mountInfo, home, fromNativeName(override));
    if (!override.isEmpty())
        return list;
    // Containers bind-mount single files (/etc/hosts and the like); only folders are volumes. The root
    // and the home folder always are, and remote mounts are taken as listed, never touched.
    const QString homeRoot = withTrailingSlash(home);
    QList<Volume> folders;
    for (const Volume &v : list) {
        struct stat st;
        if (v.remote || v.root == u"/" || v.root == homeRoot
            || (stat(toNativeName(v.root).constData(), &st) == 0 && S_ISDIR(st.st_mode)))
            folders.append(v);
    }
    return folders;
}

QString volumeRootOf(const QString &path, const QList<Volume> &list)
{
    QString best;
    for (const Volume &v : list) {
        // A volume's own folder named without its final '/' lies on that volume too.
        const bool inside = path.startsWith(v.root) || path == QStringView(v.root).chopped(1);
        // Mounts nest, so the longest match is the volume the path is on: "/mnt/data/x" matches
        // both "/" and "/mnt/data/", and the second wins.
        if (inside && v.root.size() > best.size())
            best = v.root;
    }
    return best;
}

QString volumeRootOf(const QString &path)
{
    return volumeRootOf(path, volumes());
}

QString volumeCaption(const QString &root)
{
    return captionFor(root, withTrailingSlash(homeFolder()));
}

FreeSpace freeSpace(const QString &folder)
{
    const QList<Volume> list = volumes();
    const QString root = volumeRootOf(folder, list);
    for (const Volume &v : list)
        if (v.root == root && v.remote)
            return {};
    return statFreeSpace(folder);
}

FreeSpace statFreeSpace(const QString &folder)
{
    struct statvfs st;
    if (statvfs(toNativeName(folder).constData(), &st) != 0)
        return {};
    FreeSpace space;
    space.total = int64_t(st.f_blocks) * int64_t(st.f_frsize);
    space.free = int64_t(st.f_bfree) * int64_t(st.f_frsize);
    space.ok = true;
    return space;
}

} // namespace platform
