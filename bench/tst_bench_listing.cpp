// Opening a folder of 100,000 files in the file list (list, stat, sort, rows ready to show) against
// `ls -l` on the same folder, and the memory the list holds for each entry.
//   tst_bench_listing [COUNT]
#include "panels/cxlistview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/many";
    ::mkdir(folder.constData(), 0755);
    std::printf("making %d files in %s\n", count, folder.constData());
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/file-%06d-%x.dat", folder.constData(), (i * 7919) % count, i);
        const int fd = ::open(name, O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) {
            if (i % 3 == 0)
                (void)!::write(fd, name, size_t(i % 200));
            ::close(fd);
        }
    }
    const QString path = QString::fromLocal8Bit(folder) + u'/';

    const double ls = bestOf(3, [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("ls"), {QStringLiteral("-l"), path});
        p.waitForFinished(-1);
    });

    CXListView list;
    list.resize(600, 400);
    list.InitColumns();
    // The first fill reads a cold directory cache no worse than ls did; the best of three compares
    // like with like.
    size_t heapBefore = 0, heapAfter = 0;
    const double open = bestOf(3, [&] {
        list.FillList(QString(), true); // empty, so that each run opens the folder anew
        heapBefore = mallinfo2().uordblks;
        list.FillList(path, true);
        heapAfter = mallinfo2().uordblks;
    });
    const double perEntry = double(heapAfter - heapBefore) / double(count);

    int column = 1;
    const double sort = bestOf(3, [&] { list.OnColumnClick(column++ % 3); });

    std::printf("entries                 %d (rows %d)\n", count, list.RowCount() - 1);
    std::printf("ls -l                   %8.1f ms\n", ls);
    std::printf("open (list+stat+sort)   %8.1f ms   (%.2fx the time of ls -l)\n", open, open / ls);
    std::printf("column click (sort)     %8.1f ms\n", sort);
    std::printf("memory                  %8.1f bytes per entry\n", perEntry);
    return 0;
}
