// The image walk of a file list: the first, next or previous image among the rows as the list shows
// them, for the image viewer's stepping. Kept apart from the view so that it works on plain arrays.
#pragma once

#include "core/filerecords.h"
#include "platform/regularfile.h"

#include <QList>
#include <QString>

// The extensions the walk counts as images: the raw extensions of the settings, then the picture
// formats the viewer reads.
QString ImageWalkExtensions();

// One step of the walk. rows[i] is the record index of list row i; row 0 is the parent row and is
// never a record. imagePos is the row the walk stands on; it is moved by every step and brought back
// into the rows when a refill left it outside them.
// Step 0: the walk moves to firstSelectedRow (-1 for no selection: nothing changes) and gives its
// path when it is a file row. Any other step moves one row forward (step > 0) or back, wrapping
// from the last row to row 1 and back, passing over folders, for at most one round, and gives the
// first image it meets (a file whose extension is a whole entry of extensions, ExtensionInList)
// that isRegular says is a regular file (a pipe, device or socket under a picture's name is passed
// over: opening one could wait for good). folder ends with '/'. An empty result means there is
// nothing to show.
QString NextImageInRows(const FileRecordArray &records, const QList<int> &rows, const QString &folder,
                        int firstSelectedRow, int &imagePos, int step, const QString &extensions,
                        bool (*isRegular)(const QString &path) = platform::isRegularFile);
