// The viewer's load of four large pictures within the kit's pixel limit, each beside the tool that is
// the reference for its format on the same file: a 50 MP progressive JPEG with full-resolution colour
// against djpeg at the same scale, and a 40 MP 24-bit BMP, a 40 MP interlaced PNG with alpha and a
// 72 MP TIFF in one LZW strip against ImageMagick fitting them to the same size. For each the time and
// the peak memory, the best of three runs: ours the rise of the resident peak of a process that does
// the load alone (the file is mapped, so the pages of it that are read count too), the tool's its
// own resident peak. ImageMagick is called by its own path, not through whatever `convert` is first
// on the PATH, and with a policy of the benchmark's own: Debian's holds it to 256 MiB of memory and
// 128 megapixels, beyond which it spills to disk or refuses, which would be no reference.
#include "core/framefonts.h"
#include "core/settings.h"
#include "photopicture.h"
#include "platform/imagefixtures.h"
#include "platform/imaging/cximagejpg.h"
#include "viewer/cimgdlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kRuns = 3;

bool writeBmp(const QString &path, int w, int h)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const int rowBytes = (w * 3 + 3) & ~3;
    f.write(fixtures::bmpHeaders(w, h, 24, 0, uint32_t(rowBytes) * uint32_t(h)));
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes)), rgb(size_t(w) * 3);
    photo::Noise noise;
    for (int y = h - 1; y >= 0; --y) {  // bottom up
        photo::row(y, w, h, noise, rgb.data(), 3);
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = rgb[size_t(x) * 3 + 2];
            row[size_t(x) * 3 + 1] = rgb[size_t(x) * 3 + 1];
            row[size_t(x) * 3 + 2] = rgb[size_t(x) * 3];
        }
        f.write(reinterpret_cast<const char *>(row.data()), rowBytes);
    }
    return f.error() == QFile::NoError;
}

bool writeInterlacedPng(const QString &path, int w, int h)
{
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    png_init_io(p, out);
    png_set_IHDR(p, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    // libpng interlaces from the whole picture; alpha falls from opaque at the top.
    std::vector<uint8_t> pixels(size_t(w) * 4 * size_t(h));
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    photo::Noise noise;
    for (int y = 0; y < h; ++y) {
        uint8_t *row = rows[size_t(y)] = pixels.data() + size_t(y) * size_t(w) * 4;
        photo::row(y, w, h, noise, row, 4);
        for (int x = 0; x < w; ++x)
            row[size_t(x) * 4 + 3] = uint8_t(255 - y * 200 / h);
    }
    png_write_image(p, rows.data());
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    return std::fclose(out) == 0;
}

bool writeOneStripTiff(const QString &path, int w, int h)
{
    TIFF *t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return false;
    fixtures::setRgbTiffFields(t, w, h, COMPRESSION_LZW, uint32_t(h));
    TIFFSetField(t, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    std::vector<uint8_t> row(size_t(w) * 3);
    photo::Noise noise;
    bool ok = true;
    for (int y = 0; y < h && ok; ++y) {
        photo::row(y, w, h, noise, row.data(), 3);
        ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(t);
    return ok;
}

long statusKb(const char *key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key)));
    return -1;
}

struct Measure {
    double ms = 0;
    double peakMb = 0;
    bool ok = false;
};

// Our load, in a process of its own so that no memory of an earlier load is at hand: the viewer's
// whole load (metadata, decode, fit, colour) with the default settings in a 1920 x 1080 main window,
// its time and the rise of the process's resident peak over what it held before it.
int viewerLoad(const QString &path)
{
    QWidget frame(nullptr, Qt::FramelessWindowHint);
    frame.setGeometry(0, 0, 1920, 1080);
    SetFrameWindow(&frame);
    const long before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    CImgDlg dlg;
    tagIMGINFO info;
    info.strPath = path;
    info.nMaxWidth = std::min(1920 - 300, g_SettingsImageSize);
    info.nMaxHeight = std::min(1080 - 300, g_SettingsImageSize);
    info.aValues = QStringList(QList<QString>(13));
    const bool ok = dlg.LoadImageFile(info) && dlg.Image().IsValid() && info.strError.isEmpty();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("%d %.1f %.1f %d %d\n", ok ? 1 : 0, ms, double(statusKb("VmHWM:") - before) / 1024.0, info.nWidth, info.nHeight);
    SetFrameWindow(nullptr);
    return 0;
}

// A tool's run: its wall time and its own resident peak; with output, what it printed.
Measure toolRun(const QString &program, const QStringList &args, QByteArray *output = nullptr)
{
    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (output && ::pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Measure m;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    if (output) {
        ::close(pipeFds[1]);
        char buffer[256];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            output->append(buffer, qsizetype(n));
        ::close(pipeFds[0]);
    }
    if (started) {
        int status = 0;
        struct rusage usage = {};
        if (wait4(pid, &status, 0, &usage) == pid) {
            m.ms = double(t.nsecsElapsed()) / 1e6;
            m.peakMb = double(usage.ru_maxrss) / 1024.0;
            m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return m;
}

// ImageMagick's convert itself: the program of its own version's name, or what the system's
// `convert` link leads to when that is ImageMagick's. Empty when there is none.
QString imageMagickConvert()
{
    for (const char *name : {"convert-im6.q16", "convert-im6.q16hdri", "convert-im6.q8", "convert-im6"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    const QString linked = QFileInfo(QStringLiteral("/usr/bin/convert")).canonicalFilePath();
    return QFileInfo(linked).fileName().startsWith(QLatin1String("convert-im")) ? linked : QString();
}

// A policy that lets ImageMagick hold the largest of these pictures in memory, as a desktop's own
// installation would; MAGICK_CONFIGURE_PATH makes it read this one first, whose limits then hold.
bool writeImageMagickPolicy(const QString &folder)
{
    QFile f(folder + QStringLiteral("/policy.xml"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("<policymap>\n"
            "  <policy domain=\"resource\" name=\"memory\" value=\"16GiB\"/>\n"
            "  <policy domain=\"resource\" name=\"map\" value=\"32GiB\"/>\n"
            "  <policy domain=\"resource\" name=\"width\" value=\"1MP\"/>\n"
            "  <policy domain=\"resource\" name=\"height\" value=\"1MP\"/>\n"
            "  <policy domain=\"resource\" name=\"area\" value=\"16GP\"/>\n"
            "  <policy domain=\"resource\" name=\"disk\" value=\"64GiB\"/>\n"
            "</policymap>\n");
    return f.error() == QFile::NoError;
}

Measure best(const std::function<Measure()> &run)
{
    Measure b;
    bool ok = true;
    for (int i = 0; i < kRuns; ++i) {
        const Measure m = run();
        ok = ok && m.ok;
        if (i == 0 || m.ms < b.ms)
            b = m;
    }
    b.ok = ok;
    return b;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_MESSAGES, "C");
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0)
        return viewerLoad(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir dir;
    QTemporaryDir runtime;
    if (!dir.isValid() || !runtime.isValid())
        return 1;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString self = QCoreApplication::applicationFilePath();
    const int maxW = std::min(1920 - 300, g_SettingsImageSize), maxH = std::min(1080 - 300, g_SettingsImageSize);

    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    const QString convert = imageMagickConvert();
    QTemporaryDir policy;
    if (!policy.isValid() || !writeImageMagickPolicy(policy.path()))
        return 1;
    qputenv("MAGICK_CONFIGURE_PATH", QFile::encodeName(policy.path()));
    struct Picture {
        const char *name;
        const char *file;
        int w, h;
        std::function<bool(const QString &, int, int)> write;
        bool jpeg;
    };
    const Picture pictures[] = {
        {"progressive 4:4:4 JPEG", "p.jpg", 8660, 5774, [](const QString &f, int w, int h) { return photo::writeJpeg(f, w, h, true); }, true},
        {"24-bit BMP", "b.bmp", 7746, 5164, writeBmp, false},
        {"interlaced PNG with alpha", "i.png", 7746, 5164, writeInterlacedPng, false},
        {"one-strip LZW TIFF", "t.tif", 10392, 6928, writeOneStripTiff, false},
    };
    std::printf("%-26s %8s %12s %10s %8s   %-34s %10s %10s\n", "picture", "MP", "shown", "viewer", "peak", "reference",
                "time", "peak");
    int status = 0;
    for (const Picture &p : pictures) {
        const QString path = dir.filePath(QString::fromLatin1(p.file));
        if (!p.write(path, p.w, p.h)) {
            std::fprintf(stderr, "cannot write %s\n", p.file);
            return 1;
        }
        QSize shown;
        const Measure ours = best([&] {
            QByteArray out;
            toolRun(self, {"--load", path}, &out);
            Measure m;
            int ok = 0, w = 0, h = 0;
            m.ok = std::sscanf(out.constData(), "%d %lf %lf %d %d", &ok, &m.ms, &m.peakMb, &w, &h) == 5 && ok == 1;
            shown = QSize(w, h);
            return m;
        });
        QString reference;
        Measure theirs;
        if (p.jpeg && !djpeg.isEmpty()) {
            const int scale = CxImageJPG::ScaleForTarget(uint32_t(p.w), uint32_t(p.h), maxW, maxH);
            reference = QStringLiteral("djpeg -scale 1/%1").arg(scale);
            theirs = best([&] { return toolRun(djpeg, {"-scale", QStringLiteral("1/%1").arg(scale), "-outfile", "/dev/null", path}); });
        } else if (!p.jpeg && !convert.isEmpty()) {
            reference = QStringLiteral("%1 -resize %2x%3").arg(QFileInfo(convert).fileName()).arg(maxW).arg(maxH);
            theirs = best([&] {
                return toolRun(convert, {path, "-background", "black", "-flatten", "-resize", QStringLiteral("%1x%2").arg(maxW).arg(maxH), "ppm:/dev/null"});
            });
        } else {
            reference = QStringLiteral("(%1 not installed)").arg(p.jpeg ? "djpeg" : "ImageMagick");
        }
        std::printf("%-26s %8.1f %5dx%-6d %7.0f ms %5.0f MB   %-34s %7.0f ms %7.0f MB%s\n", p.name, p.w * double(p.h) / 1e6,
                    shown.width(), shown.height(), ours.ms, ours.peakMb, qPrintable(reference), theirs.ms, theirs.peakMb,
                    ours.ok ? "" : "   NOT SHOWN");
        if (!ours.ok)
            status = 1;
        QFile::remove(path);
    }
    return status;
}
