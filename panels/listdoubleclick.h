// What a double click on a file list row does: the parent row goes one folder up (never above the
// volume root), a folder row goes into the folder, a file row opens the file.
#pragma once

#include "core/filerecords.h"

#include <QString>

// folder ends with '/'; root is the volume root it lies on (ending with '/'), or empty for the file
// system's root "/" alone. Final slashes are dropped while the text is longer than the root, then the
// text is cut after its last '/'. So /v/a/b/ gives /v/a/, /v/a/ gives /v/, and the root gives itself;
// a text without any '/' gives an empty text.
QString ParentFolderOf(const QString &folder, const QString &root);

struct ListDoubleClick
{
    enum Kind { NOTHING, GO_TO_FOLDER, OPEN_FILE } kind = NOTHING;
    QString path; // the folder to show (ending with '/'), or the file to open
};

// row is the first selected row (-1 for none, 0 the parent row); record is that row's record, null
// for the parent row.
ListDoubleClick DoubleClickAction(const QString &folder, const QString &root, int row, const tagLSFILNFO *record);
