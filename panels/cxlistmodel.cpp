/*
 * Answers the view's questions about rows by asking the list, and holds just the row count itself.
 * CXListView::FillList rebuilds its row order first and calls SetRowCount afterwards, so rows
 * announced as new can already be looked up.
 */
#include "panels/cxlistmodel.h"

#include "panels/cxlistview.h"

CXListModel::CXListModel(CXListView *list)
    : QAbstractTableModel(list)
    , m_pList(list)
{
}

// The table is flat: a valid parent is a cell, and cells have no rows below them.
int CXListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_nRows;
}

int CXListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : COL_COUNT;
}

QVariant CXListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_nRows)
        return QVariant();
    // The parent row shows only its picture; a screen reader reads it as the name the folder above
    // has in every file system, and where it leads.
    const bool parentName = index.row() == 0 && index.column() == COL_NAME;
    switch (role) {
    case Qt::AccessibleTextRole:
        if (parentName)
            return QStringLiteral("..");
        return m_pList->CellText(index.row(), index.column());
    case Qt::AccessibleDescriptionRole:
        return parentName ? m_pList->ParentRowTarget() : QVariant();
    case Qt::DisplayRole:
        return m_pList->CellText(index.row(), index.column());
    case RoleImage:
        return m_pList->RowImage(index.row());
    case Qt::TextAlignmentRole:
        return int(index.column() == COL_NAME ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant CXListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (section) {
        case COL_NAME: return QStringLiteral("File Name");
        case COL_SIZE: return QStringLiteral("Size");
        case COL_MODIFIED: return QStringLiteral("Modified");
        default: return QVariant();
        }
    }
    if (role == Qt::TextAlignmentRole)
        return int((section == COL_NAME ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags CXListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// A reset makes the view drop its selection, current row and scroll position, which a change of
// the count alone does not do.
void CXListModel::ResetRows()
{
    beginResetModel();
    m_nRows = 0;
    endResetModel();
}

// The bounds given to the view are inclusive: going from 5 to 8 inserts rows 5 to 7, and going
// from 8 to 5 removes the same three. An equal count announces neither.
void CXListModel::SetRowCount(int n)
{
    if (n > m_nRows) {
        beginInsertRows(QModelIndex(), m_nRows, n - 1);
        m_nRows = n;
        endInsertRows();
    } else if (n < m_nRows) {
        beginRemoveRows(QModelIndex(), n, m_nRows - 1);
        m_nRows = n;
        endRemoveRows();
    }
    // A row number may now stand for another record even where the count stayed the same, so the
    // cells are announced as changed. With no rows there is no valid index to give.
    if (m_nRows > 0)
        emit dataChanged(index(0, 0), index(m_nRows - 1, COL_COUNT - 1));
}
