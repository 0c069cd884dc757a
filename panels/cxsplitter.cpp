/*
 * Finds the active pane by matching the application's focus widget against the splitter's
 * children, and changes it by moving the focus, so no second record has to be kept in step.
 */
#include "panels/cxsplitter.h"

#include <QApplication>

CXSplitter::CXSplitter(QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(4);
    setOpaqueResize(true);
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
