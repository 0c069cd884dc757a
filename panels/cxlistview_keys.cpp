// The file list's own keys: what the item view does with the keys that the panel leaves to it.
// The list moves and extends its selection by rows; it has no select-all or copy of its own.
#include "panels/cxlistview.h"

#include <QKeyEvent>
#include <QScrollBar>

void CXListView::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+A would select the parent row with the rest, and a delete would then act on the whole
    // folder; Ctrl+C and Ctrl+Insert would put a cell's text on the clipboard. The keys go on to
    // the panel and the main window instead: the accelerators take the copy keys, nothing takes
    // Ctrl+A. The panel's A selects every row but the parent row.
    if (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy)) {
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex CXListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    switch (action) {
    case MoveHome:
        // The first and the last row, not the first and last cell of the row.
        return model()->index(0, column);
    case MoveEnd:
        return model()->index(RowCount() - 1, column);
    case MoveLeft:
    case MoveRight:
        // Rows are selected whole: the arrows scroll the columns and leave the selection alone.
        horizontalScrollBar()->triggerAction(action == MoveLeft ? QAbstractSlider::SliderSingleStepSub
                                                                : QAbstractSlider::SliderSingleStepAdd);
        return current;
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}
