#include "panels/cxdragdrop.h"

#include "panels/cxdropsite.h"
#include "panels/cxstatusbar.h"
#include "panels/cxxdialog.h"
#include "panels/dragcursors.h"

#include "core/settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

namespace {

// There is one mouse, so there is one drag at a time, program-wide.
CXDragState g_DragState;
// The cursor's last place in the drag, where a change of Shift alone shows its feedback.
QPoint g_LastDragPos;
bool g_OverrideCursorSet = false;

} // namespace

const CXDragState &CXDragDrop::State()
{
    return g_DragState;
}

bool CXDragDrop::Dragging()
{
    return g_DragState.Dragging();
}

CXDropSite *CXDragDrop::SiteAt(const QPoint &globalPos, QPoint *viewportPos)
{
    for (QWidget *w = QApplication::widgetAt(globalPos); w; w = w->parentWidget()) {
        // A list's column header is an item view of its own inside the list: not a target.
        if (qobject_cast<QHeaderView *>(w))
            return nullptr;
        if (CXDropSite *site = dynamic_cast<CXDropSite *>(w)) {
            if (viewportPos)
                *viewportPos = site->DragCaptureWidget()->mapFromGlobal(globalPos);
            return site;
        }
        if (w->isWindow())
            break;
    }
    return nullptr;
}

CXDragState::Hover CXDragDrop::HoverAt(const QPoint &globalPos, bool shift, CXDropSite **siteOut)
{
    CXDragState::Hover hover;
    hover.shift = shift;
    QPoint local;
    CXDropSite *site = SiteAt(globalPos, &local);
    if (siteOut)
        *siteOut = site;
    if (site) {
        hover.window = dynamic_cast<QObject *>(site);
        hover.kind = site->DropKind();
        site->DropHitTest(local, hover);
    } else {
        hover.window = QApplication::widgetAt(globalPos);
    }
    return hover;
}

void CXDragDrop::RemoveHighlight(const CXDragState::Hover &hover)
{
    if (hover.kind == CXDragState::KIND_OTHER)
        return;
    if (CXDropSite *site = dynamic_cast<CXDropSite *>(hover.window.data()))
        site->SetDropHighlight(hover, false);
}

void CXDragDrop::ShowCursor(int id)
{
    const QCursor cursor = DragCursor(id);
    if (g_OverrideCursorSet) {
        QApplication::changeOverrideCursor(cursor);
    } else {
        QApplication::setOverrideCursor(cursor);
        g_OverrideCursorSet = true;
    }
}

void CXDragDrop::BeginDrag(CXDropSite *source)
{
    const qsizetype records = source->BeginDropSource();
    QWidget *capture = source->DragCaptureWidget();
    g_DragState.Begin(dynamic_cast<QObject *>(source), source->DropKind() == CXDragState::KIND_LIST, records);
    g_LastDragPos = QCursor::pos();
    capture->grabMouse();
    LeftStatusDragMode(true);
}

void CXDragDrop::MouseMove(const QPoint &globalPos, bool shift)
{
    if (!g_DragState.Dragging())
        return;
    g_LastDragPos = globalPos;
    CXDropSite *site = nullptr;
    const CXDragState::Hover hover = HoverAt(globalPos, shift, &site);
    if (g_DragState.Changes(hover)) {
        RemoveHighlight(g_DragState.Store(hover));
        if (site)
            site->SetDropHighlight(hover, true);
        LeftStatusText(g_DragState.FeedbackText());
    }
    ShowCursor(g_DragState.CursorFor(hover.kind, shift));
}

void CXDragDrop::ShiftChanged()
{
    // A key event carries no cursor position, and setting the cursor to where it is makes no move
    // event, so the feedback is run here directly.
    MouseMove(g_LastDragPos, QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
}

void CXDragDrop::LeftStatusDragMode(bool on)
{
    if (g_LeftPanel && g_LeftPanel->m_pStatusBar)
        g_LeftPanel->m_pStatusBar->SetDragMode(on);
}

void CXDragDrop::LeftStatusText(const QString &text)
{
    if (g_LeftPanel && g_LeftPanel->m_pStatusBar)
        g_LeftPanel->m_pStatusBar->SetInfoText(text);
}

void CXDragDrop::RunPanelDrop(CxxDialog *panel, const QString &destination, bool move)
{
    if (!panel)
        return;
    panel->m_strPendingDest = destination;
    // The entry index says which custom-menu entry gave a command; copy and move use none.
    panel->RunCommand(move ? MENU_ACTION_MOVE : MENU_ACTION_COPY, 0);
}

void CXDragDrop::ButtonUp(const QPoint &globalPos, bool shift)
{
    if (!g_DragState.Dragging())
        return;
    QObject *sourceObject = g_DragState.Source();
    g_DragState.End();
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (g_OverrideCursorSet) {
        QApplication::restoreOverrideCursor();
        g_OverrideCursorSet = false;
    }
    const CXDragState::Hover hover = HoverAt(globalPos, shift, nullptr);
    RemoveHighlight(g_DragState.Last());
    // The source may have gone while the drag ran (a panel closed): then there is nobody to drop for.
    if (CXDropSite *source = dynamic_cast<CXDropSite *>(sourceObject))
        source->RunDrop(hover.folder, shift);
    LeftStatusDragMode(false);
}

bool CXDragDrop::HandleMove(CXDropSite *site, QMouseEvent *event, const QPoint &pressPos, bool pressedOnItem)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (g_DragState.Dragging()) {
        MouseMove(event->globalPosition().toPoint(), shift);
        return true;
    }
    if (!(event->buttons() & Qt::LeftButton) || !pressedOnItem)
        return false;
    // Short of the start distance the press still waits for a drag: the view's own drag-selection
    // would narrow a selection of several rows to the one under the cursor before the drag began.
    if ((event->position().toPoint() - pressPos).manhattanLength() < QApplication::startDragDistance())
        return true;
    BeginDrag(site);
    MouseMove(event->globalPosition().toPoint(), shift);
    return true;
}

bool CXDragDrop::HandleRelease(QMouseEvent *event)
{
    if (!g_DragState.Dragging())
        return false;
    // Other buttons going up during the drag are swallowed: only the left one drops.
    if (event->button() == Qt::LeftButton)
        ButtonUp(event->globalPosition().toPoint(), event->modifiers() & Qt::ShiftModifier);
    return true;
}
