// MD5 and SHA-1 of a 2 GiB file, one read feeding both digests on threads of their own, against the
// slower of md5sum and sha1sum alone on the same file (goal: at most 1.05 times), and the total size
// of a 100,000-file tree against du -sb (goal: at most 1.2 times). The data is made in a temporary
// folder and is in the page cache for every contender. Each figure is the median of interleaved
// rounds, so a passing disturbance of the machine weighs on all contenders alike.
#include "fileops/ctotalsize.h"
#include "platform/digest.h"
#include "platform/names.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRuns = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs a tool to its end and returns the elapsed milliseconds, process start and exit included.
// The output is fetched after the clock is read, so collecting it costs the tool nothing.
double toolMs(const QString &program, const QStringList &args, QByteArray *output = nullptr)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // -1 turns off the default 30-second limit, which could cut a slow run short.
    p.waitForFinished(-1);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (output)
        *output = p.readAllStandardOutput();
    return ms;
}

// Writes whole 1 MiB blocks, so a size that is no multiple of that is rounded up; the 2 GiB used
// here is exactly 2048 blocks.
bool makeBigFile(const QByteArray &path, int64_t size)
{
    std::vector<unsigned char> block(1 << 20);
    // The fixed seed gives the same file contents on every run of the benchmark.
    std::mt19937 rng(7);
    for (auto &b : block)
        b = static_cast<unsigned char>(rng());
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    for (int64_t done = 0; done < size; done += int64_t(block.size())) {
        block[0]++; // no two blocks alike
        // A short write, as on a full disk, counts as failure too, so a truncated file is never
        // measured.
        if (write(fd, block.data(), block.size()) != ssize_t(block.size())) {
            close(fd);
            return false;
        }
    }
    close(fd);
    return true;
}

// The root must already exist, because mkdir creates one level only; main makes it before the
// call.
bool makeTree(const QByteArray &root, int folders, int filesPerFolder)
{
    for (int d = 0; d < folders; ++d) {
        const QByteArray dir = root + "/d" + QByteArray::number(d);
        if (mkdir(dir.constData(), 0755) != 0)
            return false;
        for (int f = 0; f < filesPerFolder; ++f) {
            const QByteArray file = dir + "/file-" + QByteArray::number(f) + ".dat";
            const int fd = open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0)
                return false;
            // Sets the length without writing data. Sizes cycle from 0 to 4999: folder 7, file 250
            // gives 7250 % 5000 = 2250. The 100,000 files make 20 full cycles, 249,950,000 bytes
            // in total.
            if (ftruncate(fd, (d * filesPerFolder + f) % 5000) != 0) {
                close(fd);
                return false;
            }
            close(fd);
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    // Checksum.
    const QString bigPath = dir.filePath(QStringLiteral("big.bin"));
    const int64_t bigSize = int64_t(2) << 30;
    if (!makeBigFile(platform::toNativeName(bigPath), bigSize)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(bigPath));
        return 1;
    }
    std::vector<double> ours, md5, sha1, slower;
    QString ourMd5, ourSha1;
    QByteArray toolMd5, toolSha1;
    toolMs(QStringLiteral("md5sum"), {bigPath}); // the whole file into the page cache
    for (int run = 0; run < kRuns; ++run) {
        std::atomic<int64_t> size{0}, done{0};
        std::atomic<bool> cancel{false};
        QElapsedTimer t;
        t.start();
        const platform::FileDigests r = platform::digestFile(bigPath, size, done, cancel);
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        ourMd5 = r.md5;
        ourSha1 = r.sha1;
        md5.push_back(toolMs(QStringLiteral("md5sum"), {bigPath}, &toolMd5));
        sha1.push_back(toolMs(QStringLiteral("sha1sum"), {bigPath}, &toolSha1));
        slower.push_back(std::max(md5.back(), sha1.back()));
    }
    const bool same = toolMd5.left(32).toUpper() == ourMd5.toLatin1() && toolSha1.left(40).toUpper() == ourSha1.toLatin1();
    QFile::remove(bigPath);
    const double oursMs = median(ours), slowerMs = median(slower);
    std::printf("MD5 + SHA-1 of 2 GiB      ours %8.1f ms   md5sum %8.1f ms   sha1sum %8.1f ms   ratio to the slower %.2f (goal <= 1.05)   same digests: %s\n",
                oursMs, median(md5), median(sha1), oursMs / slowerMs, same ? "yes" : "no");

    // Total size.
    const QString treeRoot = dir.filePath(QStringLiteral("tree"));
    mkdir(platform::toNativeName(treeRoot).constData(), 0755);
    if (!makeTree(platform::toNativeName(treeRoot), 100, 1000)) {
        std::fprintf(stderr, "cannot make the tree\n");
        return 1;
    }
    toolMs(QStringLiteral("du"), {QStringLiteral("-sb"), treeRoot}); // the tree's metadata into the cache
    std::vector<double> scan, du;
    for (int run = 0; run < kRuns; ++run) {
        CTotalSize dlg;
        QElapsedTimer t;
        t.start();
        dlg.ScanFolder(treeRoot + QLatin1Char('/'));
        scan.push_back(double(t.nsecsElapsed()) / 1e6);
        du.push_back(toolMs(QStringLiteral("du"), {QStringLiteral("-sb"), treeRoot}));
    }
    std::printf("total size of 100,000 files   ours %8.1f ms   du -sb %8.1f ms   ratio %.2f (goal <= 1.20)\n", median(scan),
                median(du), median(scan) / median(du));
    return 0;
}
