/*
 * Paints one cell at a time in layers: the panel background, then the cell's share of the row
 * frame if the row is selected or a drop target, then icon and text. Text and image index come
 * through the model, while selection, focus and drop highlight are asked of the list itself.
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

void CXListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    const int column = index.column();
    const bool selected = m_pList->selectionModel() && m_pList->selectionModel()->isRowSelected(row, QModelIndex());
    const bool marked = selected || m_pList->IsRowDropHilited(row);
    const bool focused = selected && m_pList->hasFocus();
    QColor back = PanelBackColor();
    QColor text = PanelForeColor();
    QColor frame = PanelFrameColor();
    // With focus, frame and fill share the highlight colour and the row becomes a solid bar; a
    // marked row without focus shows just the outline.
    if (focused) {
        back = frame = option.palette.color(QPalette::Active, QPalette::Highlight);
        text = Qt::white;
    }
    QRect r = option.rect;
    painter->save();
    painter->setFont(option.font);
    painter->fillRect(r, PanelBackColor());
    if (marked) {
        // One frame around the whole row: each cell draws its share of it.
        QRect outer = r;
        if (column == CXListModel::COL_NAME)
            outer.setLeft(outer.left() + 3);
        painter->fillRect(outer, frame);
        const int lastColumn = CXListModel::COL_COUNT - 1;
        // The fill leaves one pixel free at top and bottom, but at the sides just at the two ends
        // of the row, so no frame line appears between columns.
        painter->fillRect(outer.adjusted(column == CXListModel::COL_NAME ? 1 : 0, 1, column == lastColumn ? -1 : 0, -1),
                          back);
    }
    painter->setPen(text);
    const QString cell = index.data(Qt::DisplayRole).toString();
    if (column == CXListModel::COL_NAME) {
        const QPixmap &pix = CXImageList::Get(index.data(CXListModel::RoleImage).toInt());
        painter->drawPixmap(r.left() + 4, r.top() + (r.height() - CXImageList::kSize) / 2, pix);
        // Text starts 24 pixels in, clear of the 16 pixel icon drawn from 4.
        const QRect t = r.adjusted(4 + 18 + 2, 0, -2, 0);
        painter->drawText(t, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(cell, Qt::ElideRight, t.width()));
    } else {
        painter->drawText(r.adjusted(2, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, cell);
    }
    painter->restore();
}
