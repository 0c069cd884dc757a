// CXDropSite: what a drag between the panels needs of a folder tree or a file list, as source and
// as target. CXTreeView and CXListView are the two sites; CXDragDrop finds them under the cursor.
#pragma once

#include "panels/cxdragstate.h"

#include <QPoint>
#include <QString>

class QWidget;

class CXDropSite
{
public:
    virtual ~CXDropSite() = default;

    // CXDragState::KIND_TREE or CXDragState::KIND_LIST.
    virtual int DropKind() const = 0;
    // Fills hover's row or item, target folder and folder-row flag for a point in the view's
    // viewport. A tree takes its current item where no item lies under the point; a list gives its
    // own folder except over a folder row.
    virtual void DropHitTest(const QPoint &viewportPos, CXDragState::Hover &hover) const = 0;
    // Shows or removes the drop highlight of hover's item or folder row.
    virtual void SetDropHighlight(const CXDragState::Hover &hover, bool on) = 0;
    // The source's side of a drop: its panel takes destination as its pending copy or move
    // destination and runs the copy command, or the move command.
    virtual void RunDrop(const QString &destination, bool move) = 0;
    // The source's side of a begin-drag: the number of records the drag carries (a list collects
    // its selection into the panel first; a tree carries its current folder).
    virtual qsizetype BeginDropSource() = 0;
    // The widget that receives the drag's mouse events while it holds the mouse capture.
    virtual QWidget *DragCaptureWidget() = 0;
};
