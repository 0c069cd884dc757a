// The kit's input stream: a read-only view of bytes in memory, with a read position. Files are read
// into memory first, so every decoder sees the same kind of stream.
#pragma once

#include <cstddef>
#include <cstdint>

class CxFile
{
public:
    CxFile(const uint8_t *data, size_t size);

    // Copies up to size * count bytes; returns the number of whole items read.
    size_t Read(void *buffer, size_t size, size_t count);
    // origin as fseek: SEEK_SET, SEEK_CUR, SEEK_END. A position outside the data is refused.
    bool Seek(int64_t offset, int origin);
    int64_t Tell() const;
    int64_t Size() const;
    bool Eof() const;
    // The next byte, or -1 at the end.
    int GetC();
    // The bytes from the current position to the end, without copying.
    const uint8_t *Current() const;
    size_t Remaining() const;
    const uint8_t *Data() const;

private:
    const uint8_t *m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};
