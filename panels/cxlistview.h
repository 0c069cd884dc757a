// CXListView: the file list of a panel. It shows one folder as rows of name, size and time: first
// the parent row, then the folders, then the other entries, each group in the sort order and
// reduced by the filter. It keeps the records and the display order itself (the model asks it for
// every cell), keeps the selection across refills by name, draws selected and drop-target rows
// itself, watches its folder for changes and reports totals to the panel's status bar.
#pragma once

#include "panels/cxdropsite.h"

#include "core/filerecords.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QTableView>
#include <QTimer>

#include <memory>

namespace platform { class FolderWatcher; }

class CxxDialog;
class CXListModel;
class CXStatusBar;

class CXListView : public QTableView, public CXDropSite
{
    Q_OBJECT
public:
    explicit CXListView(QWidget *parent = nullptr);
    ~CXListView() override;

    // The refresh timer of the folder watcher: one tick every 500 ms.
    static constexpr int TIMER_FOLDER_WATCH = 1;
    static constexpr int kFolderWatchMs = 500;

    void OnInitialUpdate();
    void InitColumns();
    // Shows path (a folder path ending with '/'): read from disk when reread is set or the folder
    // changes, then sorted, filtered and shown with the selection kept by name.
    void FillList(const QString &path, bool reread);
    // The records of the selected rows into the panel's selection (nothing when the parent row is
    // among them).
    void CollectSelection();
    void ShowSelectionStatus();
    // Every row but the parent row selected.
    void SelectAll();

    // What the model shows of a row: the texts of its three cells and its image.
    QString CellText(int row, int column) const;
    int RowImage(int row) const;

    int RowCount() const { return int(m_Rows.size()); }
    // The selected rows in ascending order.
    QList<int> SelectedRows() const;
    QString RowText(int row) const { return CellText(row, 0); }
    // The record a row stands for; null for the parent row and rows out of range.
    const tagLSFILNFO *RowRecord(int row) const;
    bool IsFolderRow(int row) const;
    // The folder a double click on the parent row goes to.
    QString ParentRowTarget() const;

    // A row drawn as the target of a drag, apart from its selection.
    void SetRowDropHilited(int row, bool on);
    bool IsRowDropHilited(int row) const { return m_DropHilited.contains(row); }

    const QString &Folder() const { return m_strFolder; }
    int SortMode() const { return m_nSortMode; }
    const QString &Filter() const { return m_strFilter; }
    int AverageCharWidth() const { return m_nAvgCharWidth; }
    platform::FolderWatcher *Watcher() const { return m_pWatcher.get(); }

    Q_INVOKABLE void OnRefillList();
    void OnColumnClick(int column);
    void OnTimer();

    CxxDialog *m_pPanel = nullptr;
    CXStatusBar *m_pStatusBar = nullptr;
    // A name the following fills select in place of the previous selection; empty for none.
    QString m_strNameToSelect;

    // The list answers no find requests: typing letters never jumps to a row.
    void keyboardSearch(const QString &search) override;

protected:
    // The keys of the view itself (cxlistview_keys.cpp).
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void OnSize();
    void OnLButtonDown(QMouseEvent *event);
    void OnRButtonDown(QMouseEvent *event);
    void OnLButtonDblClk(QMouseEvent *event);

    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void ReadFolder();
    int PageRows() const;

    CXListModel *m_pModel = nullptr;
    // Only touched on the user-interface thread, under g_ListLock while a fill rebuilds them.
    QString m_strFolder;
    FileRecordArray m_Records;
    // Element i is the record index of row i; element 0 stands for the parent row.
    QList<int> m_Rows;
    QString m_strFilter;
    int m_nSortMode = SORT_NAME;
    int m_nDescending = 0;
    int m_nAvgCharWidth = 8;
    QSet<int> m_DropHilited;
    bool m_bInitialised = false;
    std::unique_ptr<platform::FolderWatcher> m_pWatcher;
    // The list's folder was gone when its watch was renewed, so nothing watches it: the timer looks
    // for it to come back.
    bool m_bRewatchPending = false;
    QTimer m_Timer;

    // The drag between the panels and the image walk (cxlistview_mouse.cpp).
public:
    int DropKind() const override;
    // The row under the point; a folder row (not the parent row) is its own target, every other
    // place the list's folder.
    void DropHitTest(const QPoint &viewportPos, CXDragState::Hover &hover) const override;
    void SetDropHighlight(const CXDragState::Hover &hover, bool on) override;
    void RunDrop(const QString &destination, bool move) override;
    qsizetype BeginDropSource() override;
    QWidget *DragCaptureWidget() override;

    // The first (step 0), next (step > 0) or previous image among the rows as the list shows them;
    // empty when there is none.
    QString NextImagePath(int step);

protected:
    void OnMouseMove(QMouseEvent *event);
    void OnLButtonUp(QMouseEvent *event);
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Where the left button went down, and whether on a row: a drag starts only from a row.
    void NoteDragPress(const QPoint &viewportPos);
    QPoint m_DragPressPos;
    bool m_bPressedOnRow = false;
    // The row the image walk stands on; set by every walk and by nothing else.
    int m_nImagePos = 0;
};
