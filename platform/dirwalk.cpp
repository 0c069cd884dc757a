/*
 * Turns one folder into a directory stream and hands out its entries one at a time. open() leaves
 * either the stream in m_dir or an errno in m_error, and next() and the destructor test m_dir, so
 * a failed open reads as an empty folder. The object owns the stream, and with it the descriptor.
 */
#include "platform/dirwalk.h"

#include "platform/names.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

DirWalk::DirWalk(const QString &folder, bool followLink)
{
    QByteArray path = toNativeName(folder);
    // A final '/' would make the kernel resolve a link in the last component even with O_NOFOLLOW.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!followLink)
        flags |= O_NOFOLLOW;
    open(::open(path.constData(), flags));
}

DirWalk::DirWalk(const DirWalk &parent, const QByteArray &name)
{
    if (!parent.m_dir) {
        m_error = parent.m_error;
        return;
    }
    const int up = dirfd(static_cast<DIR *>(parent.m_dir));
    open(::openat(up, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!m_dir)
        return;
    struct statx sx;
    struct stat here, there;
    const int fd = dirfd(static_cast<DIR *>(m_dir));
    // The mask tells whether the kernel reports this attribute at all. Where it does not, a clear
    // bit proves nothing, so the device numbers of the folder and its parent are compared instead.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE, &sx) == 0 && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        m_mountRoot = (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    else if (::fstat(fd, &here) == 0 && ::fstat(up, &there) == 0)
        m_mountRoot = here.st_dev != there.st_dev;
}

void DirWalk::open(int fd)
{
    if (fd < 0) {
        m_error = errno;
        return;
    }
    DIR *dir = fdopendir(fd);
    if (!dir) {
        // Saved before close(), which may set errno itself. A failed fdopendir leaves the
        // descriptor ours to close.
        m_error = errno;
        ::close(fd);
        return;
    }
    m_dir = dir;
}

DirWalk::~DirWalk()
{
    if (m_dir)
        closedir(static_cast<DIR *>(m_dir));
}

bool DirWalk::next(Entry &entry)
{
    if (!m_dir)
        return false;
    DIR *dir = static_cast<DIR *>(m_dir);
    for (;;) {
        const dirent *d = readdir(dir);
        if (!d)
            return false;
        const char *name = d->d_name;
        // ".git" is kept because name[1] is 'g', and "..a" because name[2] is not 0.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        entry.name = name;
        entry.nameLength = qsizetype(strlen(name));
        // A folder needs no lstat: its size counts 0. Everything else (and file systems that do not
        // fill d_type) is asked, without following links.
        if (d->d_type == DT_DIR) {
            entry.isDir = true;
            entry.isLink = false;
            entry.size = 0;
            return true;
        }
        struct stat st;
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A folder still gets here when d_type is DT_UNKNOWN, so its size is zeroed again.
        entry.isDir = S_ISDIR(st.st_mode);
        entry.isLink = S_ISLNK(st.st_mode);
        entry.size = entry.isDir ? 0 : int64_t(st.st_size);
        return true;
    }
}

} // namespace platform
