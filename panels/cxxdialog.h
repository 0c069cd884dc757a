// CxxDialog: one file panel, with its drive bar, path bar, folder tree, file list, filter box and
// status line. The main window makes two of them, g_LeftPanel and g_RightPanel. The panel holds the
// volume root its tree shows, the folder its list shows, the records a command acts on and the
// pending destination of the next copy or move; it keeps its tree in step with folders created and
// removed elsewhere and passes such news on to the other panel.
#pragma once

#include "panels/ccommandpanel.h"

#include "core/filerecords.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

class CXDriveBar;
class CXListView;
class CXNavBar;
class CXSplitter;
class CXStatusBar;
class CXTreeView;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;

// Control ids of the panel's template, also the object names of those controls.
enum PanelControlId : int {
    ID_DRIVE_BAR = 1000,
    ID_NAV_BAR = 1001,
    ID_DRIVE_BAR_AREA = 1002,
    ID_NAV_BAR_AREA = 1003,
    ID_FILTER_EDIT = 1005,
    ID_FILTER_LABEL = 1009,
};

class CxxDialog : public QWidget, public CCommandPanel
{
    Q_OBJECT
public:
    explicit CxxDialog(QWidget *parent = nullptr);
    ~CxxDialog() override;

    bool OnInitDialog();
    void OnSize(int cx, int cy);
    // Rebuilds the drive bar from the current volume list.
    bool CreateDriveBar();
    void CreateNavBar();

    // Roots the folder tree at a volume root (ending with '/') and shows its free space.
    bool SetRoot(QString root);
    // Walks the tree down to a folder path (ending with '/'), rooting it anew when the path lies on
    // another volume. A level that lacks the next folder is read again first. A folder that is not
    // there is reported when the user asked to enter it (reportMissing); a refresh or a path-bar
    // click that finds it gone stops where the walk got to without a word.
    bool GoToPath(QString path, bool reportMissing = false);
    // The tree's new current item: the path bar follows and the list refills.
    void FolderSelected(QTreeWidgetItem *item, QString path);
    // The tree's current item is going or gone, and no other took its place yet.
    void CurrentItemGone();

    void OnDriveSelected(const QString &root);
    void OnPathSelected(const QString &path);
    // A folder was created or an item removed, by the file operations or the other panel.
    Q_INVOKABLE void OnFolderCreated(QString path);
    Q_INVOKABLE void OnItemRemoved(QString path);
    QTreeWidgetItem *FindTreeItem(QTreeWidgetItem *first, const QString &path) const;
    void RemoveTreeItem(QTreeWidgetItem *first, QTreeWidgetItem *stop, const QString &path);

    // The custom menu or the item menu at point (screen coordinates).
    bool ShowContextMenu(QPoint point);
    void OnContextMenuCommand(int id);
    // Runs one panel command: a MenuAction code and the custom-menu entry index that gave it.
    void RunCommand(int action, int index);
    void FocusTree();

    const QString &driveRoot() const { return m_strDriveRoot; }

    // What the commands need of a panel.
    FileRecordArray &Selection() override { return m_Selection; }
    QString CurrentFolder() const override { return m_strCurrentFolder; }
    QString &PendingDest() override { return m_strPendingDest; }
    void CollectSelection() override;
    bool TreeHasFocus() const override;
    QString CurrentItemText() const override;
    bool CurrentItemHasParent() const override;
    QString CurrentItemParentPath() const override;
    void Reroot() override;
    void RefreshList() override;
    void NotifyOtherPanel(int notice, const QString &path) override;
    void AddSubfolderToCurrentItem(const QString &name) override;
    void RenameChildOfCurrentItem(const QString &oldName, const QString &newName) override;
    void RenameCurrentItem(const QString &newName) override;
    int RowCount() const override;
    int FirstSelectedRow() const override;
    int LastSelectedRow() const override;
    QString RowText(int row) const override;
    void SetNameToSelect(const QString &name) override;
    void FillList() override;
    void RunFileOperation(int kind, const QString &folder, FileRecordArray &selection,
                          const QString &destination) override;
    CCommandPanel *LeftPanel() const override;
    CCommandPanel *RightPanel() const override;

    CXDriveBar *m_pDriveBar = nullptr;
    CXNavBar *m_pNavBar = nullptr;
    CXSplitter *m_pSplitter = nullptr;
    CXTreeView *m_pTreeView = nullptr;
    CXListView *m_pListView = nullptr;
    CXStatusBar *m_pStatusBar = nullptr;
    QWidget *m_pTreeWnd = nullptr;
    QWidget *m_pListWnd = nullptr;
    QLineEdit *m_pFilterEdit = nullptr;
    QLabel *m_pFilterLabel = nullptr;

    QString m_strDriveRoot;
    QTreeWidgetItem *m_hCurrentItem = nullptr;
    QString m_strCurrentFolder;
    FileRecordArray m_Selection;
    QString m_strPendingDest;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The child of owner whose path (prefix + its text + '/') begins path, with that path.
    QTreeWidgetItem *MatchingChild(QTreeWidgetItem *owner, const QString &prefix, const QString &path,
                                   QString &candidate) const;
    // Posts one refill of the list; several selections before it runs give one refill, of the
    // folder current when it runs.
    void PostRefill();

    bool m_bRefillPosted = false;

public:
    // The viewer's walk through the images of the list, which keeps the row it stands on.
    QString NextImagePath(int step) override;

    // Tests see the commands the keys and menus give here instead of running them; an empty
    // function runs them again.
    using CommandHook = std::function<void(CxxDialog *panel, int action, int index)>;
    static void SetCommandHook(CommandHook hook);
};

// The first (left or upper) and second (right or lower) panel; null before the main window makes
// them and after it is gone.
extern CxxDialog *g_LeftPanel;
extern CxxDialog *g_RightPanel;
