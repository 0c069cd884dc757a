// File calls of the copy, move and delete engine, in their Linux form: paths are QStrings (converted
// with toNativeName), results are errno values (0 for success). Read-only (the owner's write bit clear)
// is enforced here, also for root, the way the program's users expect it from their other systems.
#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// The error of a file that another process holds locked or that the kernel reports busy. The engine
// and its error dialog test for it to name the holders.
inline constexpr int kErrorInUse = EBUSY;

// One directory entry as lstat sees it: a link is itself, never what it points at.
struct FileInfo
{
    QString name;           // the last path component
    QByteArray nativeName;  // the same as the bytes the kernel knows, for the calls of Folder
    int64_t size = 0;       // bytes (the link text's length for a link)
    int64_t lastWrite = 0;  // seconds since 1970 UTC
    int64_t lastWriteNs = 0;
    uint32_t mode = 0;      // st_mode
    uint64_t device = 0;
    uint64_t inode = 0;
    bool exists = false;
    bool isDir = false;     // a real folder, not a link to one
    bool isLink = false;
    bool readOnly = false;  // the owner's write bit is clear (never for a link)
    bool kindOnly = false;  // listed without its facts: only the names, exists, isDir and isLink hold
                            // (a folder is always listed with them)
};

// The files that other processes hold a lock on (flock, POSIX or OFD, as /proc/locks lists). A walk
// over many files looks each one up here instead of reading the table for every file: contains()
// answers from a reading that began at most kMaxAgeMs ago, and refresh() makes it wait for a reading
// begun after the call (after a question to the user, who may have closed the holding program).
// Reading the table makes the kernel wait for every processor to pass a quiet point (an RCU grace
// period: many milliseconds once the last reading is more than a moment old), so a thread of its own
// keeps the table fresh while a walk asks, and the walk waits only when no reading is fresh enough.
// That thread ends a second after the last question, and with the object.
class LockedFiles
{
public:
    static constexpr int64_t kMaxAgeMs = 50;
    LockedFiles();
    ~LockedFiles();
    LockedFiles(const LockedFiles &) = delete;
    LockedFiles &operator=(const LockedFiles &) = delete;

    bool contains(uint64_t device, uint64_t inode);
    void refresh();
    // Begins reading now, for a walk that is about to ask: its first question then waits less.
    void prepare();

private:
    struct Reader;
    std::unique_ptr<Reader> m_reader;
};

// A copy as it was right after it got its name: the file and its size, modification and change times.
// Taking the copy back later (Folder::removeCopy) goes only while its name holds that file unchanged, so
// that an edit someone made to it meanwhile (which moves the change time at least) is never lost. An
// empty stamp (a copy changed as it was named) matches no file.
struct CopyStamp
{
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modified = 0, modifiedNs = 0;
    int64_t changed = 0, changedNs = 0;
};

// The copy of a file whose data are written (Folder::prepareCopy) but that has no name yet: only name()
// puts it where it goes, and one dropped unnamed (or destroyed) leaves nothing behind. It uses the
// target folder's descriptor, so it must be named or dropped before that folder is closed.
class PreparedCopy
{
public:
    PreparedCopy() = default;
    ~PreparedCopy() { drop(); }
    PreparedCopy(PreparedCopy &&other) noexcept;
    PreparedCopy &operator=(PreparedCopy &&other) noexcept;
    PreparedCopy(const PreparedCopy &) = delete;
    PreparedCopy &operator=(const PreparedCopy &) = delete;

    // Gives the copy its name, refusing an existing one (EEXIST); either way the copy is done with.
    // `stamp`, when given, gets the named copy's, for a caller that may have to take it back
    // (Folder::removeCopy).
    int name(CopyStamp *stamp = nullptr);
    void drop();

    struct Parts
    {
        int fd = -1;       // the unnamed file
        int dir = -1;      // the target folder, not owned; -1 when there is nothing to name
        QByteArray target;
        QByteArray temp;   // the temporary name, where the file system makes no unnamed files
    };

private:
    friend class Folder;
    Parts m_parts;
};

// An open folder whose entries the calls below act on by name, each name resolved within it, so that a
// walk neither looks up the whole path again for every file nor strays into a folder put in its place.
// The path forms further down are these calls on the folder that holds the path. Errors are errno
// values; `locks` may be null, and the table is then read for the call.
class Folder
{
public:
    Folder() = default;
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    // Opens a folder. A link at the end of the path is followed only with followLink: the walk's own
    // folders are never links, a destination the user named may be one. Until a successful open,
    // every call below fails with the error of the last one.
    int open(const QString &path, bool followLink);
    // Opens the folder `name` of the open folder `parent`, never through a link, so that a walk cannot
    // be led out of the tree it was given by a name changed behind it. With `expected` (the entry as
    // listed, or as looked at before), the folder must be that one: kErrorFolderReplaced otherwise.
    int openIn(const Folder &parent, const QByteArray &name, const FileInfo *expected = nullptr);
    bool isOpen() const { return m_fd >= 0; }
    void close();
    // Closes the folder for a while, keeping what it is: reopenIn opens it again as the same folder
    // (FolderPath, which keeps a deep walk within a budget of open folders). Until then every call
    // below fails with EBADF.
    void park();
    bool isParked() const { return m_parked; }
    // Opens a parked folder again as `name` in `parent`, as openIn does, and only as the folder it was
    // (kErrorFolderReplaced when another has its name; it then stays parked, for another try); 0 at
    // once for one that is not parked.
    int reopenIn(const Folder &parent, const QByteArray &name);
    // The same through an open subfolder of it, by its "..": the way a walk comes back up.
    int reopenAbove(const Folder &child);
    // Of the open folder, as it was opened.
    uint64_t device() const { return m_device; }
    uint64_t inode() const { return m_inode; }
    uint32_t mode() const { return m_mode; }
    bool readOnly() const { return (m_mode & 0200) == 0; }
    // The folder is the root of a mount (a bind mount included), or of another file system than the
    // parent it was opened in.
    bool isMountRoot() const { return m_mountRoot; }

    // As listFolder and fileInfo below, for this folder and one of its entries. With kindsOnly the
    // entries are kindOnly where the folder tells the kinds itself: for a walk whose steps read each
    // file's facts as they act on it, instead of once more beforehand.
    int list(QList<FileInfo> &entries, bool kindsOnly = false) const;
    int info(const QByteArray &name, FileInfo &info) const;
    // As setReadOnly, deleteFile and copyFile below; the copy goes to targetName in target. `found`,
    // when given, gets the facts of the file (the source of a copy) that the call went by, also when
    // it failed; it is left as it was when the file could not be read. A copy looks at `abort`
    // between its steps and gives ECANCELED, leaving nothing behind, once it is set.
    int setReadOnly(const QByteArray &name, bool readOnly) const;
    int deleteFile(const QByteArray &name, LockedFiles *locks, FileInfo *found = nullptr) const;
    int copyFile(const QByteArray &name, const Folder &target, const QByteArray &targetName, bool failIfExists,
                 LockedFiles *locks, FileInfo *found = nullptr, const std::atomic<bool> *abort = nullptr) const;
    // As copyFile of a new file (fail-if-exists), but the copy is left in `prepared` to be named later.
    // Only plain files are prepared: anything else gives EOPNOTSUPP, for the caller to copy itself.
    int prepareCopy(const QByteArray &name, const Folder &target, const QByteArray &targetName,
                    PreparedCopy &prepared, FileInfo *found, const std::atomic<bool> *abort) const;
    // Takes back a copy named here: `name` goes only while it still holds the copy of the stamp as it
    // was made (ENOENT when it holds another file, or the copy has changed since: either stays).
    // `aborting`: its blocks are let go of in the background, so that an Abort need not wait for
    // them; otherwise they are free again when this returns, for the files that follow.
    int removeCopy(const QByteArray &name, const CopyStamp &stamp, bool aborting = false) const;
    // As moveFile below, from this folder to targetName in target. Across file systems the source is
    // removed only when its copy is whole and it did not change meanwhile (kErrorChangedWhileCopied:
    // both stay, and `left`, when given, gets the stamp of the copy, for a caller that takes it back
    // to try again). A source another process keeps open for writing is in use, as for the path form.
    int moveFile(const QByteArray &name, const Folder &target, const QByteArray &targetName, bool replace,
                 LockedFiles *locks, const std::atomic<bool> *abort = nullptr, CopyStamp *left = nullptr) const;
    // Makes the folder `name` here, for its owner alone until setPermissions gives it its own mode.
    int createFolder(const QByteArray &name) const;
    // The permission bits and the sticky bit (set-user-id and set-group-id left out) or the read-only
    // mark of the open folder itself.
    int setPermissions(uint32_t mode);
    int setOwnReadOnly(bool readOnly);
    // Removes the empty folder `name` here, which must still be `folder` (the one the walk emptied,
    // when open): kErrorFolderReplaced otherwise. Fails as removeFolder below.
    int removeFolder(const QByteArray &name, const Folder &folder) const;
    // Removes the temporary files that runs of the program killed while they wrote here left behind
    // (only ours: hidden, in our own naming, of a process that no longer runs, and unchanged for
    // quietSeconds). A process id says nothing about a run in another PID namespace or on another
    // client of a network file system, which may be writing its file right now: such a run changes
    // its file all the time it copies into it, so one left alone for many minutes is no one's. The
    // bound leaves room for clocks of network clients and servers that differ by a few minutes.
    static constexpr int64_t kLeftoverQuietSeconds = 15 * 60;
    void removeLeftovers(int64_t quietSeconds = kLeftoverQuietSeconds) const;

private:
    int opened(int fd, int error);
private:
    int m_fd = -1;
    int m_openError = EBADF;
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
    uint32_t m_mode = 0;
    bool m_mountRoot = false;
    bool m_parked = false;
};

// lstat of a path; the result's exists is false (and the errno returned) when it cannot be read.
int fileInfo(const QString &path, FileInfo &info);
// Whether a path names a folder, following links (an existing destination folder).
bool isFolder(const QString &path);

// The entries of a folder, "." and ".." left out, each read with lstat. Nothing is opened but the
// folder itself.
int listFolder(const QString &folder, QList<FileInfo> &entries);

// Sets or clears read-only (the owner's write bit). Links have no mode of their own and are left alone.
int setReadOnly(const QString &path, bool readOnly);

// Deletes a file or a link (never a folder). Fails with EACCES when the file is read-only and with
// kErrorInUse when another process holds a lock on it.
int deleteFile(const QString &path);
// Removes an empty folder. Fails with EACCES when it is read-only and with kErrorVolumeRoot for "/" and
// any mount point, which are never removed.
int removeFolder(const QString &path);
// Creates one folder; EEXIST when the name exists.
int createFolder(const QString &path);

// Copies a file (or recreates a link) to target. The data go to a temporary file in the target folder
// that is renamed into place once complete, so the target is only ever absent, the old file, or the
// whole new one; mode and times are copied. With failIfExists an existing target gives EEXIST
// atomically. Replacing fails with EACCES for a read-only target, kErrorInUse for a locked one, EISDIR
// for a folder, and EINVAL when source and target are the same file.
int copyFile(const QString &source, const QString &target, bool failIfExists);

// Moves a file, a link or (within one file system) a whole folder. Without replace an existing target
// gives EEXIST atomically. Across file systems a file is copied as copyFile does and the source removed
// only after the copy succeeded; a folder is not (EXDEV). The same checks as copyFile apply to the
// target; a locked source is in use, and across file systems also one that another process keeps open
// for writing (looked at before the copy and again right before the source goes; a copy made by then
// is taken back unless it replaced a file). "/" and mount points are never moved (kErrorVolumeRoot).
// `locks`, when given, answers who holds locks, as for Folder's calls.
int moveFile(const QString &source, const QString &target, bool replace, LockedFiles *locks = nullptr);

// Whether another process holds a lock on the file (flock, POSIX or OFD, as /proc/locks lists).
bool isLockedByOthers(const FileInfo &info);
// "/" or a folder on which a file system is mounted (its device differs from its parent's, or the
// mount table lists it).
bool isMountPoint(const QString &folder);
// Whether the folder `inner` is `outer` itself or lies inside it, judged by device and inode of inner's
// nearest existing folder and each of its ancestors (so links and bind mounts are seen through).
bool isSameOrInside(const QString &inner, const QString &outer);

} // namespace platform
