// The cursors of a drag between the panels: the program's own pictures 800 to 803 and the
// forbidden cursor, by the ids of CXDragState.
#pragma once

#include <QCursor>

// DRAG_CURSOR_FORBIDDEN gives Qt's forbidden cursor; 800 to 803 the pictures from the resources
// with their hot spots (the tip of the arrow).
QCursor DragCursor(int id);
