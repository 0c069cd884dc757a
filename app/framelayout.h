// The geometry of the main window's client area in each of its three layouts, and the placement
// rule for a saved window rectangle. Pure functions, so that their numbers can be checked alone.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

// g_Layout values.
enum FrameLayout : int {
    LAYOUT_TILE_VERTICALLY = 0,   // side by side
    LAYOUT_SINGLE_PANEL = 1,      // the left panel alone
    LAYOUT_TILE_HORIZONTALLY = 2, // stacked, with the divider strip between
};

struct FrameLayoutRects
{
    QRect left;    // first panel
    QRect right;   // second panel
    QRect divider; // the strip between stacked panels
};

// The rectangles of the two panels and the divider for a client area of cx by cy pixels. The panels
// start one pixel above the client area and end at its bottom edge. A size that would come out
// negative (a client too small for the stacked layout) is 0, as a window cannot be smaller.
FrameLayoutRects LayoutFrame(int layout, int cx, int cy);

// Where a saved window rectangle (the window's client area) opens; the profile is a text file that
// a user or a crash can damage. A rectangle with no usable size (empty, inverted, or smaller than
// `minimum`) takes `fallback`, the size the window has when no placement was saved, at its saved
// place. The window system the program was made for holds a window to about the screens: a window
// with its frame (`frame`, the window frame's margins as far as they are known) larger than the
// screens' bounding rectangle is cut, on each axis where it is larger, to the span that the screens
// it lies over share (to the bounding rectangle where they share none) and placed within it, its
// title bar on a screen. One that lies on no screen (a monitor was unplugged since) goes
// whole onto the nearest, no larger than that screen. Any other stays as it was saved, across two
// monitors or partly off an edge, where the user put it. Without screens only the size is mended.
QRect PlaceOnScreens(const QRect &saved, const QSize &minimum, const QSize &fallback, const QList<QRect> &screens,
                     const QMargins &frame = QMargins());
