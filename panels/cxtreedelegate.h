// CXTreeDelegate: draws the folder tree's items: the icon and the text, and over the current item and
// the drop target a blue frame around both, filled with the highlight colour while the tree has the
// focus.
#pragma once

#include <QStyledItemDelegate>

class CXTreeView;

class CXTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CXTreeDelegate(CXTreeView *tree);

    // The icon takes the first 20 pixels of an item, the text starts 2 pixels after it.
    static constexpr int kIconSpace = 20;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    CXTreeView *m_pTree;
};
