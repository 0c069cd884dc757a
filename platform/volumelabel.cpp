// Volume labels: what the desktop (GIO) or udev (/dev/disk/by-label) calls a mounted file system.
#include "platform/volumes.h"

#include "platform/names.h"

#include <QDir>

// GIO has a struct member named "signals", which Qt defines as a macro; this file emits none.
#undef signals
#include <gio/gio.h>

#include <climits>
#include <cstdlib>

namespace platform {

namespace {

// The desktop's name of the mount at the volume's folder: its drive's name when it has one (the label
// a desktop shows), else the mount's own.
QString gioMountName(const QString &root)
{
    GVolumeMonitor *monitor = g_volume_monitor_get();
    if (!monitor)
        return QString();
    QString name;
    GList *mounts = g_volume_monitor_get_mounts(monitor);
    for (GList *l = mounts; l && name.isEmpty(); l = l->next) {
        GMount *mount = G_MOUNT(l->data);
        GFile *file = g_mount_get_root(mount);
        char *path = file ? g_file_get_path(file) : nullptr;
        if (path && withTrailingSlash(fromNativeName(QByteArray(path))) == root) {
            GVolume *volume = g_mount_get_volume(mount);
            char *text = volume ? g_volume_get_name(volume) : nullptr;
            if (!text)
                text = g_mount_get_name(mount);
            if (text)
                name = QString::fromUtf8(text);
            g_free(text);
            if (volume)
                g_object_unref(volume);
        }
        g_free(path);
        if (file)
            g_object_unref(file);
    }
    g_list_free_full(mounts, g_object_unref);
    g_object_unref(monitor);
    return name;
}

// udev writes bytes outside a safe set, the blank among them, as \xNN.
QByteArray unescapeUdev(const QByteArray &name)
{
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex(name[i + 2]) >= 0
            && hex(name[i + 3]) >= 0) {
            out.append(char(hex(name[i + 2]) << 4 | hex(name[i + 3])));
            i += 3;
        } else {
            out.append(name[i]);
        }
    }
    return out;
}

QByteArray realPath(const QByteArray &path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

} // namespace

QString labelFromByLabel(const QString &device, const QString &byLabelFolder)
{
    if (!device.startsWith(u'/'))
        return QString();
    const QByteArray target = realPath(toNativeName(device));
    if (target.isEmpty())
        return QString();
    const QByteArray folder = toNativeName(withTrailingSlash(byLabelFolder));
    const QDir dir(byLabelFolder);
    for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QByteArray name = toNativeName(entry);
        if (realPath(folder + name) == target)
            return fromNativeName(unescapeUdev(name));
    }
    return QString();
}

QString volumeLabel(const Volume &volume)
{
    // A plain folder has no label of its own; a share's name would need its server.
    if (volume.remote || !volume.mountPoint)
        return QString();
    QString label = gioMountName(volume.root);
    if (label.isEmpty())
        label = labelFromByLabel(volume.source);
    return label;
}

} // namespace platform
