// The sort of file records exactly as its algorithm is written: a recursive quicksort with the middle
// element as pivot, swapping whole records, comparing with CompareFileRecords. The fast sort must give
// the very same order, also where the comparison leaves it open (names equal but for case).
#pragma once

#include "core/filerecords.h"

#include <utility>

inline void referenceSortFileRecords(FileRecordArray &records, qsizetype lo, qsizetype hi, int mode)
{
    if (lo >= hi)
        return;
    const qsizetype mid = (lo + hi) / 2;
    std::swap(records[mid], records[lo]);
    qsizetype last = lo;
    for (qsizetype i = lo + 1; i <= hi; ++i) {
        if (CompareFileRecords(records[i], records[lo], mode) == 1) {
            ++last;
            std::swap(records[last], records[i]);
        }
    }
    std::swap(records[lo], records[last]);
    referenceSortFileRecords(records, lo, last - 1, mode);
    referenceSortFileRecords(records, last + 1, hi, mode);
}
