#include "panels/cpanelcommands.h"

#include "panels/ccommandpanel.h"
#include "panels/cpropertysheet.h"
#include "panels/destinationcheck.h"

#include "core/framefonts.h"
#include "core/settings.h"
#include "core/texthelpers.h"
#include "fileops/cchecksum.h"
#include "fileops/ccreatefolder.h"
#include "fileops/cpromptdest.h"
#include "fileops/crename.h"
#include "fileops/ctotalsize.h"
#include "fileops/cvolumeroots.h"
#include "fileops/newname.h"
#include "platform/fileio.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"
#include "platform/names.h"
#include "viewer/cimgdlg.h"

using platform::messageBox;

namespace {

// A box that names no icon shows the exclamation mark, as the program's notices always have.
constexpr unsigned kNotice = platform::MB_OK | platform::MB_ICONEXCLAMATION;
constexpr unsigned kConfirm = platform::MB_OKCANCEL | platform::MB_ICONEXCLAMATION;
constexpr unsigned kError = platform::MB_OK | platform::MB_ICONHAND;

// A typed name that is no single entry of the folder is refused before anything changes.
bool NameAccepted(const QString &name)
{
    // An empty text means the name is accepted; any other text is the message the user sees.
    const QString error = NewNameError(name);
    if (error.isEmpty())
        return true;
    messageBox(error, kError);
    return false;
}

} // namespace

// Only a reference is kept, so the panel must outlive this object.
CPanelCommands::CPanelCommands(CCommandPanel &panel)
    : m_Panel(panel)
{
}

QString CPanelCommands::CopyClipText(const QString &currentFolder, const FileRecordArray &selection)
{
    // The names are joined without a separator, so currentFolder must already end with '/'. For
    // "/a/" with file "x" and folder "d" the lines are "/a/", "/a/x" and "/a/d/", with no line
    // feed after the last.
    QString text = currentFolder;
    for (const tagLSFILNFO &r : selection) {
        text += u'\n' + currentFolder + r.strName;
        if (r.bIsDir)
            text += u'/';
    }
    return text;
}

QString CPanelCommands::DualPanePath(CCommandPanel &panel)
{
    // Reads the selection as it stands, so the caller collects it first. With "d" selected in
    // "/a/" the result is "/a/d", without a final '/' even for a folder; with nothing selected it
    // is "/a/".
    QString path = panel.CurrentFolder();
    if (!panel.Selection().isEmpty())
        path += panel.Selection().first().strName;
    return path;
}

void CPanelCommands::Run(int action, int index)
{
    m_Panel.CollectSelection();
    if (m_Panel.TreeHasFocus())
        m_Panel.Selection().clear();
    const FileRecordArray &selection = m_Panel.Selection();
    const QString current = m_Panel.CurrentFolder();
    m_bListMode = !selection.isEmpty();
    if (m_bListMode) {
        m_First = selection.first();
        m_strFolder = current;
        m_strTarget = current + m_First.strName;
        m_strName = m_First.strName;
    } else {
        m_First = tagLSFILNFO();
        m_strFolder = m_Panel.CurrentItemHasParent() ? m_Panel.CurrentItemParentPath() : QString();
        m_strTarget = current;
        m_strName = m_Panel.CurrentItemText();
    }
    const auto entryProgram = [index](QString &program) {
        if (index < 0 || index >= g_MenuItems.size())
            return false;
        program = g_MenuItems[index].strProgram;
        return !program.isEmpty();
    };

    // Every start is a program and its argument list: no name or path is ever read by a shell.
    switch (action) {
    case MENU_ACTION_OPEN:
        // In the folder the command acts from: the item's parent in folder mode, none for a root.
        platform::openWithDefaultApp(m_strTarget, m_strFolder);
        break;
    case MENU_ACTION_PROPERTIES:
        CPropertySheet::Show(m_strTarget, FrameWindow());
        break;
    case MENU_ACTION_EXPLORER:
        platform::openFolder(m_First.bIsDir && m_bListMode ? current + m_First.strName : current);
        break;
    case MENU_ACTION_CREATE_FOLDER:
        CreateFolder();
        break;
    case MENU_ACTION_RENAME:
        Rename();
        break;
    case MENU_ACTION_COPY:
        CopyOrMove(FILEOP_COPY);
        break;
    case MENU_ACTION_MOVE:
        CopyOrMove(FILEOP_MOVE);
        break;
    case MENU_ACTION_COPY_CLIP:
        CopyTextToClipboard(CopyClipText(current, selection));
        break;
    case MENU_ACTION_DELETE:
        Delete();
        break;
    case MENU_ACTION_OPEN_WITH: {
        QString program;
        if (entryProgram(program))
            platform::startDetached(program, {m_strTarget}, m_strFolder);
        break;
    }
    case MENU_ACTION_OPEN_DUAL_PANE: {
        QString program;
        CCommandPanel *left = m_Panel.LeftPanel();
        CCommandPanel *right = m_Panel.RightPanel();
        if (!entryProgram(program) || !left || !right)
            break;
        // The other panel's selection as it is now, not what it collected for its last command:
        // an old name joined to a newer folder would name something that is not there.
        CCommandPanel *other = left == &m_Panel ? right : left;
        other->CollectSelection();
        if (other->TreeHasFocus())
            other->Selection().clear();
        platform::startDetached(program, {DualPanePath(*left), DualPanePath(*right)}, m_strFolder);
        break;
    }
    case MENU_ACTION_ADD_NETWORK:
        platform::openNetworkLocation();
        break;
    case MENU_ACTION_CONTROL_PANEL:
        platform::openControlPanel();
        break;
    case MENU_ACTION_REFRESH:
        for (CCommandPanel *p : {m_Panel.LeftPanel(), m_Panel.RightPanel()})
            if (p)
                p->Reroot();
        break;
    case MENU_ACTION_TOTAL_SIZE: {
        CTotalSize dlg;
        dlg.Run(current, &m_Panel.Selection());
        break;
    }
    case MENU_ACTION_CHECKSUM: {
        // In folder mode the target is a folder, which the dialog refuses as a file it cannot open.
        CChecksum dlg;
        dlg.Run(m_strTarget);
        break;
    }
    case MENU_ACTION_VIEW: {
        CImgDlg dlg;
        CCommandPanel &panel = m_Panel;
        dlg.Run([&panel](int step) { return panel.NextImagePath(step); });
        break;
    }
    default:
        break;
    }
    m_strFolder.clear();
    m_strTarget.clear();
    m_strName.clear();
}

void CPanelCommands::CreateFolder()
{
    // The new folder goes into the current folder even when list rows are selected, so the working
    // members are not used here.
    const QString current = m_Panel.CurrentFolder();
    QString name;
    {
        CCreateFolder dlg;
        dlg.m_strFolder = current;
        if (dlg.DoModal() != platform::IDOK)
            return;
        name = dlg.m_strNewName;
    }
    if (!NameAccepted(name))
        return;
    const QString path = current + name;
    // Anything but zero is an error code. Returning here leaves both panels as they were, since
    // nothing was created.
    if (const int error = platform::createFolder(path)) {
        messageBox(QStringLiteral("Error creating folder: ") + ErrorText(error), kError);
        return;
    }
    m_Panel.AddSubfolderToCurrentItem(name);
    m_Panel.RefreshList();
    m_Panel.NotifyOtherPanel(WM_FOLDER_CREATED, path);
}

void CPanelCommands::Rename()
{
    if (!m_bListMode && !m_Panel.CurrentItemHasParent()) {
        messageBox(QStringLiteral("Sorry Tovi. I'm afraid I can't do that"), kError);
        return;
    }
    QString newName;
    {
        CRename dlg;
        dlg.m_strFolder = m_strFolder;
        dlg.m_strOldName = m_strName;
        if (dlg.DoModal() != platform::IDOK)
            return;
        newName = dlg.m_strNewName;
    }
    if (!NameAccepted(newName))
        return;
    // The name as it was: nothing to do, and no "exists" error for the item itself.
    if (newName == m_strName)
        return;
    const bool isFolder = !m_bListMode || m_First.bIsDir;
    const QString newPath = m_strFolder + newName;
    const QString oldPath = platform::withoutTrailingSlash(m_strTarget);
    // A volume root keeps its name, as the file operations and the item menu keep it (the system
    // refuses only a mount point): the panel that shows the volume would lose its folder.
    CVolumeRoots roots;
    roots.Load();
    const int error =
        roots.IsKeptPath(oldPath) ? platform::kErrorVolumeRoot : platform::moveFile(oldPath, newPath, false);
    if (error != 0) {
        messageBox(QStringLiteral("Error renaming file: ") + ErrorText(error), kError);
        return;
    }
    // The other panel's tree compares folder paths with their final '/'.
    if (isFolder)
        m_Panel.NotifyOtherPanel(WM_FOLDER_CREATED, newPath);
    m_Panel.NotifyOtherPanel(WM_ITEM_REMOVED, isFolder ? platform::withTrailingSlash(m_strTarget) : m_strTarget);
    if (m_bListMode) {
        m_Panel.SetNameToSelect(newName);
        m_Panel.FillList();
        if (isFolder)
            m_Panel.RenameChildOfCurrentItem(m_First.strName, newName);
    } else {
        m_Panel.RenameCurrentItem(newName);
    }
}

void CPanelCommands::CopyOrMove(int kind)
{
    const bool copy = kind == FILEOP_COPY;
    // A reference to the panel's own string: a destination already waiting there skips the prompt,
    // and the prompt's answer is stored there.
    QString &pending = m_Panel.PendingDest();
    if (pending.isEmpty()) {
        CPromptDest dlg;
        dlg.m_strSuffix = copy ? QStringLiteral("Copy") : QStringLiteral("Move");
        if (dlg.DoModal() != platform::IDOK)
            return;
        pending = dlg.m_strResult;
    }
    // The prompt can be confirmed with an empty text, which ends the command without a message.
    if (pending.isEmpty())
        return;
    const QString current = m_Panel.CurrentFolder();
    switch (CheckDestination(current, m_Panel.Selection(), pending)) {
    case DestVerdict::Same:
        return;
    case DestVerdict::Inside:
        messageBox(QStringLiteral("The Destination is a subfolder of the Source!"), kNotice);
        return;
    case DestVerdict::None:
        break;
    }
    const QString question = copy ? QStringLiteral("Copy selected folders and files to:\n%1")
                                  : QStringLiteral("Move selected folders and files to:\n%1");
    if (messageBox(question.arg(pending), kConfirm) != platform::IDOK)
        return;
    // Copies: the panel's own strings may change while the dialog's loop runs.
    const QString destination = pending;
    m_Panel.RunFileOperation(kind, current, m_Panel.Selection(), destination);
    m_Panel.RefreshList();
}

void CPanelCommands::Delete()
{
    const QString question = m_bListMode ? QStringLiteral("Delete selected items in folder:\n%1").arg(m_strFolder)
                                         : QStringLiteral("Delete folder:\n%1").arg(m_strTarget);
    if (messageBox(question, kConfirm) != platform::IDOK)
        return;
    const QString current = m_Panel.CurrentFolder();
    // Without list mode the selection is empty, and the current folder alone says what to delete.
    m_Panel.RunFileOperation(FILEOP_DELETE, current, m_Panel.Selection(), QString());
    // The row that takes the focus after the refill: the one after the deleted rows, or the one
    // before them when they were the last.
    const int first = m_Panel.FirstSelectedRow();
    const int last = m_Panel.LastSelectedRow();
    // With 6 rows and rows 2 to 3 selected, after is 4 and is taken. With rows 4 to 5 selected,
    // after is 6, past the last row 5, so before, 3, is taken. With none selected both stay 0, the
    // parent row.
    int before = 0, after = 0;
    if (first >= 0) {
        before = first - 1;
        after = last + 1;
    }
    const int row = after > m_Panel.RowCount() - 1 ? before : after;
    // Row is -1 when the selection runs from row 0 to the last row. The text is read before
    // RefreshList, while the row numbers still fit the list.
    m_Panel.SetNameToSelect(row >= 0 ? m_Panel.RowText(row) : QString());
    m_Panel.RefreshList();
}
