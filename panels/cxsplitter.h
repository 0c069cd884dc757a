// CXSplitter: the splitter between the folder tree (left) and the file list (right) of a panel. The
// pane with the keyboard focus is the active pane; there is no frame window to ask. Dragging the bar
// between the panes draws a tracker, and the panes take the new sizes at the release; Escape during
// the drag, or another window that takes the mouse, puts the tracker away and leaves the panes as
// they were. The splitter has the keyboard focus only while it tracks: at the end of the drag it
// goes back where it was before the press.
#pragma once

#include <QPointer>
#include <QSplitter>

class CXSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit CXSplitter(QWidget *parent = nullptr);

    // The pane that has the keyboard focus (its row and column through the pointers), or null when
    // the focus is outside the splitter's panes.
    QWidget *GetActivePane(int *pRow = nullptr, int *pCol = nullptr) const;
    // Gives the focus to pWnd, or to the pane at (row, col) when pWnd is null.
    void SetActivePane(int row, int col, QWidget *pWnd = nullptr);

protected:
    QSplitterHandle *createHandle() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // A press on the bar starts tracking: the bar keeps the mouse until the release (the toolkit's
    // implicit grab) and the splitter takes the keyboard focus.
    void StartTracking(QSplitterHandle *handle);
    // Escape: the tracker goes; the rest of the drag moves nothing.
    void CancelTracking();
    // The release that ends a cancelled drag, the bar's own or one made for it when it will get
    // none: the bar forgets its press and lays nothing out.
    void EndCancelledTracking(QSplitterHandle *handle, QEvent *release);
    // The end of a drag, however it ended: the focus goes back to where it was before the press.
    void EndTracking();

    // The bar being dragged, from the press to the release, and whether Escape ended the drag.
    QPointer<QSplitterHandle> m_pTracked;
    bool m_bCancelled = false;
    // What had the keyboard focus before the press (a pane, the filter box), for the end of the drag.
    QPointer<QWidget> m_pFocusBefore;
};
