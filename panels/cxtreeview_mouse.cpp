// The folder tree's side of the drag between the panels: its button release and moves, the item a
// drag points at, and the drop of its current folder.
#include "panels/cxtreeview.h"

#include "panels/cxdragdrop.h"

#include <QMouseEvent>

int CXTreeView::DropKind() const
{
    return CXDragState::KIND_TREE;
}

void CXTreeView::DropHitTest(const QPoint &viewportPos, CXDragState::Hover &hover) const
{
    QTreeWidgetItem *item = itemAt(viewportPos);
    if (!item)
        item = currentItem();
    hover.item = item ? QPersistentModelIndex(indexFromItem(item)) : QPersistentModelIndex();
    hover.folder = item ? GetItemPath(item) : QString();
}

void CXTreeView::SetDropHighlight(const CXDragState::Hover &hover, bool on)
{
    // The tree shows one drop target at most.
    SetDropHilite(on ? itemFromIndex(hover.item) : nullptr);
}

void CXTreeView::RunDrop(const QString &destination, bool move)
{
    CXDragDrop::RunPanelDrop(m_pPanel, destination, move);
}

qsizetype CXTreeView::BeginDropSource()
{
    // The command run at the drop acts on the tree's current folder, which the press selected.
    return 1;
}

QWidget *CXTreeView::DragCaptureWidget()
{
    return viewport();
}

void CXTreeView::NoteDragPress(const QPoint &viewportPos)
{
    m_DragPressPos = viewportPos;
    m_bPressedOnItem = itemAt(viewportPos) != nullptr;
}

void CXTreeView::OnMouseMove(QMouseEvent *event)
{
    if (!CXDragDrop::HandleMove(this, event, m_DragPressPos, m_bPressedOnItem))
        QTreeWidget::mouseMoveEvent(event);
}

void CXTreeView::OnLButtonUp(QMouseEvent *event)
{
    if (!CXDragDrop::HandleRelease(event))
        QTreeWidget::mouseReleaseEvent(event);
}

void CXTreeView::mouseMoveEvent(QMouseEvent *event)
{
    OnMouseMove(event);
}

void CXTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    OnLButtonUp(event);
}
