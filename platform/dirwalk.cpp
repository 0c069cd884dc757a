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
    const int fd = ::open(path.constData(), flags);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    DIR *dir = fdopendir(fd);
    if (!dir) {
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
        entry.isDir = S_ISDIR(st.st_mode);
        entry.isLink = S_ISLNK(st.st_mode);
        entry.size = entry.isDir ? 0 : int64_t(st.st_size);
        return true;
    }
}

} // namespace platform
