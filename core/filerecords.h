// The file record that lists, selections and file operations pass around, and its six sort orders.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// One file or folder entry, as listed: the name without its folder, size in bytes (0 for folders),
// last-write time in seconds since 1970 UTC, and whether it is a folder.
struct tagLSFILNFO
{
    QString strName;
    int64_t nSize = 0;
    int64_t tLastWrite = 0;
    bool bIsDir = false;
};

using FileRecordArray = QList<tagLSFILNFO>;

enum SortMode : int {
    SORT_NAME = 1,      // name ascending, A-Z folded
    SORT_SIZE = 2,      // size ascending
    SORT_TIME = 3,      // last-write time ascending
    SORT_NAME_DESC = 4, // name descending, A-Z folded
    SORT_SIZE_DESC = 5, // size descending
    SORT_TIME_DESC = 6, // last-write time descending
};

// 1 when a goes before b in the given order, else 0. Equal sizes or times fall back to the exact names
// in descending order, in both directions, so the orders are total for real folder contents.
int CompareFileRecords(const tagLSFILNFO &a, const tagLSFILNFO &b, int mode);

// Sorts records[lo..hi] (both inclusive) in place: a quicksort with the middle element as pivot.
void SortFileRecords(FileRecordArray &records, qsizetype lo, qsizetype hi, int mode);
