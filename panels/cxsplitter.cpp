#include "panels/cxsplitter.h"

#include <QApplication>
#include <QMouseEvent>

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
    handle->installEventFilter(this);
    return handle;
}

bool CXSplitter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && qobject_cast<QSplitterHandle *>(watched))
        StartTracking();
    return QSplitter::eventFilter(watched, event);
}

void CXSplitter::StartTracking()
{
    setFocus(Qt::MouseFocusReason);
}

QWidget *CXSplitter::GetActivePane(int *pRow, int *pCol) const
{
    QWidget *focus = QApplication::focusWidget();
    for (int i = 0; i < count(); ++i) {
        QWidget *pane = widget(i);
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
