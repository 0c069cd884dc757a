// CXListDelegate: draws the cells of the file list: the image and name, the size and the time right
// aligned; selected and drop-target rows are painted over whole, with a frame around the row.
#pragma once

#include <QStyledItemDelegate>

class CXListView;

class CXListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CXListDelegate(CXListView *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool IsMarked(int row) const;
    // A cell as the list draws it for a row that is neither selected nor a drop target.
    void PaintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The whole of a selected or drop-target row. Any cell of the row may draw it (the view repaints
    // only the cells it must): the result is the same each time.
    void PaintMarkedRow(QPainter *painter, const QStyleOptionViewItem &option, int row) const;

    CXListView *m_pList;
};
