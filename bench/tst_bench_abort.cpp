// Abort at random moments of a move of one large file (1.5 GiB unless told) from a tmpfs to a disk,
// through the progress dialog (its 50 ms polling running): the time from the click on Abort to the
// dialog's close (goal: at most 200 ms at every moment, the end of the move included, where the copy's
// last data and its folder reach the disk), and after each Abort the source whole and nothing of the
// copy left in the target; where the move replaces a file there, the target is that file or the whole
// copy. An Abort that comes once the source is gone finds the move done; the dialog must close as soon.
//   tst_bench_abort
// DOVRANE_BENCH_DIR picks the target folder (default: the system's temporary folder), on the disk to
// measure, DOVRANE_BENCH_TMPFS the folder on a tmpfs (default /dev/shm), DOVRANE_BENCH_MB the size of
// the file in MiB (default 1536), DOVRANE_BENCH_RUNS the number of Aborts (default 16). Half the
// moments are spread over the whole move, one in each of as many equal slices of its time, at a random
// place in its slice; the other half come at a random moment of the end of the move (from the copy's
// data all written to the move done, as long as the whole moves took for it), while they and the
// folder are flushed to the disk. Every other pair of Aborts comes in a move that replaces a file of
// the same name. The summary says how many Aborts came within the end of the move; when none did (a
// disk that ends a move before an Abort can come), it says so and the benchmark exits with 2: the end
// of the move was not measured.
//
// A slow target (a USB stick, a network disk), where each wait for the disk is longest, can be made
// of a loop disk whose writes a block-I/O cgroup throttles, as root (here 4 MB/s; a 32 MiB file keeps
// a run within minutes):
//   truncate -s 1G /var/tmp/slow.img && mkfs.ext4 -q /var/tmp/slow.img
//   dev=$(losetup -f --show /var/tmp/slow.img) && mkdir -p /mnt/slow && mount $dev /mnt/slow
//   majmin=$(lsblk -dno MAJ:MIN $dev | tr -d ' ')
//   cgroup v2:  mkdir /sys/fs/cgroup/slow && echo "$majmin wbps=4194304" > /sys/fs/cgroup/slow/io.max
//               echo $$ > /sys/fs/cgroup/slow/cgroup.procs
//   cgroup v1:  mkdir /sys/fs/cgroup/blkio/slow && echo "$majmin 4194304" > /sys/fs/cgroup/blkio/slow/blkio.throttle.write_bps_device
//               echo $$ > /sys/fs/cgroup/blkio/slow/cgroup.procs
//   DOVRANE_BENCH_DIR=/mnt/slow DOVRANE_BENCH_MB=32 DOVRANE_BENCH_RUNS=10 build/bench/tst_bench_abort
// (the shell and what it starts are throttled from then on), and afterwards, from another shell:
//   umount /mnt/slow; losetup -d $dev; rmdir /sys/fs/cgroup/slow (or /sys/fs/cgroup/blkio/slow)
// The benchmark must run in the cgroup: under cgroup v1 the throttle holds back only the writes a
// process starts itself (a move's write-back steps and flushes, which is what an Abort waits for), not
// those the kernel's flusher makes later.
#include "fileops/cprogressdlg.h"
#include "fileops/fileoptypes.h"
#include "platform/fileio.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The size of the file moved, set once at start.
qint64 g_size = qint64(1536) << 20;
constexpr double kGoalMs = 200;

// Replaces an existing target when told to; every other question is answered Abort.
class UnattendedProgressDlg : public CProgressDlg
{
public:
    bool replace = false;

protected:
    int OnAskUser(int kind) override { return replace && kind == ASK_REPLACE ? ANSWER_YES : ANSWER_ABORT; }
};

// A digest of the file's bytes (0 when it cannot be read), to tell the source is whole.
quint64 digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    quint64 h = 1469598103934665603ull;
    QByteArray block;
    while (!(block = f.read(8 << 20)).isEmpty()) {
        const auto *words = reinterpret_cast<const quint64 *>(block.constData());
        for (qsizetype i = 0; i < block.size() / 8; ++i)
            h = (h ^ words[i]) * 1099511628211ull;
    }
    return h;
}

bool makeSource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ (i >> 9));
    for (qint64 done = 0; done < g_size; done += block.size()) {
        block[0] = char(done >> 20);
        block[1] = char(done >> 28);
        if (f.write(block) != block.size())
            return false;
    }
    return true;
}

FileRecordArray oneItem(const QString &name)
{
    tagLSFILNFO r;
    r.strName = name;
    r.nSize = g_size;
    return {r};
}

struct Outcome
{
    bool clicked = false;
    bool doneBeforeClick = false; // the source was gone: the click came after the move's last step
    bool inTheEnd = false;        // the click came once the copy held all the data, the move not done
    double latencyMs = 0;
    double totalMs = 0;
    double endMs = -1;            // how long the move took from the copy's data all written to its end
};

// Whether this process has a file open in the folder (the copy, which has no name yet) that holds
// all the data of the source.
bool copyWritten(const QString &folder)
{
    const QByteArray prefix = QFile::encodeName(folder);
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        struct stat st;
        if (n > 0 && QByteArray(target, n).startsWith(prefix) && ::stat(link.constData(), &st) == 0
            && S_ISREG(st.st_mode) && st.st_size == g_size)
            return true;
    }
    return false;
}

// Whether the copy holds all the data in the folder, not yet named or named already (the end of the
// move: its flush, its naming, its folder's flush).
bool copyWhole(const QString &folder, const QString &name)
{
    return copyWritten(folder) || QFileInfo(folder + name).size() == g_size;
}

// Moves `name` from `from` to `to` (replacing a file there, answering Yes, with `replace`), clicking
// Abort after `abortAtMs` (never when negative), or, with `afterWritten`, that long after the copy
// holds all the data.
Outcome move(const QString &from, const QString &to, const QString &name, double abortAtMs, bool afterWritten = false,
             bool replace = false)
{
    QProcess::execute(QStringLiteral("sync"), {});
    UnattendedProgressDlg dlg;
    dlg.replace = replace;
    Outcome o;
    QElapsedTimer total, sinceClick;
    double writtenAt = -1;
    const auto click = [&] {
        if (auto *abort = dlg.findChild<QPushButton *>(QString::number(ID_PROGRESS_ABORT))) {
            o.clicked = true;
            o.doneBeforeClick = !QFile::exists(from + name);
            o.inTheEnd = !o.doneBeforeClick && copyWhole(to, name);
            sinceClick.start();
            abort->click();
        }
    };
    // Looks for the moment the copy holds all the data: to time the end of the move, or to abort in it.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, &dlg, [&] {
        if (!copyWritten(to))
            return;
        watch.stop();
        writtenAt = double(total.nsecsElapsed()) / 1e6;
        if (abortAtMs >= 0 && afterWritten)
            QTimer::singleShot(int(abortAtMs), &dlg, click);
    });
    watch.start();
    if (abortAtMs >= 0 && !afterWritten)
        QTimer::singleShot(int(abortAtMs), &dlg, click);
    const FileRecordArray items = oneItem(name);
    total.start();
    dlg.Run(FILEOP_MOVE, from, &items, to);
    o.totalMs = double(total.nsecsElapsed()) / 1e6;
    if (writtenAt >= 0)
        o.endMs = o.totalMs - writtenAt;
    if (o.clicked)
        o.latencyMs = double(sinceClick.nsecsElapsed()) / 1e6;
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIntValue("DOVRANE_BENCH_MB") > 0)
        g_size = qint64(qEnvironmentVariableIntValue("DOVRANE_BENCH_MB")) << 20;
    const int runs = qEnvironmentVariableIsSet("DOVRANE_BENCH_RUNS") ? std::max(1, qEnvironmentVariableIntValue("DOVRANE_BENCH_RUNS")) : 16;
    QTemporaryDir disk(qEnvironmentVariable("DOVRANE_BENCH_DIR", QDir::tempPath()) + QStringLiteral("/dovrane-bench-XXXXXX"));
    QTemporaryDir memory(qEnvironmentVariable("DOVRANE_BENCH_TMPFS", QStringLiteral("/dev/shm")) + QStringLiteral("/dovrane-bench-XXXXXX"));
    if (!disk.isValid() || !memory.isValid()) {
        std::fprintf(stderr, "no folder for the benchmark\n");
        return 1;
    }
    const QString target = disk.path() + QLatin1Char('/');
    const QString source = memory.path() + QLatin1Char('/');
    struct stat a, b;
    if (::stat(QFile::encodeName(target).constData(), &a) != 0 || ::stat(QFile::encodeName(source).constData(), &b) != 0
        || a.st_dev == b.st_dev) {
        std::fprintf(stderr, "the two folders must be on different file systems\n");
        return 1;
    }
    const QString name = QStringLiteral("big.bin");
    if (!makeSource(source + name)) {
        std::fprintf(stderr, "cannot write the source\n");
        return 1;
    }
    const quint64 whole = digest(source + name);

    // Three whole moves, for the time one takes (the shortest: the first ones of a run find the disk's
    // cache cold) and that of its end (the longest); the file goes back after each.
    std::vector<double> wholeMoves;
    double endMs = 0;
    for (int i = 0; i < 3; ++i) {
        const Outcome moved = move(source, target, name, -1);
        wholeMoves.push_back(moved.totalMs);
        endMs = std::max(endMs, moved.endMs);
        if (!QFile::exists(target + name) || QFile::exists(source + name)) {
            std::fprintf(stderr, "the move did not complete\n");
            return 1;
        }
        if (platform::moveFile(target + name, source + name, false) != 0 || digest(source + name) != whole) {
            std::fprintf(stderr, "cannot move the file back\n");
            return 1;
        }
    }
    std::sort(wholeMoves.begin(), wholeMoves.end());
    const double wholeMs = wholeMoves.front();
    std::printf("a whole move takes %.0f ms (%.0f..%.0f), its end (the data written to the move done) up to %.1f ms\n",
                wholeMs, wholeMoves.front(), wholeMoves.back(), endMs);

    // The file a replacing move finds in its place.
    const QByteArray oldText("the file the move replaces\n");
    const auto putOld = [&] {
        QFile f(target + name);
        return f.open(QIODevice::WriteOnly) && f.write(oldText) == oldText.size();
    };
    const auto targetIsOld = [&] {
        QFile f(target + name);
        return f.open(QIODevice::ReadOnly) && f.readAll() == oldText;
    };
    std::vector<double> latencies;
    int faults = 0, completed = 0, inTheEnd = 0, afterTheData = 0;
    for (int round = 0; round < runs; ++round) {
        const bool atTheEnd = round % 2 == 1;
        const bool replacing = (round / 2) % 2 == 1;
        const double at = atTheEnd ? std::max(1.0, endMs) * QRandomGenerator::global()->generateDouble()
                                   : wholeMs * (round + QRandomGenerator::global()->generateDouble()) / runs;
        if (replacing && !putOld()) {
            std::fprintf(stderr, "cannot write the file to replace\n");
            return 1;
        }
        const Outcome o = move(source, target, name, at, atTheEnd, replacing);
        afterTheData += atTheEnd ? 1 : 0;
        inTheEnd += o.clicked && o.inTheEnd ? 1 : 0;
        const char *how = atTheEnd ? (replacing ? " after the data, replacing" : " after the data")
                                   : (replacing ? ", replacing" : "");
        const char *where = o.clicked && o.inTheEnd ? " (in the end of the move)" : "";
        const bool moved = !QFile::exists(source + name);
        if (!o.clicked || o.doneBeforeClick || moved) {
            // A move that goes on to its end after the Abort is a fault; one done before it is not,
            // but the dialog still has to close at once.
            const bool late = !o.clicked || o.doneBeforeClick;
            if (late)
                ++completed;
            else
                ++faults;
            if (o.clicked)
                latencies.push_back(o.latencyMs);
            std::printf("Abort at %6.1f ms%s%s: %s", at, how, where,
                        late ? "the move had completed" : "THE MOVE COMPLETED AFTER THE ABORT");
            if (o.clicked)
                std::printf(", closed after %6.1f ms", o.latencyMs);
            std::printf("\n");
            if (moved && (digest(target + name) != whole || platform::moveFile(target + name, source + name, false) != 0))
                return 1;
            continue;
        }
        const bool sourceWhole = digest(source + name) == whole;
        const QStringList left = QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // Without a file to replace nothing of the copy is left; with one, the target is that file, or
        // the whole copy where it had already taken its place.
        const bool tookPlace = replacing && left == QStringList(name) && !targetIsOld() && digest(target + name) == whole;
        const bool targetRight = replacing ? left == QStringList(name) && (targetIsOld() || tookPlace) : left.isEmpty();
        if (!sourceWhole || !targetRight)
            ++faults;
        latencies.push_back(o.latencyMs);
        std::printf("Abort at %6.1f ms%s%s: closed after %6.1f ms   source %s   target %s\n", at, how, where,
                    o.latencyMs, sourceWhole ? "whole" : "DAMAGED",
                    !targetRight ? "WRONG" : !replacing ? "empty" : tookPlace ? "the whole copy" : "the file it was");
        std::fflush(stdout);
        QDir(target).removeRecursively(), QDir().mkpath(target);
        if (!sourceWhole)
            return 1;
    }
    if (latencies.empty()) {
        std::printf("Abort of a %lld MiB move to disk   no Abort was taken (%d after the end, %d faults)\n", g_size >> 20, completed, faults);
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    const double worst = latencies.back();
    std::printf("Abort of a %lld MiB move to disk   worst %6.1f ms   median %6.1f ms   over %zu Aborts (%d after the end, %d faults)   ratio %.2f (goal <= 1.00, worst / %.0f ms)\n",
                g_size >> 20, worst, latencies[latencies.size() / 2], latencies.size(), completed, faults, worst / kGoalMs, kGoalMs);
    std::printf("%d Aborts came within the end of the move (%d aimed at it)\n", inTheEnd, afterTheData);
    if (faults != 0)
        return 1;
    if (inTheEnd == 0) {
        std::printf("NOT MEASURED: no Abort came within the end of the move (the data written, the move not done); "
                    "the ratio says nothing of it\n");
        return 2;
    }
    return 0;
}
