/*
 * Measures and draws one tree row. sizeHint and paint rest on the same sums, so a margin changed
 * in one has to change in the other. paint asks the tree itself which item is current and which is
 * the drop target, because the tree runs without a selection to go by.
 */
#include "panels/cxtreedelegate.h"

#include "panels/cximagelist.h"
#include "panels/cxtreeview.h"
#include "panels/panelcolors.h"

#include <QPainter>

CXTreeDelegate::CXTreeDelegate(CXTreeView *tree)
    : QStyledItemDelegate(tree)
    , m_pTree(tree)
{
}

QSize CXTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics fm(option.font);
    // A text 50 pixels wide gives 20 + 2 + 50 + 4 = 76, exactly the width of the frame that paint
    // draws around it.
    const int w = kIconSpace + 2 + fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4;
    return QSize(w, std::max(CXImageList::kSize + 1, fm.height() + 2));
}

void CXTreeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QTreeWidgetItem *item = m_pTree->itemFromIndex(index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool caret = item && item == m_pTree->CaretItem();
    const bool marked = caret || (item && item == m_pTree->DropHilite());
    // Only the current item takes the focus fill; a drop target elsewhere keeps the panel's
    // background inside its frame.
    const bool focused = caret && m_pTree->hasFocus();
    const int image = index.data(caret ? CXTreeView::RoleSelectedImage : CXTreeView::RoleImage).toInt();

    const QFontMetrics fm(option.font);
    const int left = option.rect.left() + kIconSpace;
    // Here right is one past the last pixel, cut at the item's edge, while r.right() below is the
    // last pixel itself.
    const int right = std::min(option.rect.right() + 1, left + 2 + fm.horizontalAdvance(text) + 4);
    const QRect r(left, option.rect.top(), right - left, option.rect.height());
    const QPixmap &pix = CXImageList::Get(image, painter->device()->devicePixelRatioF());

    painter->save();
    painter->setFont(option.font);
    QColor textColour = PanelForeColor();
    int iconTop = r.top() + (r.height() - CXImageList::kSize) / 2;
    if (marked) {
        // A one-pixel blue frame around the icon and the text.
        painter->fillRect(QRect(QPoint(r.left() - 20, r.top()), QPoint(r.right(), r.bottom())), PanelFrameColor());
        const QColor fill = focused ? option.palette.color(QPalette::Active, QPalette::Highlight) : PanelBackColor();
        painter->fillRect(QRect(QPoint(r.left() - 19, r.top() + 1), QPoint(r.right() - 1, r.bottom() - 1)), fill);
        // The system's highlight, with the text colour that goes with it where that reads on it.
        if (focused)
            textColour = ReadableTextColor(fill, option.palette.color(QPalette::Active, QPalette::HighlightedText));
        // Painted over, the icon sits at the top of the item.
        iconTop = r.top();
    }
    painter->drawPixmap(r.left() - 19, iconTop, pix);
    painter->setPen(textColour);
    painter->drawText(QRect(QPoint(r.left() + 2, r.top() + 1), QPoint(r.right() - 1, r.bottom() - 1)),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}
