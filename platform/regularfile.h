// Opening a file that must be a regular file: a folder, FIFO, socket or device of that name is no
// such file, and a FIFO never holds up the caller.
#pragma once

#include <QString>

#include <cstdio>

namespace platform {

// The file opened for reading in binary mode, or null when it cannot be opened or is not a regular
// file (errno then says why: EISDIR for a folder, EINVAL for another kind).
FILE *openRegularFile(const QString &path);

} // namespace platform
