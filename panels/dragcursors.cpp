#include "panels/dragcursors.h"

#include "panels/cxdragstate.h"

#include <QPixmap>

QCursor DragCursor(int id)
{
    // A single sheet has its arrow further left than a stack of sheets.
    const bool several = id == DRAG_CURSOR_MOVE_SEVERAL || id == DRAG_CURSOR_COPY_SEVERAL;
    if (id < DRAG_CURSOR_MOVE_ONE || id > DRAG_CURSOR_COPY_SEVERAL)
        return QCursor(Qt::ForbiddenCursor);
    const QPixmap picture(QStringLiteral(":/cursors/drag%1.xpm").arg(id));
    return QCursor(picture, several ? 9 : 5, 9);
}
