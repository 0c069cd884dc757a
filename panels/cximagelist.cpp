#include "panels/cximagelist.h"

#include <QHash>
#include <QImage>
#include <QImageReader>

#include <cmath>

namespace {

QList<QPixmap> Cut(const QImage &source, int size, qreal ratio)
{
    QList<QPixmap> images;
    if (source.isNull())
        return images;
    QImage strip = source.convertToFormat(QImage::Format_ARGB32);
    // Pure green is the mask colour: it becomes transparent.
    for (int y = 0; y < strip.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0x00FF00)
                line[x] = 0;
    }
    // 239 pixels give 14 whole images; the 15 left over at the right are not used.
    for (int i = 0; i < CXImageList::IMG_COUNT && (i + 1) * size <= strip.width(); ++i) {
        QPixmap pix = QPixmap::fromImage(strip.copy(i * size, 0, size, size));
        pix.setDevicePixelRatio(ratio);
        images.append(pix);
    }
    return images;
}

// The same pictures drawn as shapes, rendered for a screen of this many device pixels a pixel.
QList<QPixmap> Render(qreal ratio)
{
    const int size = int(std::ceil(CXImageList::kSize * ratio));
    QImageReader reader(QStringLiteral(":/bitmap131.svg"));
    reader.setScaledSize(QSize(size * CXImageList::IMG_COUNT, size));
    return Cut(reader.read(), size, ratio);
}

} // namespace

const QPixmap &CXImageList::Get(int index, qreal devicePixelRatio)
{
    static const QList<QPixmap> strip = Cut(QImage(QStringLiteral(":/bitmap131.xpm")), kSize, 1.0);
    static QHash<int, QList<QPixmap>> rendered; // by device pixel ratio in hundredths
    static const QPixmap none;
    if (index < 0 || index >= strip.size())
        return none;
    if (devicePixelRatio <= 1.0)
        return strip[index];
    const int key = qRound(devicePixelRatio * 100);
    auto it = rendered.find(key);
    if (it == rendered.end())
        it = rendered.insert(key, Render(key / 100.0));
    // Without the shapes (no SVG reader) the strip still shows, only coarser.
    return index < it->size() ? (*it)[index] : strip[index];
}
