// MD5 and SHA-1 of one file, read once in blocks that feed both digests (OpenSSL EVP).
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace platform {

// Bytes read and hashed per block.
constexpr size_t kDigestBlockSize = 32768;
// Blocks read ahead of the slower digest.
constexpr unsigned kDigestRingSlots = 32;

// Reads up to size bytes from an open descriptor, as read(2) does: the count, 0 at the end, -1 with
// errno set on failure. Tests put a failing reader in its place.
using DigestReadFunction = std::function<ssize_t(int fd, void *buffer, size_t size)>;

struct FileDigests
{
    enum Status {
        Ok,
        SetupFailed, // the digest library could not be set up; error is its error code
        OpenFailed,  // the file could not be opened, or it is a folder; error is the errno value
        ReadFailed,  // a read failed part-way; error is the errno value
        Cancelled,
    };
    Status status = Ok;
    unsigned long error = 0;
    QString md5;  // 32 upper-case hexadecimal digits when status is Ok, else empty
    QString sha1; // 40 upper-case hexadecimal digits when status is Ok, else empty
};

// Hashes the file at path. The file's size is stored in size once it is open, and done grows by each
// block's length as it is read, so another thread can show progress. cancel is tested after each
// block and once more at the end: a cancelled run has no digests, however far it came. Digests of a
// file only partly read are never returned. The digests are computed on two threads of their own.
FileDigests digestFile(const QString &path, std::atomic<int64_t> &size, std::atomic<int64_t> &done,
                       const std::atomic<bool> &cancel, const DigestReadFunction &read = {});

} // namespace platform
