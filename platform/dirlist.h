// Folder listing for the panels: readdir plus fstatat on the folder's own descriptor, so that no
// entry is opened (FIFOs and devices included) and a folder of many thousand entries reads as fast as
// the system's own tools read it.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace platform {

// One entry of a listed folder. A link shows what it points at: a link to a folder is a folder, as
// the program treats a junction; a broken link is a file with the link's own size and time.
struct DirEntry
{
    QString name;
    int64_t size = 0;      // bytes, from stat; 0 for a folder
    int64_t lastWrite = 0; // st_mtim seconds since 1970 UTC
    bool isDir = false;
    bool isLink = false;
};

enum DirListFlags : unsigned {
    DIRLIST_ALL = 0,
    // Only folders are wanted (the folder tree): entries whose type the directory itself reports as
    // something else are passed over without a stat.
    DIRLIST_FOLDERS_ONLY = 1,
};

// Calls visit for every entry of folder but "." and "..", in directory order; the entry may be moved
// from. The result is 0, or the errno of the failure: opening the folder, or reading it part way
// (the entries read before the failure have been visited).
int listDirectory(const QString &folder, const std::function<void(DirEntry &)> &visit,
                  unsigned flags = DIRLIST_ALL);

// Tests stand in for a file system that fails here: while a hook is set, listDirectory asks it first
// with the folder, and a result other than 0 is the listing's error, with nothing visited. An empty
// function lists every folder again.
using ListFailureHook = std::function<int(const QString &folder)>;
void setListFailureHook(ListFailureHook hook);

// Errors that mean the folder lies on a network share that cannot be reached now (a server down,
// a stale handle), as against a folder that is gone or may not be read.
bool isNetworkError(int code);

} // namespace platform
