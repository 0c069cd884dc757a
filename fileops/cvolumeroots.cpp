#include "fileops/cvolumeroots.h"

#include "platform/names.h"
#include "platform/volumes.h"

#include <algorithm>

void CVolumeRoots::Load()
{
    m_Roots.clear();
    m_Paths.clear();
    for (const platform::Volume &volume : platform::volumes()) {
        m_Paths << platform::withTrailingSlash(volume.root);
        platform::Folder root;
        if (!volume.remote && root.open(volume.root, true) == 0)
            m_Roots.emplace_back(root.device(), root.inode());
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
