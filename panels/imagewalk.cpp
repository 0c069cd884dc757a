/*
 * Searches the list's rows for an image the viewer can show. The position belongs to the caller
 * and is passed in by reference, so each step goes on from where the last one stopped. The file
 * itself is checked last, only for names whose extension already matches.
 */
#include "panels/imagewalk.h"

#include "core/extensionlist.h"
#include "core/settings.h"

QString ImageWalkExtensions()
{
    return g_SettingsRawFiles + QStringLiteral(".jpg.jpeg.bmp.gif.png.tif.tiff");
}

QString NextImageInRows(const FileRecordArray &records, const QList<int> &rows, const QString &folder,
                        int firstSelectedRow, int &imagePos, int step, const QString &extensions,
                        bool (*isRegular)(const QString &path))
{
    const auto recordOf = [&](int row) -> const tagLSFILNFO * {
        if (row <= 0 || row >= rows.size())
            return nullptr;
        const int index = rows[row];
        return index >= 0 && index < records.size() ? &records[index] : nullptr;
    };

    if (step == 0) {
        if (firstSelectedRow < 0)
            return QString();
        // The position moves even if this row is a folder or the parent row; later steps start
        // from there.
        imagePos = firstSelectedRow;
        const tagLSFILNFO *record = recordOf(imagePos);
        return record && !record->bIsDir ? folder + record->strName : QString();
    }

    const int n = int(rows.size());
    if (n <= 1)
        return QString();
    const int direction = step > 0 ? 1 : -1;
    // With n - 1 record rows, n moves also revisit the start: for n = 4 from row 2 they are 3, 1,
    // 2, 3, so a sole image finds itself again.
    for (int moves = 0; moves < n; ++moves) {
        imagePos += direction;
        // The parent row is never visited: the walk wraps from the last row to row 1 and back.
        if (imagePos >= n)
            imagePos = 1;
        else if (imagePos < 1)
            imagePos = n - 1;
        const tagLSFILNFO *record = recordOf(imagePos);
        if (!record || record->bIsDir)
            continue;
        if (ExtensionInList(record->strName, extensions) && isRegular(folder + record->strName))
            return folder + record->strName;
    }
    return QString();
}
