// Speed of the viewer's picture path, side by side with libjpeg-turbo's own djpeg in the same run:
// a 24-megapixel JPEG to a 1000 x 800 target (scale choice, scaled decode, bicubic fit), the same
// at full size, and the bicubic resample of a 6000 x 4000 picture to 1000 x 667 alone.
#include "photopicture.h"
#include "platform/imaging/cximage.h"
#include "viewer/fitsize.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

double msOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void runDjpeg(const QString &djpeg, const QStringList &args)
{
    QProcess p;
    p.start(djpeg, args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "djpeg failed\n");
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    if (!photo::writeJpeg(path, 6000, 4000)) {
        std::fprintf(stderr, "cannot write the test picture\n");
        return 1;
    }
    const QString djpeg = QStandardPaths::findExecutable("djpeg");
    const int runs = 11;

    const auto scaledPath = [&] {
        CxImage img;
        img.SetJpegTargetSize(1000, 800);
        img.Load(path, CXIMAGE_FORMAT_JPG);
        const QSize fitted = FitImageSize(int(img.GetWidth()), int(img.GetHeight()), 1000, 800);
        img.Resample(fitted.width(), fitted.height(), 2);
        if (img.GetWidth() != 1000 || img.GetHeight() != 666)
            std::fprintf(stderr, "unexpected fit %ux%u\n", img.GetWidth(), img.GetHeight());
    };
    const auto fullDecode = [&] {
        CxImage img;
        img.Load(path, CXIMAGE_FORMAT_JPG);
    };
    CxImage big;
    big.Load(path, CXIMAGE_FORMAT_JPG);
    const auto resample = [&] {
        CxImage copy;
        copy.Ghost(&big);
        copy.Resample(1000, 667, 2);  // the ghost's result is its own picture; big stays
    };
    const QStringList djScaledArgs = {"-scale", "1/4", "-outfile", "/dev/null", path};
    const QStringList djFullArgs = {"-outfile", "/dev/null", path};

    // Each round times our path and djpeg's right after each other, so that other work on the
    // machine weighs on both alike; the ratios are the medians of the rounds' own ratios.
    std::vector<double> scaled, full, resampled, djScaled, djFull, scaledRatio, fullRatio;
    const bool haveDjpeg = !djpeg.isEmpty();
    for (int i = 0; i <= runs; ++i) {
        const double s = msOf(scaledPath);
        const double ds = haveDjpeg ? msOf([&] { runDjpeg(djpeg, djScaledArgs); }) : 0;
        const double f = msOf(fullDecode);
        const double df = haveDjpeg ? msOf([&] { runDjpeg(djpeg, djFullArgs); }) : 0;
        const double r = msOf(resample);
        if (i == 0)
            continue;  // warm-up
        scaled.push_back(s);
        full.push_back(f);
        resampled.push_back(r);
        djScaled.push_back(ds);
        djFull.push_back(df);
        scaledRatio.push_back(haveDjpeg ? s / ds : 0);
        fullRatio.push_back(haveDjpeg ? f / df : 0);
    }

    std::printf("24 MP JPEG to 1000 x 800 (1/4 decode + bicubic fit): %8.1f ms\n", median(scaled));
    std::printf("24 MP JPEG full-size decode:                          %8.1f ms\n", median(full));
    std::printf("bicubic resample 6000 x 4000 -> 1000 x 667:           %8.1f ms\n", median(resampled));
    if (!haveDjpeg) {
        std::printf("djpeg not found (libjpeg-turbo-progs): no ratios\n");
        return 0;
    }
    std::printf("djpeg -scale 1/4:                                     %8.1f ms\n", median(djScaled));
    std::printf("djpeg full size:                                      %8.1f ms\n", median(djFull));
    std::printf("ratio scaled path / djpeg -scale 1/4: %.2f (goal at most 1.2)\n", median(scaledRatio));
    std::printf("ratio full decode / djpeg:            %.2f (goal 1.0)\n", median(fullRatio));
    return 0;
}
