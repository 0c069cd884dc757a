/*
 * Keeps the facts of one drag and derives its text and cursor from them. Begin resets everything,
 * then Changes and Store work as a pair for each new hover.
 */
#include "panels/cxdragstate.h"

void CXDragState::Begin(QObject *source, bool fromList, qsizetype recordCount)
{
    m_bDragging = true;
    m_pSource = source;
    m_bFromList = fromList;
    m_nRecords = recordCount;
    m_bFresh = true;
    m_Last = Hover();
    m_Last.window = source;
    m_strFeedback.clear();
}

void CXDragState::End()
{
    m_bDragging = false;
}

bool CXDragState::Changes(const Hover &hover) const
{
    // Begin presets the window to the source, so without m_bFresh a first hover there could
    // compare equal and show nothing.
    if (m_bFresh || hover.window != m_Last.window || hover.kind == KIND_OTHER)
        return true;
    if (hover.kind == KIND_TREE)
        return hover.item != m_Last.item || hover.shift != m_Last.shift;
    return hover.row != m_Last.row || hover.shift != m_Last.shift;
}

CXDragState::Hover CXDragState::Store(const Hover &hover)
{
    Hover previous = m_bFresh ? Hover() : m_Last;
    m_bFresh = false;
    m_Last = hover;
    m_strFeedback = TextFor(hover.folder, hover.shift);
    return previous;
}

QString CXDragState::TextFor(const QString &folder, bool shift)
{
    return (shift ? QStringLiteral("Move to: ") : QStringLiteral("Copy to: ")) + folder;
}

int CXDragState::CursorFor(int kind, bool shift) const
{
    if (kind != KIND_TREE && kind != KIND_LIST)
        return DRAG_CURSOR_FORBIDDEN;
    // Three records dragged from a list with Shift give DRAG_CURSOR_MOVE_SEVERAL; a tree drag
    // ignores the count.
    if (m_bFromList && m_nRecords > 1)
        return shift ? DRAG_CURSOR_MOVE_SEVERAL : DRAG_CURSOR_COPY_SEVERAL;
    return shift ? DRAG_CURSOR_MOVE_ONE : DRAG_CURSOR_COPY_ONE;
}
