/*
 * Paints the file list cell by cell. An unmarked row goes to PaintCell, which draws just the cell
 * asked for; a marked one, selected or under a drag, goes to PaintMarkedRow, which draws the full
 * row from the view's geometry. Because a marked row's frame overlaps the row above it, paint also
 * looks at the row below the one it draws. Texts and images come from the model, while selection,
 * focus and drop marks come from the list view.
 */
#include "panels/cxlistdelegate.h"

#include "panels/cximagelist.h"
#include "panels/cxlistmodel.h"
#include "panels/cxlistview.h"
#include "panels/panelcolors.h"

#include <QItemSelectionModel>
#include <QPainter>

CXListDelegate::CXListDelegate(CXListView *list)
    : QStyledItemDelegate(list)
    , m_pList(list)
{
}

// paint also asks this about row + 1, which may lie past the end. Such a row is not selected, and
// PaintMarkedRow checks the range again before it draws.
bool CXListDelegate::IsMarked(int row) const
{
    const QItemSelectionModel *sel = m_pList->selectionModel();
    return (sel && sel->isRowSelected(row, QModelIndex())) || m_pList->IsRowDropHilited(row);
}

void CXListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    painter->save();
    painter->setFont(option.font);
    if (!IsMarked(row))
        PaintCell(painter, option, index);
    else
        PaintMarkedRow(painter, option, row);
    // A marked row's frame reaches one pixel up into the row above, over what that row drew.
    if (IsMarked(row + 1))
        PaintMarkedRow(painter, option, row + 1);
    painter->restore();
}

void CXListDelegate::PaintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    painter->fillRect(r, PanelBackColor());
    painter->setPen(PanelForeColor());
    const QString cell = index.data(Qt::DisplayRole).toString();
    if (index.column() == CXListModel::COL_NAME) {
        const int image = index.data(CXListModel::RoleImage).toInt();
        // The image is centred in the row's height: in a row 20 pixels high it starts (20 - 16) /
        // 2 = 2 pixels below the top.
        painter->drawPixmap(r.left() + 4, r.top() + (r.height() - CXImageList::kSize) / 2,
                            CXImageList::Get(image, painter->device()->devicePixelRatioF()));
        // The text starts 24 pixels in. The image covers 4 to 19, so 4 pixels stay free between
        // them.
        const QRect t = r.adjusted(4 + 18 + 2, 0, -2, 0);
        painter->drawText(t, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(cell, Qt::ElideRight, t.width()));
    } else {
        painter->drawText(r.adjusted(2, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, cell);
    }
}

void CXListDelegate::PaintMarkedRow(QPainter *painter, const QStyleOptionViewItem &option, int row) const
{
    const QAbstractItemModel *model = m_pList->model();
    if (!model || row < 0 || row >= model->rowCount())
        return;
    const QModelIndex name = model->index(row, CXListModel::COL_NAME);
    const QModelIndex last = model->index(row, CXListModel::COL_COUNT - 1);
    // The row's bounds, right and bottom just outside it as the drawing below counts them.
    const QRect first = m_pList->visualRect(name);
    const int left = first.left();
    const int top = first.top();
    const int right = m_pList->visualRect(last).right() + 1;
    const int bottom = first.bottom() + 1;

    // Focus changes only the colours. A selected row in a list without focus looks like a drop
    // target: the panel's own colours inside a frame.
    const bool selected = m_pList->selectionModel() && m_pList->selectionModel()->isRowSelected(row, QModelIndex());
    QColor back = PanelBackColor();
    QColor text = PanelForeColor();
    QColor frame = PanelFrameColor();
    if (selected && m_pList->hasFocus()) {
        // The system's highlight, with the text colour that goes with it where that reads on it.
        back = frame = option.palette.color(QPalette::Active, QPalette::Highlight);
        text = ReadableTextColor(back, option.palette.color(QPalette::Active, QPalette::HighlightedText));
    }
    // The frame from 3 pixels in and 1 pixel above the row, the background 1 pixel inside it.
    QRect r(QPoint(left + 3, top - 1), QPoint(right - 1, bottom - 1));
    // QRect's corners are inclusive. With left 0, right 400, top 40 and bottom 58 the frame covers
    // x 3 to 399 and y 39 to 57, and the background then covers x 4 to 398 and y 40 to 56.
    painter->fillRect(r, frame);
    r.adjust(1, 1, -1, -1);
    painter->fillRect(r, back);
    painter->drawPixmap(r.left(), r.top(),
                        CXImageList::Get(name.data(CXListModel::RoleImage).toInt(), painter->device()->devicePixelRatioF()));
    r.setLeft(r.left() + 18);
    r.setTop(r.top() + 1);
    painter->setPen(text);
    // The name may run on across the row; it is cut at the frame, not shortened.
    painter->save();
    // Intersecting keeps the clip the view has already set; replacing it would let the text reach
    // outside the area being repainted. The restore lifts this clip before the next cell.
    painter->setClipRect(r, Qt::IntersectClip);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name.data(Qt::DisplayRole).toString());
    painter->restore();
    for (int column = CXListModel::COL_NAME + 1; column < CXListModel::COL_COUNT; ++column) {
        const QModelIndex cell = model->index(row, column);
        // The same 6 pixels at the right as in PaintCell, so sizes and times do not shift sideways
        // when a row becomes marked.
        const QRect label = m_pList->visualRect(cell).adjusted(0, 0, -6, 0);
        painter->save();
        painter->setClipRect(label, Qt::IntersectClip);
        painter->drawText(label, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, cell.data(Qt::DisplayRole).toString());
        painter->restore();
    }
}
