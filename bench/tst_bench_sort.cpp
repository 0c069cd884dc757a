// Sorting 100,000 file records by name, as a column click does, against LC_ALL=C sort -f
// --parallel=1 on the same names (goal: at most 1.0 times the tool's time), and a check that every
// one of the six orders is exactly the one the plain algorithm gives (record swaps, the record
// comparison). Each time is the median of interleaved rounds.
#include "core/filerecords.h"
#include "core/referencesort.h" // from tests/
#include "platform/names.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kCount = 100000;
constexpr int kRounds = 9;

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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool sameOrder(const FileRecordArray &a, const FileRecordArray &b)
{
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].strName != b[i].strName || a[i].nSize != b[i].nSize || a[i].tLastWrite != b[i].tLastWrite)
            return false;
    return true;
}

double sortMs(const FileRecordArray &input, int mode, FileRecordArray *out = nullptr)
{
    FileRecordArray records = input;
    records.detach();
    QElapsedTimer t;
    t.start();
    SortFileRecords(records, 0, records.size() - 1, mode);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (out)
        *out = std::move(records);
    return ms;
}

double toolMs(const QString &namesFile)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sort"), {QStringLiteral("-f"), QStringLiteral("--parallel=1"), namesFile});
    p.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main()
{
    const FileRecordArray input = makeRecords(kCount);
    QTemporaryDir dir;
    const QString namesFile = dir.filePath(QStringLiteral("names"));
    {
        QFile f(namesFile);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (const tagLSFILNFO &r : input)
            f.write(platform::toNativeName(r.strName) + '\n');
    }

    std::vector<double> ours, tool;
    toolMs(namesFile); // the tool and its input into the cache
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(sortMs(input, SORT_NAME));
        tool.push_back(toolMs(namesFile));
    }
    const double oursMs = median(ours), toolMedian = median(tool);

    static const char *const names[] = {"", "name", "size", "time", "name desc", "size desc", "time desc"};
    bool allSame = true;
    std::printf("sorting %d records    ours (median)   same order as the plain algorithm\n", kCount);
    for (int mode = SORT_NAME; mode <= SORT_TIME_DESC; ++mode) {
        std::vector<double> times;
        FileRecordArray sorted;
        for (int round = 0; round < 3; ++round)
            times.push_back(sortMs(input, mode, &sorted));
        FileRecordArray plain = input;
        referenceSortFileRecords(plain, 0, plain.size() - 1, mode);
        const bool same = sameOrder(sorted, plain);
        allSame = allSame && same;
        std::printf("  %-10s             %8.1f ms     %s\n", names[mode], median(times), same ? "yes" : "NO");
    }
    std::printf("sort 100,000 records by name   ours %8.1f ms   LC_ALL=C sort -f --parallel=1 %8.1f ms   ratio %.2f (goal <= 1.00)   same order: %s\n",
                oursMs, toolMedian, oursMs / toolMedian, allSame ? "yes" : "NO");
    return allSame ? 0 : 1;
}
