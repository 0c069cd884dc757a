#include "core/filerecords.h"

#include "platform/names.h"

#include <utility>

namespace {

// Plain code-unit order of the exact names; a shorter name before a longer one that begins with it.
inline int compareExact(const QString &a, const QString &b)
{
    return QStringView(a).compare(QStringView(b), Qt::CaseSensitive);
}

} // namespace

int CompareFileRecords(const tagLSFILNFO &a, const tagLSFILNFO &b, int mode)
{
    switch (mode) {
    case SORT_NAME:
        return platform::compareFoldedAZ(a.strName, b.strName) < 0 ? 1 : 0;
    case SORT_NAME_DESC:
        return platform::compareFoldedAZ(a.strName, b.strName) > 0 ? 1 : 0;
    case SORT_SIZE:
        if (a.nSize != b.nSize)
            return a.nSize < b.nSize ? 1 : 0;
        return compareExact(a.strName, b.strName) > 0 ? 1 : 0;
    case SORT_SIZE_DESC:
        if (a.nSize != b.nSize)
            return a.nSize > b.nSize ? 1 : 0;
        return compareExact(a.strName, b.strName) > 0 ? 1 : 0;
    case SORT_TIME:
        if (a.tLastWrite != b.tLastWrite)
            return a.tLastWrite < b.tLastWrite ? 1 : 0;
        return compareExact(a.strName, b.strName) > 0 ? 1 : 0;
    case SORT_TIME_DESC:
        if (a.tLastWrite != b.tLastWrite)
            return a.tLastWrite > b.tLastWrite ? 1 : 0;
        return compareExact(a.strName, b.strName) > 0 ? 1 : 0;
    default:
        return 0;
    }
}

void SortFileRecords(FileRecordArray &records, qsizetype lo, qsizetype hi, int mode)
{
    // The partitioning is the classic one with the middle element as pivot. The smaller side recurses
    // and the larger one loops, so the stack stays logarithmic whatever the input; the order produced
    // is the same as recursing into both sides in turn.
    tagLSFILNFO *r = records.data();
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        std::swap(r[mid], r[lo]);
        qsizetype last = lo;
        for (qsizetype i = lo + 1; i <= hi; ++i) {
            if (CompareFileRecords(r[i], r[lo], mode) == 1) {
                ++last;
                std::swap(r[last], r[i]);
            }
        }
        std::swap(r[lo], r[last]);
        if (last - lo < hi - last) {
            SortFileRecords(records, lo, last - 1, mode);
            lo = last + 1;
        } else {
            SortFileRecords(records, last + 1, hi, mode);
            hi = last - 1;
        }
    }
}
