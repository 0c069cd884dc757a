// What the property sheet shows of one file, folder or link: its kind, size, times, owner and
// permissions, read with statx so that the birth time comes too where the file system keeps it.
#pragma once

#include <QString>

#include <cstdint>

namespace platform {

struct FileProperties
{
    bool exists = false;
    bool isDir = false;      // what the path is once links are followed
    bool isLink = false;     // the path itself is a link
    QString linkTarget;      // the link's text
    QString kind;            // "Folder", "File", "Link to folder", "Broken link", "FIFO", ...
    int64_t size = 0;
    int64_t lastWrite = 0;   // seconds since 1970 UTC
    int64_t lastAccess = 0;
    int64_t statusChange = 0;
    int64_t created = -1;    // -1 when the file system does not keep it
    uint32_t mode = 0;       // st_mode of what the path names
    QString owner;           // the user's name, or the number when it has none
    QString group;
    uint32_t uid = 0;
    uint32_t gid = 0;
};

// The properties of path (a final '/' is allowed); the errno of the failure, 0 on success.
int fileProperties(const QString &path, FileProperties &out);

// "rwxr-xr-x" with the set-id and sticky letters, as ls shows a mode.
QString permissionText(uint32_t mode);

} // namespace platform
