// CVolumeRoots: the folders that a delete or move keeps, emptied as asked but never removed or renamed:
// each volume root, known by its path as the volume list gives it (a link, for one) and by what that
// path leads to, and every mount point. The same test keeps menus from offering to take them away.
// @see CFileOpEngine, CShellContextMenu
#pragma once

#include "platform/fileio.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class CVolumeRoots
{
public:
    // Reads the volume list as it is now. A remote volume is known by its path only: a server that
    // does not answer must not hang the caller.
    void Load();

    bool IsVolumeRoot(uint64_t device, uint64_t inode) const;
    bool IsVolumeRootPath(const QString &path) const;
    // The open folder is a volume root or a mount point.
    bool IsKept(const platform::Folder &dir) const;
    // The path names a kept folder: "/", a volume root's path, or a folder (not a link to one) that
    // is a volume root or a mount point. A link goes as itself, so it is not kept.
    bool IsKeptPath(const QString &path) const;
    // The folder is "/" or a volume root, by its path or by what it leads to (`info` is of the path,
    // links followed): such a folder is copied as its content, having no name of its own to copy.
    bool IsRootFolder(const QString &path, const platform::FileInfo &info) const;
    // The folder holds a volume root or a mount point somewhere below it, so that taking the folder
    // away whole (to the trash, say) takes those along. A link holds nothing: it goes as itself.
    // Reads the mount table once.
    bool HoldsRoot(const QString &path) const;
    // The same against a mount table's text, as /proc/self/mountinfo gives it.
    bool HoldsRoot(const QString &path, const QByteArray &mountInfo) const;

private:
    std::vector<std::pair<uint64_t, uint64_t>> m_Roots; // (device, inode)
    QStringList m_Paths;                                // each ending with '/'
    QStringList m_ResolvedPaths; // the local ones with their links resolved, each ending with '/'
};
