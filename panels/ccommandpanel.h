// CCommandPanel: what the command dispatcher needs of a panel, so that the commands can run on a
// real panel (CxxDialog) and, in tests, on a panel with no widgets at all.
#pragma once

#include "core/filerecords.h"
// The operation kinds and the notices one panel sends the other (WM_ITEM_REMOVED,
// WM_FOLDER_CREATED) are the engine's own.
#include "fileops/fileoptypes.h"

#include <QString>

class CCommandPanel
{
public:
    virtual ~CCommandPanel() = default;

    // The panel's state the commands read and write.
    virtual FileRecordArray &Selection() = 0;
    virtual QString CurrentFolder() const = 0; // ends with '/'
    virtual QString &PendingDest() = 0;

    // The list's selected rows into Selection() (nothing when the parent row is among them).
    virtual void CollectSelection() = 0;
    virtual bool TreeHasFocus() const = 0;

    // The current tree item: its text, whether it has a parent (the volume root has none) and the
    // parent's path (ending with '/').
    virtual QString CurrentItemText() const = 0;
    virtual bool CurrentItemHasParent() const = 0;
    virtual QString CurrentItemParentPath() const = 0;

    // Roots the panel again at its folder's volume and walks back down to the folder.
    virtual void Reroot() = 0;
    virtual void RefreshList() = 0;
    // Sends a notice to the other panel when it shows the same volume.
    virtual void NotifyOtherPanel(int notice, const QString &path) = 0;

    // Tree updates after a create folder or rename in this panel.
    virtual void AddSubfolderToCurrentItem(const QString &name) = 0;
    virtual void RenameChildOfCurrentItem(const QString &oldName, const QString &newName) = 0;
    virtual void RenameCurrentItem(const QString &newName) = 0;

    // The list: its rows (the parent row is row 0), the selected ones, the name to select after
    // the next refill, and a refill from its own folder that reads the disk again.
    virtual int RowCount() const = 0;
    virtual int FirstSelectedRow() const = 0; // -1 for none
    virtual int LastSelectedRow() const = 0;
    virtual QString RowText(int row) const = 0;
    virtual void SetNameToSelect(const QString &name) = 0;
    virtual void FillList() = 0;

    // Copy, move or delete (a FileOpKind) with the progress dialog, modally; returns when the work
    // has ended.
    virtual void RunFileOperation(int kind, const QString &folder, FileRecordArray &selection,
                                  const QString &destination) = 0;

    // The first and second panel, this one among them.
    virtual CCommandPanel *LeftPanel() const = 0;
    virtual CCommandPanel *RightPanel() const = 0;

    // The image viewer's walk through the list: the first selected image (step 0), the next (+1)
    // or the previous one (-1); empty when there is none.
    virtual QString NextImagePath(int step) = 0;
};
