// The panel's commands: the dispatcher's entry, the file operations run behind the progress dialog
// with both panels told what changed, and the viewer's walk through the list's images.
#include "panels/cxxdialog.h"

#include "panels/cpanelcommands.h"
#include "panels/cxlistview.h"

#include "core/framefonts.h"
#include "fileops/cprogressdlg.h"

namespace {

CxxDialog::CommandHook &commandHook()
{
    static CxxDialog::CommandHook hook;
    return hook;
}

} // namespace

void CxxDialog::SetCommandHook(CommandHook hook)
{
    commandHook() = std::move(hook);
}

void CxxDialog::RunCommand(int action, int index)
{
    if (const CommandHook &hook = commandHook()) {
        hook(this, action, index);
        return;
    }
    CPanelCommands(*this).Run(action, index);
}

void CxxDialog::RunFileOperation(int kind, const QString &folder, FileRecordArray &selection,
                                 const QString &destination)
{
    CProgressDlg dlg(FrameWindow());
    // Both panels follow the folders created and the items removed on their volume, the left one
    // first, whichever panel runs the operation.
    for (CxxDialog *p : {g_LeftPanel, g_RightPanel}) {
        if (!p)
            continue;
        dlg.AddPanel(p, [p] { return p->driveRoot(); }, [p](const QString &path) { p->OnItemRemoved(path); },
                     [p](const QString &path) { p->OnFolderCreated(path); });
    }
    dlg.Run(kind, folder, &selection, destination);
}

QString CxxDialog::NextImagePath(int step)
{
    return m_pListView->NextImagePath(step);
}
