#include "app/framelayout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

QRect rect(int x, int y, int w, int h)
{
    return QRect(x, y, std::max(0, w), std::max(0, h));
}

// Squared distance between two rectangles (0 when they touch or overlap).
int64_t distance2(const QRect &a, const QRect &b)
{
    const int64_t dx = std::max<int64_t>({0, int64_t(b.left()) - a.right(), int64_t(a.left()) - b.right()});
    const int64_t dy = std::max<int64_t>({0, int64_t(b.top()) - a.bottom(), int64_t(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

FrameLayoutRects LayoutFrame(int layout, int cx, int cy)
{
    FrameLayoutRects r;
    switch (layout) {
    case LAYOUT_SINGLE_PANEL:
        r.left = rect(0, -1, cx, cy + 1);
        r.right = QRect(0, 0, 0, 0);
        r.divider = QRect(0, 0, 0, 0);
        break;
    case LAYOUT_TILE_HORIZONTALLY: {
        const int h = cy / 2;
        r.left = rect(0, -1, cx, h - 4);
        r.right = rect(0, h + 5, cx, cy - h - 5);
        r.divider = rect(0, h - 5, cx, 10);
        break;
    }
    default: {
        const int half = cx / 2;
        r.left = rect(0, -1, half, cy + 1);
        r.right = rect(half, -1, cx - half, cy + 1);
        r.divider = QRect(0, 0, 0, 0);
        break;
    }
    }
    return r;
}

QRect MoveOntoScreens(const QRect &saved, const QSize &minimum, const QSize &fallback, const QList<QRect> &screens)
{
    const bool usable = saved.width() >= std::max(1, minimum.width()) && saved.height() >= std::max(1, minimum.height());
    QRect rect(saved.topLeft(), usable ? saved.size() : fallback);
    if (screens.isEmpty())
        return rect;
    const QRect *home = nullptr;
    int64_t most = 0;
    for (const QRect &s : screens) {
        const QRect common = s & rect;
        const int64_t area = common.isEmpty() ? 0 : int64_t(common.width()) * common.height();
        if (area > most) {
            most = area;
            home = &s;
        }
    }
    if (!home) {
        int64_t best = INT64_MAX;
        for (const QRect &s : screens) {
            const int64_t d = distance2(rect, s);
            if (d < best) {
                best = d;
                home = &s;
            }
        }
    }
    rect.setSize(rect.size().boundedTo(home->size()));
    rect.moveLeft(std::clamp(rect.left(), home->left(), home->left() + home->width() - rect.width()));
    rect.moveTop(std::clamp(rect.top(), home->top(), home->top() + home->height() - rect.height()));
    return rect;
}
