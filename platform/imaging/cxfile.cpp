/*
 * Serves reads from borrowed bytes through one position, which Read, Seek and GetC keep between 0
 * and the size, so Remaining cannot wrap below zero.
 */
#include "platform/imaging/cxfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CxFile::CxFile(const uint8_t *data, size_t size)
    : m_pData(data), m_nSize(data ? size : 0)
{
}

size_t CxFile::Read(void *buffer, size_t size, size_t count)
{
    if (size == 0 || count == 0)
        return 0;
    // Dividing avoids overflow in size * count and drops a partial item: with 10 bytes left, size
    // 4 and count 5 give 2 items, leaving 2 bytes unread.
    const size_t items = std::min(count, Remaining() / size);
    std::memcpy(buffer, m_pData + m_nPos, items * size);
    m_nPos += items * size;
    return items;
}

bool CxFile::Seek(int64_t offset, int origin)
{
    int64_t base = 0;
    if (origin == SEEK_CUR)
        base = int64_t(m_nPos);
    else if (origin == SEEK_END)
        base = int64_t(m_nSize);
    else if (origin != SEEK_SET)
        return false;
    // Compared before adding, so that no offset can overflow the sum.
    if (offset < -base || offset > int64_t(m_nSize) - base)
        return false;
    // The end itself is allowed, so SEEK_END with offset 0 works.
    m_nPos = size_t(base + offset);
    return true;
}

int64_t CxFile::Tell() const { return int64_t(m_nPos); }
int64_t CxFile::Size() const { return int64_t(m_nSize); }
// True on reaching the end, without a failed read first, unlike feof.
bool CxFile::Eof() const { return m_nPos >= m_nSize; }

int CxFile::GetC()
{
    if (m_nPos >= m_nSize)
        return -1;
    return m_pData[m_nPos++];
}

const uint8_t *CxFile::Current() const { return m_pData + m_nPos; }
size_t CxFile::Remaining() const { return m_nSize - m_nPos; }
const uint8_t *CxFile::Data() const { return m_pData; }
