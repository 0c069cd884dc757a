// Reads the entries of one folder as they are on disk, never following a link: the building block of
// walks that must not leave the tree they were given (counting, total size).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform {

class DirWalk
{
public:
    struct Entry
    {
        const char *name = nullptr; // the native name, valid until the next call of next()
        qsizetype nameLength = 0;
        bool isDir = false;  // a real folder; a link to a folder is not one
        bool isLink = false;
        int64_t size = 0;    // lstat's size: a link's own size, 0 for folders
    };

    // Opens the folder. With followLink false, a folder path whose last component is a link is refused
    // (as not a folder), so a walk that reaches a link never enters it.
    explicit DirWalk(const QString &folder, bool followLink = false);
    // Opens the folder `name` of an open walk's folder by that name, never through a link, so that a
    // walk cannot be led out of its tree by a name changed behind it.
    DirWalk(const DirWalk &parent, const QByteArray &name);
    ~DirWalk();
    DirWalk(const DirWalk &) = delete;
    DirWalk &operator=(const DirWalk &) = delete;

    bool isOpen() const { return m_dir != nullptr; }
    int error() const { return m_error; } // errno of a failed open
    // A folder opened in its parent's that is the root of a mount (a bind mount included), or of
    // another file system than its parent's.
    bool isMountRoot() const { return m_mountRoot; }

    // The next entry, "." and ".." left out; false at the end. An entry that vanished between the
    // listing and its lstat is skipped.
    bool next(Entry &entry);

private:
    void open(int fd);
    void *m_dir = nullptr; // DIR*
    int m_error = 0;
    bool m_mountRoot = false;
};

} // namespace platform
