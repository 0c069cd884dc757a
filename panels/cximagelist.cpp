#include "panels/cximagelist.h"

#include <QBitmap>
#include <QImage>

namespace {

QList<QPixmap> Cut()
{
    QList<QPixmap> images;
    QImage strip(QStringLiteral(":/bitmap131.xpm"));
    if (strip.isNull())
        return images;
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    // Pure green is the mask colour: it becomes transparent.
    for (int y = 0; y < strip.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0x00FF00)
                line[x] = 0;
    }
    // 239 pixels give 14 whole images; the 15 left over at the right are not used.
    for (int i = 0; i < CXImageList::IMG_COUNT && (i + 1) * CXImageList::kSize <= strip.width(); ++i)
        images.append(QPixmap::fromImage(strip.copy(i * CXImageList::kSize, 0, CXImageList::kSize, CXImageList::kSize)));
    return images;
}

} // namespace

const QPixmap &CXImageList::Get(int index)
{
    static const QList<QPixmap> images = Cut();
    static const QPixmap none;
    if (index < 0 || index >= images.size())
        return none;
    return images[index];
}
