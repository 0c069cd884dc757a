/*
 * Gathers the facts of one path for display and turns mode bits into text. fileProperties reads
 * the path itself first and, for a link, reads again through it, so the kind, size, times and
 * owner describe the target. The helpers turn ids and the file type into words, and permissionText
 * works on a mode alone. No state is kept between calls.
 */
#include "platform/fileproperties.h"

#include "platform/names.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

QString userName(uid_t uid)
{
    // The name found points into this buffer, so it must live until the name is converted. A
    // missing entry also returns 0, with found left null, hence both tests before the fallback to
    // the number.
    std::vector<char> buffer(16384);
    passwd pw;
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return fromNativeName(QByteArray(found->pw_name));
    return QString::number(uid);
}

QString groupName(gid_t gid)
{
    std::vector<char> buffer(16384);
    group gr;
    group *found = nullptr;
    if (::getgrgid_r(gid, &gr, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name)
        return fromNativeName(QByteArray(found->gr_name));
    return QString::number(gid);
}

QString kindOf(uint32_t mode)
{
    if (S_ISDIR(mode)) return QStringLiteral("Folder");
    if (S_ISREG(mode)) return QStringLiteral("File");
    if (S_ISFIFO(mode)) return QStringLiteral("FIFO");
    if (S_ISSOCK(mode)) return QStringLiteral("Socket");
    if (S_ISCHR(mode)) return QStringLiteral("Character device");
    if (S_ISBLK(mode)) return QStringLiteral("Block device");
    if (S_ISLNK(mode)) return QStringLiteral("Link");
    return QStringLiteral("Unknown");
}

} // namespace

int fileProperties(const QString &path, FileProperties &out)
{
    out = FileProperties();
    QByteArray native = toNativeName(path);
    // With a final slash the kernel would follow a link despite AT_SYMLINK_NOFOLLOW. "/" itself
    // stays whole.
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    struct statx own;
    if (::statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, mask, &own) != 0)
        return errno;
    out.exists = true;
    out.isLink = S_ISLNK(own.stx_mode);
    struct statx sx = own;
    bool broken = false;
    if (out.isLink) {
        char target[4096];
        const ssize_t n = ::readlink(native.constData(), target, sizeof target);
        // readlink adds no terminating zero, so the length must be passed along.
        if (n > 0)
            out.linkTarget = fromNativeName(target, qsizetype(n));
        if (::statx(AT_FDCWD, native.constData(), 0, mask, &sx) != 0) {
            // Any failure to reach the target counts as broken; the link's own facts are then
            // shown and the call still succeeds.
            sx = own;
            broken = true;
        }
    }
    out.mode = sx.stx_mode;
    out.isDir = S_ISDIR(sx.stx_mode);
    out.kind = broken ? QStringLiteral("Broken link")
                      : (out.isLink ? QStringLiteral("Link to ") + kindOf(sx.stx_mode).toLower() : kindOf(sx.stx_mode));
    out.size = int64_t(sx.stx_size);
    out.lastWrite = int64_t(sx.stx_mtime.tv_sec);
    out.lastAccess = int64_t(sx.stx_atime.tv_sec);
    out.statusChange = int64_t(sx.stx_ctime.tv_sec);
    // The file system may not supply a birth time; stx_mask tells whether the field was filled.
    out.created = (sx.stx_mask & STATX_BTIME) ? int64_t(sx.stx_btime.tv_sec) : -1;
    out.uid = sx.stx_uid;
    out.gid = sx.stx_gid;
    out.owner = userName(sx.stx_uid);
    out.group = groupName(sx.stx_gid);
    return 0;
}

QString permissionText(uint32_t mode)
{
    QString t(9, u'-');
    const char *letters = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if (mode & (0400u >> i))
            t[i] = QLatin1Char(letters[i]);
    // The special bits share the execute places, a capital meaning execute is off: 04755 gives
    // "rwsr-xr-x", 04644 gives "rwSr--r--".
    if (mode & S_ISUID) t[2] = (mode & S_IXUSR) ? u's' : u'S';
    if (mode & S_ISGID) t[5] = (mode & S_IXGRP) ? u's' : u'S';
    if (mode & S_ISVTX) t[8] = (mode & S_IXOTH) ? u't' : u'T';
    return t;
}

} // namespace platform
