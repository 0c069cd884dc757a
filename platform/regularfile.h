// Opening and reading a file that must be a regular one, without ever waiting on it: a named pipe, a
// device or a socket under a picture's or the settings file's name would make a plain open wait for
// a writer for good, so the file is opened non-blocking and refused unless it is a regular file.
#pragma once

#include "platform/errors.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform {

// Whether the path (its links followed) names a regular file; never opens it.
bool isRegularFile(const QString &path);
// Whether a file of this st_mode is a named pipe, a socket or a device: what is not a regular file,
// a folder or a link. False for 0, a kind not known.
bool isSpecialFileMode(uint32_t mode);

// The file opened for reading (a blocking descriptor, close-on-exec), or -1 when it cannot be opened
// or is not a regular file; error then says why: EISDIR for a folder, kErrorNotRegularFile for
// another kind.
int openRegularFd(const QString &path, int &error);
// The same as a stdio stream in binary mode, or null with errno set as above.
FILE *openRegularFile(const QString &path);

enum class RegularFileRead {
    Ok,
    OpenFailed,   // the file could not be opened (errno says why)
    NotRegular,   // a folder, pipe, device or socket
    TooLarge,     // larger than the caller allows
    ReadFailed,
};

// Reads the whole regular file into data. A file that shrinks while it is read is returned as far as
// it went. errnoOut, when given, receives the system's error of a failed open or read.
RegularFileRead readRegularFile(const QString &path, int64_t maxBytes, std::vector<uint8_t> &data,
                                int *errnoOut = nullptr);

} // namespace platform
