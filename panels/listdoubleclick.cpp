/*
 * Turns a double click into a target path by text alone, without looking at the disk.
 */
#include "panels/listdoubleclick.h"

QString ParentFolderOf(const QString &folder, const QString &root)
{
    QString path = folder;
    // Without a known root the file system's own root "/" is the floor.
    const qsizetype keep = root.isEmpty() ? 1 : root.size();
    // Stopping at the root's length keeps its final slash: /v/ cut to /v would give / as the
    // parent.
    while (path.size() > keep && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

ListDoubleClick DoubleClickAction(const QString &folder, const QString &root, int row, const tagLSFILNFO *record)
{
    if (row < 0)
        return {};
    // A row without a record is treated like the parent row.
    if (row == 0 || !record)
        return {ListDoubleClick::GO_TO_FOLDER, ParentFolderOf(folder, root)};
    if (record->bIsDir)
        return {ListDoubleClick::GO_TO_FOLDER, folder + record->strName + u'/'};
    return {ListDoubleClick::OPEN_FILE, folder + record->strName};
}
