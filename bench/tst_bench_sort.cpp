// Sorting a million file records in each of the six orders with SortFileRecords, beside std::sort on
// the same records and the same comparison. Prints one row per order; the ratio should stay at or
// under 1.5.
#include "core/filerecords.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Names like a large photo or build folder: mixed case, shared prefixes, numbers; many equal sizes
// and times so that the name tie-break is exercised.
FileRecordArray makeRecords(int count)
{
    std::mt19937_64 rng(20261221);
    static const char *const stems[] = {"IMG_", "img_", "DSC", "report-", "Build", "cache", "_tmp", "Zeta", "alpha", "notes"};
    static const char *const exts[] = {".jpg", ".JPG", ".cr2", ".txt", ".o", ".cpp", "", ".tar.gz"};
    FileRecordArray records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        tagLSFILNFO r;
        // The running number keeps names unique, as in a real folder.
        r.strName = QString::asprintf("%s%llu_%d%s", stems[rng() % 10], static_cast<unsigned long long>(rng() % 100000), i,
                                      exts[rng() % 8]);
        r.bIsDir = rng() % 10 == 0;
        r.nSize = r.bIsDir ? 0 : int64_t(rng() % 4 == 0 ? rng() % 4096 : rng() % (int64_t(1) << 34));
        r.tLastWrite = 1500000000 + int64_t(rng() % 50000000);
        records.append(r);
    }
    return records;
}

bool sameOrder(const FileRecordArray &a, const FileRecordArray &b)
{
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].strName != b[i].strName)
            return false;
    return true;
}

} // namespace

int main()
{
    const int count = 1000000;
    const FileRecordArray input = makeRecords(count);
    static const char *const names[] = {"", "name", "size", "time", "name desc", "size desc", "time desc"};
    std::printf("sorting %d records          SortFileRecords   std::sort   ratio   same order\n", count);
    double worst = 0;
    for (int mode = SORT_NAME; mode <= SORT_TIME_DESC; ++mode) {
        FileRecordArray ours = input;
        QElapsedTimer t;
        t.start();
        SortFileRecords(ours, 0, ours.size() - 1, mode);
        const double oursMs = double(t.nsecsElapsed()) / 1e6;

        FileRecordArray theirs = input;
        t.restart();
        std::sort(theirs.begin(), theirs.end(),
                  [mode](const tagLSFILNFO &a, const tagLSFILNFO &b) { return CompareFileRecords(a, b, mode) == 1; });
        const double stdMs = double(t.nsecsElapsed()) / 1e6;
        const double ratio = oursMs / stdMs;
        worst = std::max(worst, ratio);
        std::printf("  %-10s               %10.1f ms %8.1f ms   %5.2f   %s\n", names[mode], oursMs, stdMs, ratio,
                    sameOrder(ours, theirs) ? "yes" : "no");
    }
    std::printf("worst ratio %.2f (goal <= 1.50)\n", worst);
    return 0;
}
