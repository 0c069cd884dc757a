// A regular file's bytes, read in place: the file is mapped read-only, so a picture of any size costs
// the system's file cache, not the program's memory, and only the pages a decoder reads come in.
// Where the file system cannot map a file, it is read into memory instead, up to
// kMaxUnmappedBytes.
//
// A mapped file that shrinks while it is read (another program truncates it, its device fails)
// would kill the process on the next read of a lost page. Lost pages of these mappings read as
// zeros instead, and damaged() says so, so that the caller drops what it read. Any other bus error
// (a read of another mapping, a signal another process sends) is handled as it was before.
#pragma once

#include "platform/regularfile.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class MappedFile
{
public:
    // The largest file read into memory where it cannot be mapped.
    static constexpr int64_t kMaxUnmappedBytes = int64_t(1) << 30;

    // Opens the file non-blocking and refuses anything but a regular file, as readRegularFile does.
    explicit MappedFile(const QString &path);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // Ok also for an empty file (no data); the other values as readRegularFile gives them.
    RegularFileRead status() const;
    int error() const;  // errno of a failed open or read
    const uint8_t *data() const;
    size_t size() const;
    bool isMapped() const;
    // True once a read met a page the file no longer has.
    bool damaged() const;
    // From now on these bytes read as the given ones; the file itself stays as it is (the mapping
    // is the process's own copy). False when they lie beyond the file or cannot be written.
    bool overwrite(size_t offset, const uint8_t *bytes, size_t length);

private:
    RegularFileRead m_Status = RegularFileRead::OpenFailed;
    int m_nError = 0;
    const uint8_t *m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nMappedBytes = 0;  // length of the mapping, 0 when the bytes are in m_Copy
    int m_nSlot = -1;           // the mapping's entry in the table the SIGBUS handler reads
    std::vector<uint8_t> m_Copy;
};

} // namespace platform
