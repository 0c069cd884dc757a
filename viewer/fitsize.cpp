#include "viewer/fitsize.h"

#include <algorithm>
#include <cstdint>

namespace {

// limit * side / other, truncated; the product is taken in 64 bits, since limits and picture sides
// can each be tens of thousands. The result is never above side.
int scaled(int limit, int side, int other)
{
    return int(int64_t(limit) * side / other);
}

} // namespace

QSize FitImageSize(int w, int h, int maxWidth, int maxHeight)
{
    // Below 0 the formulas below would divide by zero or flip signs.
    maxWidth = std::max(maxWidth, 0);
    maxHeight = std::max(maxHeight, 0);
    if (w > maxWidth) {
        h = scaled(maxWidth, h, w);
        if (h < 1 && maxWidth >= 1 && maxHeight >= 1)
            h = 1;
        w = maxWidth;
    }
    if (h > maxHeight) {
        w = scaled(maxHeight, w, h);
        if (w < 1 && maxHeight >= 1 && maxWidth >= 1)
            w = 1;
        h = maxHeight;
    }
    return QSize(w, h);
}
