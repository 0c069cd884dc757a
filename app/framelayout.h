// The geometry of the main window's client area in each of its three layouts, and the placement
// rule for a saved window rectangle. Pure functions, so that their numbers can be checked alone.
#pragma once

#include <QList>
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

// Where a saved window rectangle opens. The window system holds a window to about the screen: it is
// no larger than the screens together (a damaged profile may ask for any size). Then one that lies
// off every present screen (a monitor was unplugged since) is moved onto the nearest one, and shrunk
// where it is bigger than that screen; any other keeps its place.
QRect MoveOntoScreens(const QRect &rect, const QList<QRect> &screens);
