// CXDragDrop: dragging files and folders from a file list, or a folder from a folder tree, onto a
// folder in either panel. The program's own drag, with the mouse capture: the source view keeps
// every move and the release, finds the tree or list under the cursor, highlights the target,
// shows the cursor and the left panel's status text, and at the release hands the target to its
// panel as the copy or move destination. Other programs neither see it nor drop into the panels.
// @see CXDragState for the feedback rules, CXDropSite for what the views provide.
#pragma once

#include "panels/cxdragstate.h"

#include <QPoint>

class CXDropSite;
class CxxDialog;
class QMouseEvent;
class QWidget;

class CXDragDrop
{
public:
    // A drag starts from source: the capture, the source's records, the left panel's status bar in
    // drag mode. Everything the previous drag left behind is forgotten.
    static void BeginDrag(CXDropSite *source);
    static bool Dragging();
    // A mouse move of the source during the drag (global position, Shift held): the feedback.
    static void MouseMove(const QPoint &globalPos, bool shift);
    // The button release in the source: the drop. The Shift state of the release decides between
    // copy and move. Returns after the command the drop ran.
    static void ButtonUp(const QPoint &globalPos, bool shift);
    // Shift went down or up during a drag (the panel's key handling says so): the feedback follows
    // at once, at the cursor's last place, with the keyboard's Shift state of this moment.
    static void ShiftChanged();

    // The mouse events of a site's viewport, for the views to hand on. A move during a drag is its
    // feedback; a move with the left button held since a press on an item (pressPos, in viewport
    // coordinates) begins a drag once it goes past the start distance, and is kept from the view
    // before that. A release during a drag is the drop. Both return true when the drag used the
    // event, which then goes no further.
    static bool HandleMove(CXDropSite *site, QMouseEvent *event, const QPoint &pressPos, bool pressedOnItem);
    static bool HandleRelease(QMouseEvent *event);

    // The drag site under a global point: the tree or list whose widget, or one of whose children
    // (the viewport, a scroll bar), lies there; null over anything else, a list's column header
    // included. viewportPos gets the point in the site's viewport.
    static CXDropSite *SiteAt(const QPoint &globalPos, QPoint *viewportPos = nullptr);

    static const CXDragState &State();

    // The source's side of a drop, the same for a list and a tree: the target becomes the panel's
    // pending destination and the panel runs its copy command, or its move command.
    static void RunPanelDrop(CxxDialog *panel, const QString &destination, bool move);

private:
    static CXDragState::Hover HoverAt(const QPoint &globalPos, bool shift, CXDropSite **site);
    static void RemoveHighlight(const CXDragState::Hover &hover);
    static void ShowCursor(int id);
    // The left panel's status bar shows every drag's target, whichever panel it comes from.
    static void LeftStatusDragMode(bool on);
    static void LeftStatusText(const QString &text);
};
