// The file list's side of the drag between the panels, its button release and moves, and the
// image walk over its rows.
#include "panels/cxlistview.h"

#include "panels/cxdragdrop.h"
#include "panels/cxxdialog.h"
#include "panels/imagewalk.h"

#include <QMouseEvent>

int CXListView::DropKind() const
{
    return CXDragState::KIND_LIST;
}

void CXListView::DropHitTest(const QPoint &viewportPos, CXDragState::Hover &hover) const
{
    hover.row = indexAt(viewportPos).row();
    hover.folder = m_strFolder;
    // The parent row, a file row and empty space all stand for the list's own folder.
    if (hover.row > 0 && IsFolderRow(hover.row)) {
        hover.folder += RowText(hover.row) + u'/';
        hover.folderRow = true;
    }
}

void CXListView::SetDropHighlight(const CXDragState::Hover &hover, bool on)
{
    if (hover.folderRow)
        SetRowDropHilited(hover.row, on);
}

void CXListView::RunDrop(const QString &destination, bool move)
{
    CXDragDrop::RunPanelDrop(m_pPanel, destination, move);
}

qsizetype CXListView::BeginDropSource()
{
    CollectSelection();
    return m_pPanel ? m_pPanel->m_Selection.size() : 0;
}

QWidget *CXListView::DragCaptureWidget()
{
    return viewport();
}

void CXListView::NoteDragPress(const QPoint &viewportPos)
{
    m_DragPressPos = viewportPos;
    m_bPressedOnRow = indexAt(viewportPos).isValid();
}

void CXListView::OnMouseMove(QMouseEvent *event)
{
    if (!CXDragDrop::HandleMove(this, event, m_DragPressPos, m_bPressedOnRow))
        QTableView::mouseMoveEvent(event);
}

void CXListView::OnLButtonUp(QMouseEvent *event)
{
    if (!CXDragDrop::HandleRelease(event))
        QTableView::mouseReleaseEvent(event);
}

void CXListView::mouseMoveEvent(QMouseEvent *event)
{
    OnMouseMove(event);
}

void CXListView::mouseReleaseEvent(QMouseEvent *event)
{
    OnLButtonUp(event);
}

QString CXListView::NextImagePath(int step)
{
    const QList<int> selected = SelectedRows();
    return NextImageInRows(m_Records, m_Rows, m_strFolder, selected.isEmpty() ? -1 : selected.first(), m_nImagePos,
                           step, ImageWalkExtensions());
}
