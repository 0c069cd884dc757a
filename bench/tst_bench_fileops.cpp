// Copy and delete through the progress dialog (its 50 ms polling running, every question answered
// Yes to All) against cp and rm on the same data, side by side: one 2 GiB file, and a tree of 20,000
// small files. DOVRANE_BENCH_DIR picks the folder (default: the system's temporary folder).
#include "fileops/cprogressdlg.h"
#include "fileops/fileoptypes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

class UnattendedProgressDlg : public CProgressDlg
{
protected:
    int OnAskUser(int) override { return ANSWER_YES_TO_ALL; }
};

double timeProcess(const QString &program, const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
    return double(t.nsecsElapsed()) / 1e9;
}

double timeOperation(int kind, const QString &folder, const FileRecordArray &items, const QString &dest)
{
    QElapsedTimer t;
    t.start();
    UnattendedProgressDlg dlg;
    dlg.Run(kind, folder, &items, dest);
    return double(t.nsecsElapsed()) / 1e9;
}

void report(const char *what, double ours, double theirs, const char *tool)
{
    std::printf("%-28s dovrane %8.3f s   %-6s %8.3f s   ratio %.2f\n", what, ours, tool, theirs, ours / theirs);
}

void flushDisks()
{
    QProcess::execute(QStringLiteral("sync"), {});
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString base = qEnvironmentVariable("DOVRANE_BENCH_DIR", QDir::tempPath());
    QTemporaryDir dir(base + QStringLiteral("/dovrane-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString root = dir.path() + QLatin1Char('/');

    // One 2 GiB file.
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
    QDir().mkdir(root + QStringLiteral("ours"));
    flushDisks();
    const double cpBig = timeProcess(QStringLiteral("cp"), {root + QStringLiteral("big.bin"), root + QStringLiteral("cp-big.bin")});
    flushDisks();
    const double ourBig = timeOperation(FILEOP_COPY, root, {[] { tagLSFILNFO r; r.strName = QStringLiteral("big.bin"); r.nSize = qint64(2048) << 20; return r; }()},
                                        root + QStringLiteral("ours/"));
    report("copy one 2 GiB file", ourBig, cpBig, "cp");
    QFile::remove(root + QStringLiteral("cp-big.bin"));
    QFile::remove(root + QStringLiteral("ours/big.bin"));
    QFile::remove(root + QStringLiteral("big.bin"));

    // 20,000 small files in 200 folders.
    const QString tree = root + QStringLiteral("tree/");
    QByteArray small(2000, 'x');
    for (int d = 0; d < 200; ++d) {
        const QString folder = tree + QStringLiteral("d%1/").arg(d);
        QDir().mkpath(folder);
        for (int i = 0; i < 100; ++i) {
            QFile f(folder + QStringLiteral("f%1.txt").arg(i));
            f.open(QIODevice::WriteOnly);
            small[0] = char(i);
            f.write(small.left(500 + (i * 37) % 1500));
        }
    }
    flushDisks();
    const double cpTree = timeProcess(QStringLiteral("cp"), {QStringLiteral("-r"), tree, root + QStringLiteral("cp-tree")});
    flushDisks();
    const double ourTree = timeOperation(FILEOP_COPY, tree, {}, root + QStringLiteral("ours/"));
    report("copy 20,000 small files", ourTree, cpTree, "cp -r");
    flushDisks();
    const double rmTree = timeProcess(QStringLiteral("rm"), {QStringLiteral("-r"), root + QStringLiteral("cp-tree")});
    const double ourDelete = timeOperation(FILEOP_DELETE, root + QStringLiteral("ours/tree/"), {}, QString());
    report("delete 20,000 small files", ourDelete, rmTree, "rm -r");
    return 0;
}
