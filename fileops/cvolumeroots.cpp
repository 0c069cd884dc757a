/*
 * Recognises volume roots in two ways: by the text of their path and by the device and inode that
 * path leads to. Load fills the lists for both and the tests read them, so before it runs only "/"
 * and mount points are recognised. HoldsRoot looks below a folder instead of at the folder itself.
 */
#include "fileops/cvolumeroots.h"

#include "platform/names.h"
#include "platform/resolvedpath.h"
#include "platform/volumes.h"

#include <algorithm>

void CVolumeRoots::Load()
{
    m_Roots.clear();
    m_Paths.clear();
    m_ResolvedPaths.clear();
    for (const platform::Volume &volume : platform::volumes()) {
        m_Paths << platform::withTrailingSlash(volume.root);
        platform::Folder root;
        // The remote test comes first so that such a volume is not opened here; a local root that
        // cannot be opened is likewise known by its path only.
        if (!volume.remote && root.open(volume.root, true) == 0) {
            m_Roots.emplace_back(root.device(), root.inode());
            m_ResolvedPaths << platform::resolvedFolder(volume.root);
        }
    }
}

bool CVolumeRoots::IsVolumeRoot(uint64_t device, uint64_t inode) const
{
    return std::find(m_Roots.begin(), m_Roots.end(), std::make_pair(device, inode)) != m_Roots.end();
}

bool CVolumeRoots::IsVolumeRootPath(const QString &path) const
{
    return m_Paths.contains(platform::withTrailingSlash(path));
}

bool CVolumeRoots::IsKept(const platform::Folder &dir) const
{
    return dir.isMountRoot() || IsVolumeRoot(dir.device(), dir.inode());
}

bool CVolumeRoots::IsKeptPath(const QString &path) const
{
    if (path == QLatin1String("/") || IsVolumeRootPath(path))
        return true;
    platform::Folder dir;
    return dir.open(path, false) == 0 && IsKept(dir);
}

bool CVolumeRoots::IsRootFolder(const QString &path, const platform::FileInfo &info) const
{
    return platform::withoutTrailingSlash(path) == QLatin1String("/") || IsVolumeRootPath(path)
        || (info.isDir && IsVolumeRoot(info.device, info.inode));
}

bool CVolumeRoots::HoldsRoot(const QString &path) const
{
    return HoldsRoot(path, platform::readMountInfo());
}

bool CVolumeRoots::HoldsRoot(const QString &path, const QByteArray &mountInfo) const
{
    platform::FileInfo self;
    // Without its trailing slash a link is examined as itself rather than as the folder it leads
    // to.
    if (platform::fileInfo(platform::withoutTrailingSlash(path), self) != 0 || !self.isDir)
        return false;
    // The folder as the panel names it and as the mount table does, its links resolved.
    const QString given = platform::withTrailingSlash(path);
    const QString real = platform::resolvedFolder(path);
    const auto below = [](const QString &inner, const QString &folder) {
        // Both paths end with '/', so "/mnt/" holds "/mnt/usb/" but not "/mnt2/", and the size
        // test keeps a folder from holding itself.
        return inner.size() > folder.size() && inner.startsWith(folder);
    };
    const auto holds = [&](const QStringList &roots) {
        return std::any_of(roots.begin(), roots.end(), [&](const QString &r) { return below(r, given) || below(r, real); });
    };
    if (holds(m_Paths) || holds(m_ResolvedPaths))
        return true;
    const QList<platform::MountEntry> mounts = platform::parseMountInfo(mountInfo);
    return std::any_of(mounts.begin(), mounts.end(),
                       [&](const platform::MountEntry &m) { return below(platform::withTrailingSlash(m.mountPoint), real); });
}
