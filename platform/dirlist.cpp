#include "platform/dirlist.h"

#include "platform/names.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void fill(DirEntry &entry, const struct stat &st)
{
    entry.isDir = S_ISDIR(st.st_mode);
    // A folder's entry has no size of its own (its stat size is its block of names): it counts 0 in
    // every total.
    entry.size = entry.isDir ? 0 : int64_t(st.st_size);
    entry.lastWrite = int64_t(st.st_mtim.tv_sec);
}

std::mutex g_HookMutex; // guards the hook: any thread may list
ListFailureHook g_FailureHook;

} // namespace

void setListFailureHook(ListFailureHook hook)
{
    std::lock_guard lock(g_HookMutex);
    g_FailureHook = std::move(hook);
}

int listDirectory(const QString &folder, const std::function<void(DirEntry &)> &visit, unsigned flags)
{
    {
        std::lock_guard lock(g_HookMutex);
        if (g_FailureHook)
            if (const int error = g_FailureHook(folder))
                return error;
    }
    const QByteArray path = toNativeName(folder);
    DIR *dir = ::opendir(path.isEmpty() ? "." : path.constData());
    if (!dir)
        return errno;
    const int fd = ::dirfd(dir);
    const bool foldersOnly = flags & DIRLIST_FOLDERS_ONLY;
    DirEntry entry;
    int error = 0;
    for (;;) {
        errno = 0;
        const struct dirent *d = ::readdir(dir);
        if (!d) {
            error = errno;
            break;
        }
        const char *name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (foldersOnly && d->d_type != DT_DIR && d->d_type != DT_LNK && d->d_type != DT_UNKNOWN)
            continue;
        entry = DirEntry();
        struct stat st;
        if (::fstatat(fd, name, &st, 0) == 0) {
            fill(entry, st);
            entry.isLink = d->d_type == DT_LNK;
        } else if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // A link whose target is gone or unreachable: the link itself, as a file.
            fill(entry, st);
            entry.isDir = false;
            entry.isLink = S_ISLNK(st.st_mode);
        } else {
            // Gone between readdir and stat: no longer an entry of the folder.
            continue;
        }
        if (foldersOnly && !entry.isDir)
            continue;
        entry.name = fromNativeName(name, qsizetype(std::strlen(name)));
        visit(entry);
    }
    ::closedir(dir);
    return error;
}

// Codes outside the list, such as ENOENT, EACCES and 0, give false.
bool isNetworkError(int code)
{
    switch (code) {
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ESTALE:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case ENOTCONN:
    case ECOMM:
    case ENOLINK:
    case EREMOTEIO:
        return true;
    default:
        return false;
    }
}

} // namespace platform
