// CXTreeView: the folder tree of a panel, rooted at the panel's volume root. A folder's subfolders
// are read when its item is first expanded and read again after a collapse; the current item is the
// panel's current folder.
//
// Qt's tree knows no "expanding" notice, no expanded-once state and no has-children flag, so every
// expansion and collapse goes through Expand (mouse, keys and code alike), which keeps those states
// on the items and runs OnItemExpanding before the tree changes.
#pragma once

#include "panels/cxdropsite.h"

#include <QTreeWidget>

class CxxDialog;
class CXStatusBar;

// Expand actions, with the values of the tree control's TVM_EXPAND codes.
enum TreeExpandAction : int {
    TVE_COLLAPSE = 0x1,
    TVE_EXPAND = 0x2,
    TVE_TOGGLE = 0x3,
    TVE_COLLAPSERESET = 0x8000,
};

class CXTreeView : public QTreeWidget, public CXDropSite
{
    Q_OBJECT
public:
    explicit CXTreeView(QWidget *parent = nullptr);
    ~CXTreeView() override;

    // Item data: the images and the expanded-once state.
    enum : int { RoleImage = Qt::UserRole + 1, RoleSelectedImage, RoleExpandedOnce };

    void OnInitialUpdate();
    // Rebuilds the tree for the panel's volume root: the root item alone, expanded and selected.
    bool FillRoot();
    QTreeWidgetItem *InsertFolderItem(QTreeWidgetItem *parent, const QString &text, int image, int selectedImage = -1);
    // Inserts under parent before the first child whose A-Z folded name is greater.
    QTreeWidgetItem *InsertSorted(QTreeWidgetItem *parent, const QString &name, int image, int selectedImage);
    // Reads path's subfolders (path ends with '/') and inserts them, sorted, under item.
    void FillChildren(const QString &path, QTreeWidgetItem *item);
    // The item's folder path: its text and each ancestor's, each ending with '/'.
    static QString GetItemPath(const QTreeWidgetItem *item);
    void ShowFreeSpace();

    // The one door for expanding and collapsing (TVE_EXPAND, TVE_COLLAPSE, TVE_TOGGLE, or
    // TVE_COLLAPSE | TVE_COLLAPSERESET to collapse and forget the children).
    void Expand(QTreeWidgetItem *item, int action);
    static bool IsExpandedOnce(const QTreeWidgetItem *item);
    // Whether the item shows its children now (an item without children never does).
    static bool IsExpanded(const QTreeWidgetItem *item);

    QTreeWidgetItem *CaretItem() const { return currentItem(); }
    void SelectItem(QTreeWidgetItem *item);
    // Deletes the item with its subtree. When the current item is among them, a neighbour (the next
    // sibling, else the previous one, else the parent) becomes current first and is reported, so
    // that the panel never holds a deleted item.
    void DeleteItem(QTreeWidgetItem *item);
    // The item drawn as the target of a drag (null for none).
    void SetDropHilite(QTreeWidgetItem *item);
    QTreeWidgetItem *DropHilite() const { return m_pDropHilite; }
    // Re-reads the item's subfolders (collapse with reset, then expand).
    void RefreshItem(QTreeWidgetItem *item);
    // Reads the item's folder again and adds the subfolders it lacks, sorted, leaving the others as
    // they are (expanded, current); the item then shows its children.
    void ReadChildrenAgain(QTreeWidgetItem *item);

    CxxDialog *m_pPanel = nullptr;
    CXStatusBar *m_pStatusBar = nullptr;

protected:
    void OnItemExpanding(QTreeWidgetItem *item, int action);
    void OnSelChanged(QTreeWidgetItem *item);
    void OnLButtonDown(QMouseEvent *event);
    void OnRButtonDown(QMouseEvent *event);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

private:
    static void SetExpandedOnce(QTreeWidgetItem *item, bool once);
    void ResetChildren(QTreeWidgetItem *item);

    bool m_bInitialised = false;
    QTreeWidgetItem *m_pDropHilite = nullptr;

    // The drag between the panels (cxtreeview_mouse.cpp).
public:
    int DropKind() const override;
    // The item under the point, else the current item, with its path.
    void DropHitTest(const QPoint &viewportPos, CXDragState::Hover &hover) const override;
    void SetDropHighlight(const CXDragState::Hover &hover, bool on) override;
    void RunDrop(const QString &destination, bool move) override;
    qsizetype BeginDropSource() override;
    QWidget *DragCaptureWidget() override;

protected:
    void OnMouseMove(QMouseEvent *event);
    void OnLButtonUp(QMouseEvent *event);
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Where the left button went down, and whether on an item: a drag starts only from an item.
    void NoteDragPress(const QPoint &viewportPos);
    QPoint m_DragPressPos;
    bool m_bPressedOnItem = false;
};
