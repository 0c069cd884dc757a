#include "panels/cxsplitter.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

CXSplitter::CXSplitter(QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(4);
    // The bar is tracked while it is dragged; the panes are laid out once, at the release.
    setOpaqueResize(false);
}

QSplitterHandle *CXSplitter::createHandle()
{
    QSplitterHandle *handle = QSplitter::createHandle();
    handle->setAccessibleName(QStringLiteral("Divider between folders and files"));
    handle->installEventFilter(this);
    return handle;
}

bool CXSplitter::eventFilter(QObject *watched, QEvent *event)
{
    auto *handle = qobject_cast<QSplitterHandle *>(watched);
    if (!handle)
        return QSplitter::eventFilter(watched, event);
    const auto leftButton = [event] { return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton; };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (leftButton())
            StartTracking(handle);
        break;
    case QEvent::MouseMove:
        if (m_bCancelled && handle == m_pTracked)
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (leftButton() && handle == m_pTracked) {
            const bool cancelled = m_bCancelled;
            m_pTracked = nullptr;
            m_bCancelled = false;
            if (cancelled) {
                EndCancelledTracking(handle, event);
                EndTracking();
                return true;
            }
            // The bar lays the panes out at this release, after the focus has gone back.
            EndTracking();
        }
        break;
    default:
        break;
    }
    return QSplitter::eventFilter(watched, event);
}

void CXSplitter::StartTracking(QSplitterHandle *handle)
{
    m_pTracked = handle;
    m_bCancelled = false;
    // A press that follows one whose release never came finds the focus still here.
    if (QWidget *focus = QApplication::focusWidget(); focus != this)
        m_pFocusBefore = focus;
    setFocus(Qt::MouseFocusReason);
}

void CXSplitter::EndTracking()
{
    // Left on the splitter, the focus would take the arrow keys away from the tree and the list,
    // and their current item would be drawn without it until a click or Tab. In a window that is
    // not the active one (another one took the mouse) it goes back when the window is active again.
    QWidget *before = m_pFocusBefore;
    m_pFocusBefore = nullptr;
    if (before && before->window() == window() && before->isVisible() && before->isEnabled())
        before->setFocus(Qt::OtherFocusReason);
}

void CXSplitter::keyPressEvent(QKeyEvent *event)
{
    // A release the bar never saw (a window that took the mouse) leaves no drag to cancel.
    const bool dragging = m_pTracked && (QApplication::mouseButtons() & Qt::LeftButton);
    if (event->key() == Qt::Key_Escape && dragging && !m_bCancelled) {
        CancelTracking();
        event->accept();
        return;
    }
    QSplitter::keyPressEvent(event);
}

void CXSplitter::CancelTracking()
{
    m_bCancelled = true;
    // The tracker is deleted later; a modal loop that runs meanwhile may keep it long on the screen.
    setRubberBand(-1);
    if (auto *tracker = findChild<QRubberBand *>(QString(), Qt::FindDirectChildrenOnly))
        tracker->hide();
}

void CXSplitter::focusOutEvent(QFocusEvent *event)
{
    // The splitter has the focus from the press on the bar to the release. A window that takes it
    // meanwhile (a confirmation the keys asked for, a popup menu) takes the mouse as well, and the
    // release goes there: the drag ends now, as Escape ends it, and the bar forgets its press.
    if (m_pTracked && !m_bCancelled) {
        CancelTracking();
        const QPoint at = QCursor::pos();
        QMouseEvent release(QEvent::MouseButtonRelease, m_pTracked->mapFromGlobal(at), at, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        EndCancelledTracking(m_pTracked, &release);
        EndTracking();
    }
    QSplitter::focusOutEvent(event);
}

void CXSplitter::EndCancelledTracking(QSplitterHandle *handle, QEvent *release)
{
    // The bar moves the panes at a release only while they are laid out at the release; the
    // release itself is what makes the bar forget its press and show itself raised again.
    setOpaqueResize(true);
    static_cast<QObject *>(handle)->event(release);
    setOpaqueResize(false);
}

QWidget *CXSplitter::GetActivePane(int *pRow, int *pCol) const
{
    QWidget *focus = QApplication::focusWidget();
    for (int i = 0; i < count(); ++i) {
        QWidget *pane = widget(i);
        // The focus may sit on a widget deep inside the pane.
        if (focus && (focus == pane || pane->isAncestorOf(focus))) {
            if (pRow)
                *pRow = 0;
            if (pCol)
                *pCol = i;
            return pane;
        }
    }
    return nullptr;
}

void CXSplitter::SetActivePane(int row, int col, QWidget *pWnd)
{
    if (!pWnd && row == 0 && col >= 0 && col < count())
        pWnd = widget(col);
    if (pWnd)
        pWnd->setFocus(Qt::OtherFocusReason);
}
