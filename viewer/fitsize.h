// The fit of the image viewer: a picture's size shrunk into the limits keeping its proportions.
#pragma once

#include <QSize>

// w x h shrunk to at most maxWidth x maxHeight, in proportion, never enlarged; every quotient is
// truncated toward zero. Limits below 0 count as 0, and a limit of 0 gives 0 x 0 for a picture that
// exceeds it. A side that the proportion would bring to 0 keeps 1 pixel while its limit is at least
// 1, so a very wide or very tall picture still has a size the resample accepts.
QSize FitImageSize(int w, int h, int maxWidth, int maxHeight);
