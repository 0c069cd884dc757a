// CXListModel: the file list's rows as the view asks for them. It keeps nothing of its own: every
// text and image is made on request from the list's records and display order, so a folder of any
// size costs one record per entry and one int per row.
#pragma once

#include <QAbstractTableModel>

class CXListView;

class CXListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CXListModel(CXListView *list);

    enum : int { COL_NAME = 0, COL_SIZE = 1, COL_MODIFIED = 2, COL_COUNT = 3 };
    // The image index of a row (Qt::UserRole).
    static constexpr int RoleImage = Qt::UserRole;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The item count of the control: to 0 with reset (the view returns to its top), or to n keeping
    // the scroll position, every shown row asked for again.
    void ResetRows();
    void SetRowCount(int n);

private:
    CXListView *m_pList;
    int m_nRows = 0;
};
