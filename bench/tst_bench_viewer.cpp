// The viewer, from the view command to the picture ready to paint, for a 24-megapixel JPEG with EXIF
// and an embedded ICC profile (decode at the reduced scale, metadata, fit, turn and colour conversion),
// against djpeg decoding the same file at the same DCT scale (goal: at most 1.2 times djpeg). Also the
// step to the next picture in an open viewer, which reuses its picture object.
#include "core/framefonts.h"
#include "core/settings.h"
#include "platform/imaging/cximagejpg.h"
#include "viewer/cimgdlg.h"
#include "viewer/viewerfixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace vf = viewerfixtures;

namespace {

constexpr int kRuns = 11;

double djpegMs(const QString &file, int scale)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/%1").arg(scale),
                                      QStringLiteral("-outfile"), QStringLiteral("/dev/null"), file});
    p.waitForFinished(-1);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return p.exitCode() == 0 ? ms : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_MESSAGES, "C");
    QTemporaryDir dir;
    QTemporaryDir runtime;
    if (!dir.isValid() || !runtime.isValid())
        return 1;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());

    // A camera-sized picture with its camera's EXIF block and a profile of its own, with the primaries
    // of the wide RGB space cameras offer beside sRGB.
    cmsHPROFILE rgb = vf::openRgbProfile({{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}}, 2.2, "Wide RGB (1998)");
    const QByteArray profile = vf::saveProfile(rgb);
    cmsCloseProfile(rgb);
    const int w = 6000, h = 4000;
    const QStringList files = {dir.filePath(QStringLiteral("a.jpg")), dir.filePath(QStringLiteral("b.jpg"))};
    for (const QString &file : files) {
        if (!vf::writeFile(file, vf::jpegWithProfile(w, h, profile))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        vf::editMetadata(file, [](Exiv2::Image &image) {
            Exiv2::ExifData &exif = image.exifData();
            exif["Exif.Image.Make"] = "Canon";
            exif["Exif.Image.Model"] = "EOS 5D";
            exif["Exif.Image.Orientation"] = uint16_t(1);
            exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
            exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
            exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
            exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
            exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
        });
    }

    QWidget frame(nullptr, Qt::FramelessWindowHint);
    frame.setGeometry(0, 0, 1920, 1080);
    SetFrameWindow(&frame);

    struct Case { const char *name; int imageSize; };
    for (const Case &c : {Case{"image size 500", 500}, Case{"image size 5000", 5000}}) {
        g_SettingsImageSize = c.imageSize;
        const int maxW = std::min(1920 - 300, c.imageSize), maxH = std::min(1080 - 300, c.imageSize);
        const int scale = CxImageJPG::ScaleForTarget(uint32_t(w), uint32_t(h), maxW, maxH);
        // Each run opens the viewer and then runs djpeg right after it, so that other work on the
        // machine weighs on both alike: the ratio is the median of the runs' own ratios, the times
        // the best of the runs.
        double open = 1e18, step = 1e18, djpeg = 1e18;
        std::vector<double> ratios;
        QSize shown;
        for (int run = 0; run <= kRuns; ++run) {
            int at = 0;
            double opened = 0;
            QElapsedTimer t;
            CImgDlg dlg;
            // Once the viewer's modal loop runs: the picture as painting takes it, then one step on.
            QTimer::singleShot(0, &dlg, [&] {
                shown = dlg.Image().MakeBitmap().size();
                opened = double(t.nsecsElapsed()) / 1e6;
                QElapsedTimer s;
                s.start();
                dlg.ShowImage(+1);
                const QImage next = dlg.Image().MakeBitmap();
                if (run > 0)
                    step = std::min(step, double(s.nsecsElapsed()) / 1e6);
                static_cast<QDialog &>(dlg).reject();
            });
            t.start();
            dlg.Run([&](int s) { at = (at + s + 2) % 2; return files[at]; });
            const double dj = djpegMs(files[0], scale);
            if (run == 0)
                continue;  // warm-up
            open = std::min(open, opened);
            djpeg = std::min(djpeg, dj);
            ratios.push_back(opened / dj);
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("24 MP JPEG, %-16s shown %4dx%-4d scale 1/%d   open %7.1f ms   step %7.1f ms   djpeg %7.1f ms   ratio %.2f (goal <= 1.20)\n",
                    c.name, shown.width(), shown.height(), scale, open, step, djpeg, ratios[ratios.size() / 2]);
    }
    SetFrameWindow(nullptr);
    return 0;
}
