// CXListDelegate: draws the cells of the file list: the image and name, the size and the time right
// aligned, and over selected and drop-target rows a frame around the whole row.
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
    CXListView *m_pList;
};
