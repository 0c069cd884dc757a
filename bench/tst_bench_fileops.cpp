// Copy and delete through the progress dialog (its 50 ms polling running, every question answered
// Yes to All, two panels told of every folder created and item removed) against cp and rm on the
// same data, side by side: one 2 GiB file (goal: at least cp's throughput), and a tree of 20,000
// small files in 100 folders (goal: at most cp -r's time for the copy, shown beside rsync -a, which
// also never shows a half-written file; at most 1.2 times rm -r for the delete).
//   tst_bench_fileops [big] [tree]      (default: both)
// DOVRANE_BENCH_DIR picks the folder (default: the system's temporary folder), DOVRANE_BENCH_RUNS the
// number of rounds (default 3). Each round times both contenders one after the other, taking turns at
// going first; the big file's copy is removed after each, so that both write into space just freed.
// The best time of each is shown, and the median of the rounds' ratios, which machines busy with
// other work disturb least.
#include "fileops/cprogressdlg.h"
#include "fileops/fileoptypes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

class UnattendedProgressDlg : public CProgressDlg
{
protected:
    int OnAskUser(int) override { return ANSWER_YES_TO_ALL; }
};

void flushDisks()
{
    QProcess::execute(QStringLiteral("sync"), {});
}

double timeProcess(const QString &program, const QStringList &args)
{
    flushDisks();
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    const double s = double(t.nsecsElapsed()) / 1e9;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
    return s;
}

// Both panels of the program listen, as they do there, both showing the volume the work is on.
double timeOperation(int kind, const QString &folder, const FileRecordArray &items, const QString &dest)
{
    flushDisks();
    QElapsedTimer t;
    t.start();
    UnattendedProgressDlg dlg;
    QObject left, right;
    int notices = 0;
    for (QObject *panel : {&left, &right})
        dlg.AddPanel(panel, [] { return QStringLiteral("/"); }, [&](const QString &) { ++notices; },
                     [&](const QString &) { ++notices; });
    dlg.Run(kind, folder, &items, dest);
    const double s = double(t.nsecsElapsed()) / 1e9;
    if (notices == 0 && kind == FILEOP_DELETE)
        std::fprintf(stderr, "the panels heard nothing\n");
    return s;
}

// The times of both contenders over the rounds.
struct Pair
{
    std::vector<double> ours, theirs;

    void report(const char *what, const char *tool) const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < ours.size(); ++i)
            ratios.push_back(ours[i] / theirs[i]);
        std::sort(ratios.begin(), ratios.end());
        const double bestOurs = *std::min_element(ours.begin(), ours.end());
        const double bestTheirs = *std::min_element(theirs.begin(), theirs.end());
        std::printf("%-26s dovrane %7.3f s   %-5s %7.3f s   ratio %.2f   median of %zu rounds %.2f (%.2f..%.2f)\n",
                    what, bestOurs, tool, bestTheirs, bestOurs / bestTheirs, ratios.size(),
                    ratios[ratios.size() / 2], ratios.front(), ratios.back());
        std::fflush(stdout);
    }
};

// Times both, ours going first in even rounds and second in odd ones; `between`, when given, runs
// after each (untimed).
void timeBoth(int round, Pair &pair, const std::function<double()> &ours, const std::function<double()> &theirs,
              const std::function<void()> &between = {})
{
    auto run = [&](const std::function<double()> &work, std::vector<double> &times) {
        times.push_back(work());
        if (between)
            between();
    };
    if (round % 2 == 0) {
        run(ours, pair.ours);
        run(theirs, pair.theirs);
    } else {
        run(theirs, pair.theirs);
        run(ours, pair.ours);
    }
}

FileRecordArray oneItem(const QString &name, qint64 size)
{
    tagLSFILNFO r;
    r.strName = name;
    r.nSize = size;
    return {r};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList cases = app.arguments().mid(1);
    if (cases.isEmpty())
        cases = {QStringLiteral("big"), QStringLiteral("tree")};
    const int runs = qEnvironmentVariableIsSet("DOVRANE_BENCH_RUNS") ? std::max(1, qEnvironmentVariableIntValue("DOVRANE_BENCH_RUNS")) : 3;
    const QString base = qEnvironmentVariable("DOVRANE_BENCH_DIR", QDir::tempPath());
    QTemporaryDir dir(base + QStringLiteral("/dovrane-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString root = dir.path() + QLatin1Char('/');
    const QString ours = root + QStringLiteral("ours/");
    QDir().mkdir(ours);
    // The first dialog of a process loads fonts and the like; the program has done so long before
    // the user's copy, as cp has nothing of the kind.
    QDir().mkdir(root + QStringLiteral("warm"));
    timeOperation(FILEOP_DELETE, root + QStringLiteral("warm/"), {}, QString());

    if (cases.contains(QStringLiteral("big"))) {
        const qint64 size = qint64(2048) << 20;
        {
            QFile f(root + QStringLiteral("big.bin"));
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            QByteArray block(1 << 20, Qt::Uninitialized);
            for (int i = 0; i < block.size(); ++i)
                block[i] = char((i * 131) ^ (i >> 9));
            for (int i = 0; i < 2048; ++i) {
                block[0] = char(i);
                f.write(block);
            }
        }
        Pair pair;
        for (int round = 0; round < runs; ++round) {
            timeBoth(round, pair,
                     [&] { return timeOperation(FILEOP_COPY, root, oneItem(QStringLiteral("big.bin"), size), ours); },
                     [&] { return timeProcess(QStringLiteral("cp"), {root + QStringLiteral("big.bin"), root + QStringLiteral("cp-big.bin")}); },
                     // Each copy goes before the next is made, so both are written into the same freed space.
                     [&] {
                         QFile::remove(root + QStringLiteral("cp-big.bin"));
                         QFile::remove(ours + QStringLiteral("big.bin"));
                     });
        }
        pair.report("copy one 2 GiB file", "cp");
        QFile::remove(root + QStringLiteral("big.bin"));
    }

    if (cases.contains(QStringLiteral("tree"))) {
        // 20,000 small files in 100 folders.
        const QString tree = root + QStringLiteral("tree/");
        QByteArray small(2000, 'x');
        for (int d = 0; d < 100; ++d) {
            const QString folder = tree + QStringLiteral("d%1/").arg(d);
            QDir().mkpath(folder);
            for (int i = 0; i < 200; ++i) {
                QFile f(folder + QStringLiteral("f%1.txt").arg(i));
                if (!f.open(QIODevice::WriteOnly))
                    return 1;
                small[0] = char(i);
                f.write(small.left(500 + (i * 37) % 1500));
            }
        }
        const QString cpTree = root + QStringLiteral("cp-tree");
        const QString rsyncTree = root + QStringLiteral("rsync-tree");
        const bool rsync = !QStandardPaths::findExecutable(QStringLiteral("rsync")).isEmpty();
        Pair copy, remove, copyRsync;
        for (int round = 0; round < runs; ++round) {
            timeBoth(round, copy, [&] { return timeOperation(FILEOP_COPY, tree, {}, ours); },
                     [&] { return timeProcess(QStringLiteral("cp"), {QStringLiteral("-r"), tree, cpTree}); });
            if (rsync) {
                // Our copy of this round against rsync's; ours is removed by the delete below.
                copyRsync.ours.push_back(copy.ours.back());
                copyRsync.theirs.push_back(timeProcess(QStringLiteral("rsync"), {QStringLiteral("-a"), tree, rsyncTree}));
                QDir(rsyncTree).removeRecursively();
            }
            timeBoth(round, remove, [&] { return timeOperation(FILEOP_DELETE, ours + QStringLiteral("tree/"), {}, QString()); },
                     [&] { return timeProcess(QStringLiteral("rm"), {QStringLiteral("-r"), cpTree}); });
            if (QFileInfo::exists(cpTree) || QFileInfo::exists(ours + QStringLiteral("tree")))
                std::fprintf(stderr, "a copy was not deleted\n");
        }
        copy.report("copy 20,000 small files", "cp -r");
        if (rsync)
            copyRsync.report("copy 20,000 small files", "rsync");
        remove.report("delete 20,000 small files", "rm -r");
    }
    return 0;
}
