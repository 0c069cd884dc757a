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
    // Widened to 64 bits before subtracting, so far-apart coordinates cannot overflow int.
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
        // With cy = 600, h is 300: the first panel covers rows -1 to 294, the divider 295 to 304,
        // the second panel 305 to 599.
        r.left = rect(0, -1, cx, h - 4);
        r.right = rect(0, h + 5, cx, cy - h - 5);
        r.divider = rect(0, h - 5, cx, 10);
        break;
    }
    // Side by side, also for unknown layout values. The second panel takes the odd pixel: 801
    // splits into 400 and 401.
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

QRect PlaceOnScreens(const QRect &saved, const QSize &minimum, const QSize &fallback, const QList<QRect> &screens,
                     const QMargins &frame)
{
    const bool usable = saved.width() >= std::max(1, minimum.width()) && saved.height() >= std::max(1, minimum.height());
    QRect rect(saved.topLeft(), usable ? saved.size() : fallback);
    if (screens.isEmpty())
        return rect;
    const int frameWidth = frame.left() + frame.right(), frameHeight = frame.top() + frame.bottom();
    const QRect outer = rect.marginsAdded(frame);
    // A window that lies on no screen, and one whose size is not the saved one, go whole onto the
    // screen they mostly lie on, else the nearest.
    const QRect *home = nullptr;
    int64_t most = 0;
    for (const QRect &s : screens) {
        const QRect common = s & outer;
        const int64_t area = common.isEmpty() ? 0 : int64_t(common.width()) * common.height();
        if (area > most) {
            most = area;
            home = &s;
        }
    }
    const bool onAScreen = home != nullptr;
    if (!onAScreen) {
        int64_t best = INT64_MAX;
        for (const QRect &s : screens) {
            const int64_t d = distance2(outer, s);
            if (d < best) {
                best = d;
                home = &s;
            }
        }
    }
    if (!onAScreen || !usable) {
        rect.setSize(rect.size().boundedTo(QSize(std::max(1, home->width() - frameWidth), std::max(1, home->height() - frameHeight))));
        rect.moveLeft(std::clamp(outer.left(), home->left(), home->left() + home->width() - rect.width() - frameWidth) + frame.left());
        rect.moveTop(std::clamp(outer.top(), home->top(), home->top() + home->height() - rect.height() - frameHeight) + frame.top());
        return rect;
    }
    QRect all;
    for (const QRect &s : screens)
        all |= s;
    // The span on one axis that every screen the window lies over, on the other axis, shares: where
    // screens stand at different heights (or, stacked, at different widths) the bounding rectangle
    // holds parts that lie on none of them. Empty when they share none.
    const auto sharedSpan = [&screens](bool vertical, const QRect &over, int &from, int &to) {
        from = INT_MIN;
        to = INT_MAX;
        bool any = false;
        for (const QRect &s : screens) {
            const bool beneath = vertical ? s.left() <= over.right() && s.right() >= over.left()
                                          : s.top() <= over.bottom() && s.bottom() >= over.top();
            if (!beneath)
                continue;
            any = true;
            from = std::max(from, vertical ? s.top() : s.left());
            to = std::min(to, vertical ? s.top() + s.height() : s.left() + s.width());
        }
        return any && from < to;
    };
    int from = 0, to = 0;
    if (rect.width() + frameWidth > all.width()) {
        if (!sharedSpan(false, rect.marginsAdded(frame), from, to)) {
            from = all.left();
            to = all.left() + all.width();
        }
        rect.setLeft(from + frame.left());
        rect.setWidth(std::max(1, to - from - frameWidth));
    }
    if (rect.height() + frameHeight > all.height()) {
        if (!sharedSpan(true, rect.marginsAdded(frame), from, to)) {
            // From the top of the highest screen beneath the window, which then has its title bar,
            // to the bottom of them all.
            const QRect over = rect.marginsAdded(frame);
            from = all.top() + all.height();
            for (const QRect &s : screens)
                if (s.left() <= over.right() && s.right() >= over.left())
                    from = std::min(from, s.top());
            if (from >= all.top() + all.height())
                from = all.top();
            to = all.top() + all.height();
        }
        rect.setTop(from + frame.top());
        rect.setHeight(std::max(1, to - from - frameHeight));
    }
    return rect;
}
