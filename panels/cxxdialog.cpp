#include "panels/cxxdialog.h"

#include "panels/cpanelkeyfilter.h"
#include "panels/cshellcontextmenu.h"
#include "panels/custommenu.h"
#include "panels/cxdragdrop.h"
#include "panels/cxdrivebar.h"
#include "panels/cximagelist.h"
#include "panels/cxlistview.h"
#include "panels/cxnavbar.h"
#include "panels/cxsplitter.h"
#include "panels/cxstatusbar.h"
#include "panels/cxtreeview.h"

#include "core/framefonts.h"
#include "fileops/cprogressdlg.h"
#include "core/settings.h"
#include "core/texthelpers.h"
#include "platform/dialogtemplate.h"
#include "platform/fileio.h"
#include "platform/messagebox.h"
#include "platform/names.h"
#include "platform/volumes.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

// NotifyOtherPanel compares the sender with these to find its counterpart; either may be null.
CxxDialog *g_LeftPanel = nullptr;
CxxDialog *g_RightPanel = nullptr;

namespace {

QTreeWidgetItem *NextSibling(QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    QTreeWidgetItem *parent = item->parent();
    if (!parent)
        parent = item->treeWidget() ? item->treeWidget()->invisibleRootItem() : nullptr;
    // Past the last child this gives null, which ends the loops that step with it. Top-level items
    // take the invisible root as parent, and an item in no tree has no sibling.
    return parent ? parent->child(parent->indexOfChild(item) + 1) : nullptr;
}

// The volume a path lies on; a path under none of them is shown from the file system's root.
QString RootOf(const QString &path)
{
    const QString root = platform::volumeRootOf(path);
    return root.isEmpty() ? QStringLiteral("/") : root;
}

// Where the splitter's top edge stays, whatever the panel's size: the bars have the space above it.
constexpr int kSplitterTop = 58;
// What a bar leaves of its area on every side.
constexpr int kAreaMargin = 2;

// The template gives the two bar areas in dialog units of its face, for one whose rows end above
// the splitter's top. The face drawn in its place is as wide but taller, which would push the path
// bar under the splitter, and a shorter one would cut the drive buttons. The bars' buttons have
// fixed sizes in pixels, so the areas keep the template's order, its one-unit overlap and its
// widths, and take their heights in pixels from what they hold: the drive bar its row of buttons
// from y 1, the path bar the rest down to the splitter's top, its buttons from y 2 to 22.
void FitBarAreas(QWidget *driveArea, QWidget *navArea)
{
    const int driveBottom = 1 + CXToolBar::kButtonHeight + kAreaMargin;
    const QRect d = driveArea->geometry();
    driveArea->setGeometry(d.left(), 0, d.width(), driveBottom);
    const int navTop = driveBottom - kAreaMargin;
    const QRect n = navArea->geometry();
    navArea->setGeometry(n.left(), navTop, n.width(), kSplitterTop - navTop);
}

} // namespace

CxxDialog::CxxDialog(QWidget *parent)
    : QWidget(parent)
{
    OnInitDialog();
}

CxxDialog::~CxxDialog()
{
    delete m_pDriveBar;
    m_pDriveBar = nullptr;
    delete m_pNavBar;
    m_pNavBar = nullptr;
    // The views must not report to a panel that is going.
    if (m_pTreeView)
        m_pTreeView->m_pPanel = nullptr;
    if (m_pListView)
        m_pListView->m_pPanel = nullptr;
    m_hCurrentItem = nullptr;
    // The tree and the list are children of the splitter and are deleted with it, so their
    // pointers are cleared without a delete of their own.
    delete m_pSplitter;
    m_pSplitter = nullptr;
    m_pTreeView = nullptr;
    m_pListView = nullptr;
    delete m_pStatusBar;
    m_pStatusBar = nullptr;
}

bool CxxDialog::OnInitDialog()
{
    // Template 310: the two placeholders the bars take, the filter box and its label.
    platform::DialogTemplate tpl(this, TemplateFont());
    auto *driveArea = tpl.place(new QFrame(this), ID_DRIVE_BAR_AREA, 0, 0, 2000, 18);
    driveArea->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *navArea = tpl.place(new QFrame(this), ID_NAV_BAR_AREA, 0, 17, 2000, 16);
    navArea->setFrameStyle(QFrame::Box | QFrame::Sunken);
    FitBarAreas(driveArea, navArea);
    m_pFilterEdit = tpl.place(new QLineEdit(this), ID_FILTER_EDIT, 293, 113, 94, 16);
    m_pFilterEdit->setAccessibleName(QStringLiteral("Filter"));
    m_pFilterLabel = tpl.place(new QLabel(QStringLiteral("Filter:"), this), ID_FILTER_LABEL, 258, 114, 35, 14);
    m_pFilterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pFilterLabel->setBuddy(m_pFilterEdit);

    CreateDriveBar();
    CreateNavBar();

    m_pSplitter = new CXSplitter(this);
    m_pSplitter->setObjectName(QStringLiteral("splitter"));
    m_pTreeView = new CXTreeView(m_pSplitter);
    m_pListView = new CXListView(m_pSplitter);
    m_pSplitter->addWidget(m_pTreeView);
    m_pSplitter->addWidget(m_pListView);
    // The tree starts at a seventh of the screen's width and keeps it when the panel grows.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int treeWidth = (screen ? screen->geometry().width() : 1024) / 7;
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({treeWidth, 300});
    m_pTreeWnd = m_pTreeView;
    m_pListWnd = m_pListView;
    m_pTreeView->OnInitialUpdate();
    m_pListView->OnInitialUpdate();
    m_pSplitter->setGeometry(0, kSplitterTop, 0, 2);
    m_pSplitter->show();
    m_pListView->InitColumns();

    m_pStatusBar = new CXStatusBar(this);
    m_pStatusBar->setObjectName(QStringLiteral("statusbar"));
    m_pStatusBar->setGeometry(0, std::max(0, height() - 25), width(), 25);
    m_pStatusBar->InitPanes();
    m_pStatusBar->show();

    m_pTreeView->m_pPanel = this;
    m_pTreeView->m_pStatusBar = m_pStatusBar;
    m_pListView->m_pPanel = this;
    m_pListView->m_pStatusBar = m_pStatusBar;

    CPanelKeyFilter::Handlers keys;
    keys.runCommand = [this](int action, int index) { RunCommand(action, index); };
    keys.selectAll = [this] { m_pListView->SelectAll(); };
    keys.refilter = [this] { m_pListView->FillList(m_strCurrentFolder, false); };
    // A running drag switches between copy and move at once.
    keys.shiftChanged = [] { CXDragDrop::ShiftChanged(); };
    new CPanelKeyFilter(this, m_pFilterEdit, std::move(keys));
    OnSize(width(), height());
    return true;
}

void CxxDialog::showEvent(QShowEvent *event)
{
    // Which panel this is, the main window says only after making it; shown, it is one of the two.
    // A screen reader tells them apart by it, the program's own words for them.
    if (this == g_LeftPanel)
        setAccessibleName(QStringLiteral("Left panel"));
    else if (this == g_RightPanel)
        setAccessibleName(QStringLiteral("Right panel"));
    QWidget::showEvent(event);
}

void CxxDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    OnSize(width(), height());
}

// Splits the panel from its bottom edge: 25 pixels for the status line and another 25 for the
// filter row. At a height of 600 a splitter starting at 58 gets 600 - 50 - 58 = 492 and ends at
// 550, the filter box starts at 552 and the status line at 575. Tops and left edges come from the
// children's present geometry, so the layout can be repeated without drift.
void CxxDialog::OnSize(int cx, int cy)
{
    if (m_pDriveBar) {
        const QRect g = m_pDriveBar->geometry();
        // The top is fixed at 0, so the bottom edge plus one is the height.
        m_pDriveBar->setGeometry(g.left(), 0, cx - g.left(), g.bottom() + 1);
    }
    if (m_pNavBar) {
        const QRect g = m_pNavBar->geometry();
        m_pNavBar->setGeometry(g.left(), g.top(), cx - g.left(), g.height());
    }
    if (m_pSplitter) {
        const QRect g = m_pSplitter->geometry();
        m_pSplitter->setGeometry(g.left(), g.top(), std::max(0, cx - g.left()), std::max(0, (cy - 50) - g.top()));
    }
    if (m_pFilterLabel) {
        // Right edge and height as laid out for the template font; a wider substitute font widens
        // the label to the left so that "Filter:" is never cut.
        const int w = std::max(30, m_pFilterLabel->sizeHint().width());
        // The label ends 4 pixels before the filter box, which starts at cx - 210.
        m_pFilterLabel->setGeometry(cx - 214 - w, cy - 45, w, 20);
    }
    if (m_pFilterEdit)
        m_pFilterEdit->setGeometry(cx - 210, cy - 48, 200, 20);
    if (m_pStatusBar) {
        // SetTextFont does not repaint by itself, so the font is set ahead of the new geometry and
        // the next paint uses it.
        m_pStatusBar->SetTextFont(FrameFont(FONT_STATUSBAR));
        const QRect g = m_pStatusBar->geometry();
        m_pStatusBar->setGeometry(g.left(), cy - 25, std::max(0, cx - g.left()), 25);
    }
    update(0, cy - 50, cx, 50);
}

bool CxxDialog::CreateDriveBar()
{
    if (m_pDriveBar && m_pDriveBar->RebuildAfterPopup())
        return true;
    delete m_pDriveBar;
    m_pDriveBar = nullptr;
    const QWidget *area = platform::findControl(this, ID_DRIVE_BAR_AREA);
    QRect r = area ? area->geometry().adjusted(kAreaMargin, kAreaMargin, -kAreaMargin, -kAreaMargin) : QRect(0, 0, width(), 31);
    r.setTop(0);
    m_pDriveBar = new CXDriveBar(this);
    m_pDriveBar->setGeometry(r);
    m_pDriveBar->setFont(FrameFont(FONT_DRIVEBAR));
    m_pDriveBar->OnCreate();
    const bool filled = m_pDriveBar->FillDrives();
    m_pDriveBar->setGeometry(r.left(), 0, std::max(0, width() - r.left()), r.height());
    m_pDriveBar->show();
    return filled;
}

void CxxDialog::CreateNavBar()
{
    delete m_pNavBar;
    m_pNavBar = nullptr;
    const QWidget *area = platform::findControl(this, ID_NAV_BAR_AREA);
    const QRect r = area ? area->geometry().adjusted(kAreaMargin, kAreaMargin, -kAreaMargin, -kAreaMargin)
                         : QRect(0, 33, width(), kSplitterTop - 33);
    m_pNavBar = new CXNavBar(this);
    m_pNavBar->setGeometry(r.left(), r.top(), std::max(0, width() - r.left()), r.height());
    m_pNavBar->setFont(FrameFont(FONT_NAVBAR));
    m_pNavBar->show();
}

bool CxxDialog::SetRoot(QString root)
{
    m_strDriveRoot = root;
    m_pTreeView->FillRoot();
    m_pStatusBar->ShowFreeSpace(m_strDriveRoot);
    return true;
}

bool CxxDialog::GoToPath(QString path, bool reportMissing)
{
    m_pTreeView->setUpdatesEnabled(false);
    const QString root = RootOf(path);
    if (root != m_strDriveRoot)
        SetRoot(root);
    QString prefix;
    QTreeWidgetItem *owner = m_pTreeView->invisibleRootItem();
    // Whether the owner's children were read during this walk; those read earlier may lack a folder
    // made since (by another program, while the panel showed another folder).
    bool freshlyRead = true;
    for (;;) {
        QString matchCandidate;
        QTreeWidgetItem *match = MatchingChild(owner, prefix, path, matchCandidate);
        if (!match && !freshlyRead && path.size() > prefix.size()) {
            m_pTreeView->ReadChildrenAgain(owner);
            freshlyRead = true;
            match = MatchingChild(owner, prefix, path, matchCandidate);
        }
        if (!match) {
            // Nothing to walk to: a folder the user asked to enter that is not there says so; one
            // the tree cannot show (a path without its final '/') is left as it is.
            platform::FileInfo info;
            const int error = reportMissing && path.endsWith(u'/') ? platform::fileInfo(path, info) : 0;
            if (reportMissing && (error || (info.exists && !platform::isFolder(path)))) {
                m_pTreeView->setUpdatesEnabled(true);
                platform::messageBox(path + u'\n' + ErrorText(error ? error : ENOTDIR),
                                     platform::MB_OK | platform::MB_ICONHAND, this);
            }
            break;
        }
        prefix = matchCandidate;
        freshlyRead = match->childCount() == 0; // an item not filled yet reads its folder now
        m_pTreeView->Expand(match, TVE_EXPAND);
        if (platform::equalsFoldedAZ(path, prefix)) {
            m_pTreeView->SelectItem(match);
            m_pTreeView->scrollToItem(match, QAbstractItemView::PositionAtTop);
            break;
        }
        owner = match;
    }
    m_pTreeView->setUpdatesEnabled(true);
    return true;
}

QTreeWidgetItem *CxxDialog::MatchingChild(QTreeWidgetItem *owner, const QString &prefix, const QString &path,
                                          QString &candidateOut) const
{
    // Components match with A-Z folded; of several siblings that match, the one written exactly as
    // in the path wins.
    QTreeWidgetItem *match = nullptr;
    for (int i = 0; i < owner->childCount(); ++i) {
        QTreeWidgetItem *item = owner->child(i);
        QString candidate = prefix + item->text(0);
        if (!candidate.endsWith(u'/'))
            candidate += u'/';
        const QStringView head = QStringView(path).left(candidate.size());
        if (head.size() != candidate.size())
            continue;
        if (head == candidate) {
            candidateOut = candidate;
            return item;
        }
        if (!match && platform::equalsFoldedAZ(head.toString(), candidate)) {
            match = item;
            candidateOut = candidate;
        }
    }
    return match;
}

// The tree calls this during the change of its current item. The list is not filled here but
// through a queued call, so the several folders GoToPath may pass through cost one refill, for the
// last of them.
void CxxDialog::FolderSelected(QTreeWidgetItem *item, QString path)
{
    m_hCurrentItem = item;
    m_strCurrentFolder = path;
    m_pNavBar->SetPath(m_strCurrentFolder);
    PostRefill();
}

void CxxDialog::CurrentItemGone()
{
    // m_strCurrentFolder stays as it was: the list can still show the vanished folder, and Reroot
    // can start from it.
    m_hCurrentItem = nullptr;
}

void CxxDialog::PostRefill()
{
    if (m_bRefillPosted)
        return;
    m_bRefillPosted = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the refill, so that a folder change made while it runs can queue another.
        // With the panel as context object, Qt drops the call if the panel is destroyed first.
        m_bRefillPosted = false;
        if (m_pListView)
            m_pListView->OnRefillList();
    }, Qt::QueuedConnection);
}

void CxxDialog::RefreshList()
{
    m_pNavBar->SetPath(m_strCurrentFolder);
    PostRefill();
}

void CxxDialog::OnDriveSelected(const QString &root)
{
    const QString copy = root;
    SetRoot(copy);
}

void CxxDialog::OnPathSelected(const QString &path)
{
    const QString copy = path;
    // GoToPath takes the path by value, so the changes it makes to the panel's own strings cannot
    // alter it midway.
    GoToPath(copy);
}

void CxxDialog::OnFolderCreated(QString path)
{
    // A bare volume root is never shortened.
    const qsizetype keep = path.startsWith(m_strDriveRoot) && !m_strDriveRoot.isEmpty() ? m_strDriveRoot.size() : 1;
    // The new folder /a/b/c/ becomes /a/b/c, which splits into the parent /a/b/ and the name c.
    // The parent keeps its slash because item paths end with one.
    while (path.size() > keep && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return;
    const QString parent = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    // A path that names no folder below its parent inserts nothing (an empty name included).
    if (name.isEmpty())
        return;
    QTreeWidgetItem *item = FindTreeItem(m_pTreeView->topLevelItem(0), parent);
    // A folder not yet read is left alone: one inserted child would make it look complete, and its
    // other subfolders would not be read at the next expansion.
    if (item && CXTreeView::IsExpandedOnce(item))
        m_pTreeView->InsertSorted(item, name, CXImageList::IMG_FOLDER, CXImageList::IMG_OPEN_FOLDER);
}

// Searches the siblings from first on, and goes down just where the item's path begins the one
// sought. As item paths end with '/', /a/ is not taken for the start of /ab/. A null first gives
// null, which ends the recursion below an item without children.
QTreeWidgetItem *CxxDialog::FindTreeItem(QTreeWidgetItem *first, const QString &path) const
{
    for (QTreeWidgetItem *item = first; item; item = NextSibling(item)) {
        const QString itemPath = CXTreeView::GetItemPath(item);
        if (itemPath == path)
            return item;
        // Only folders on the way to the path can hold it.
        if (path.startsWith(itemPath))
            if (QTreeWidgetItem *found = FindTreeItem(item->child(0), path))
                return found;
    }
    return nullptr;
}

void CxxDialog::OnItemRemoved(QString path)
{
    // Tree items are folders, whose paths end with '/': a removed file can match none, and a delete
    // sends one notice a file.
    if (!path.endsWith(u'/'))
        return;
    // The next sibling is the stop mark, so the search covers the current item and what lies below
    // it. Without a current item both are null and nothing happens.
    RemoveTreeItem(m_hCurrentItem, NextSibling(m_hCurrentItem), path);
}

void CxxDialog::RemoveTreeItem(QTreeWidgetItem *first, QTreeWidgetItem *stop, const QString &path)
{
    for (QTreeWidgetItem *item = first; item && item != stop; item = NextSibling(item)) {
        if (CXTreeView::GetItemPath(item) == path) {
            m_pTreeView->DeleteItem(item);
            // The item is gone, so the loop must not step on from it. The levels above go on from
            // its ancestors, which still exist.
            return;
        }
        RemoveTreeItem(item->child(0), stop, path);
    }
}

void CxxDialog::NotifyOtherPanel(int notice, const QString &path)
{
    CxxDialog *other = this == g_LeftPanel ? g_RightPanel : g_LeftPanel;
    // A panel without a root has no tree to update, and a path outside its root cannot be in that
    // tree.
    if (!other || other == this || other->m_strDriveRoot.isEmpty() || !path.startsWith(other->m_strDriveRoot))
        return;
    if (notice == WM_FOLDER_CREATED)
        other->OnFolderCreated(path);
    else if (notice == WM_ITEM_REMOVED)
        other->OnItemRemoved(path);
}

bool CxxDialog::ShowContextMenu(QPoint point)
{
    m_strPendingDest.clear();
    if (g_SettingsCustomContextMenu) {
        QMenu *menu = BuildCustomMenu(g_MenuItems, this);
        const QAction *chosen = menu->exec(point);
        // The id is read before the menu is deleted, since the action belongs to the menu. Closing
        // it without a choice gives 0, and no command runs.
        const int id = chosen ? chosen->data().toInt() : 0;
        delete menu;
        if (id)
            OnContextMenuCommand(id);
        return true;
    }
    // In folder /a/ a selected x.txt gives /a/x.txt; with nothing selected the menu is for /a/
    // itself. Of several selected rows the first counts.
    const QString path = m_Selection.isEmpty() ? m_strCurrentFolder : m_strCurrentFolder + m_Selection.first().strName;
    CShellContextMenu menu;
    menu.SetPaths({path});
    menu.TrackMenu(this, point);
    return true;
}

void CxxDialog::OnContextMenuCommand(int id)
{
    if (id < ID_CUSTOM_MENU_FIRST || id > ID_CUSTOM_MENU_LAST)
        return;
    const int index = id - ID_CUSTOM_MENU_FIRST;
    // The id range can be longer than the configured list, so the index is checked against the
    // list as well.
    if (index < g_MenuItems.size())
        RunCommand(g_MenuItems[index].nAction, index);
}

void CxxDialog::FocusTree()
{
    m_pTreeView->setFocus(Qt::OtherFocusReason);
}

void CxxDialog::CollectSelection()
{
    m_pListView->CollectSelection();
}

bool CxxDialog::TreeHasFocus() const
{
    return m_pTreeView->hasFocus();
}

QString CxxDialog::CurrentItemText() const
{
    return m_hCurrentItem ? m_hCurrentItem->text(0) : QString();
}

bool CxxDialog::CurrentItemHasParent() const
{
    return m_hCurrentItem && m_hCurrentItem->parent();
}

QString CxxDialog::CurrentItemParentPath() const
{
    // The root has no parent item, so it gives an empty string, as does a missing current item.
    return CurrentItemHasParent() ? CXTreeView::GetItemPath(m_hCurrentItem->parent()) : QString();
}

void CxxDialog::Reroot()
{
    // Copied before the root is cleared, as the root serves as the target when no folder is
    // current.
    const QString folder = m_strCurrentFolder.isEmpty() ? m_strDriveRoot : m_strCurrentFolder;
    // RootOf never returns an empty string, so an empty root makes GoToPath rebuild the tree even
    // for the same volume.
    m_strDriveRoot.clear();
    GoToPath(folder);
}

void CxxDialog::AddSubfolderToCurrentItem(const QString &name)
{
    if (!m_hCurrentItem)
        return;
    // An item already read gets the name inserted directly. An unread one is left to Expand, which
    // reads the folder from disk and so lists a subfolder that exists there by now.
    if (CXTreeView::IsExpandedOnce(m_hCurrentItem))
        m_pTreeView->InsertSorted(m_hCurrentItem, name, CXImageList::IMG_FOLDER, CXImageList::IMG_OPEN_FOLDER);
    m_pTreeView->Expand(m_hCurrentItem, TVE_EXPAND);
}

void CxxDialog::RenameChildOfCurrentItem(const QString &oldName, const QString &newName)
{
    if (!m_hCurrentItem)
        return;
    for (int i = 0; i < m_hCurrentItem->childCount(); ++i) {
        QTreeWidgetItem *child = m_hCurrentItem->child(i);
        if (child->text(0) != oldName)
            continue;
        // The images are read before DeleteItem frees the child.
        const int image = child->data(0, CXTreeView::RoleImage).toInt();
        const int selected = child->data(0, CXTreeView::RoleSelectedImage).toInt();
        m_pTreeView->DeleteItem(child);
        // A new item takes the sorted place of the new name, which a changed text would not. It
        // starts unread, so whatever is below it is read again when opened. The current item is
        // the parent, so the panel's folder stays the same.
        m_pTreeView->InsertSorted(m_hCurrentItem, newName, image, selected);
        return;
    }
}

void CxxDialog::RenameCurrentItem(const QString &newName)
{
    QTreeWidgetItem *item = m_hCurrentItem;
    // The volume root is not renamed.
    if (!item || !item->parent())
        return;
    QTreeWidgetItem *parent = item->parent();
    const int image = item->data(0, CXTreeView::RoleImage).toInt();
    const int selected = item->data(0, CXTreeView::RoleSelectedImage).toInt();
    // The current item moves to a neighbour first, which changes m_hCurrentItem, so the parent and
    // images were kept in locals. Selecting the new item then sets the folder to its new path, and
    // the two changes share one queued refill.
    m_pTreeView->DeleteItem(item);
    m_pTreeView->SelectItem(m_pTreeView->InsertSorted(parent, newName, image, selected));
}

int CxxDialog::RowCount() const
{
    return m_pListView->RowCount();
}

int CxxDialog::FirstSelectedRow() const
{
    const QList<int> rows = m_pListView->SelectedRows();
    // Without a selection the answer is -1, which no row has.
    return rows.isEmpty() ? -1 : rows.first();
}

int CxxDialog::LastSelectedRow() const
{
    const QList<int> rows = m_pListView->SelectedRows();
    return rows.isEmpty() ? -1 : rows.last();
}

QString CxxDialog::RowText(int row) const
{
    return m_pListView->RowText(row);
}

void CxxDialog::SetNameToSelect(const QString &name)
{
    m_pListView->m_strNameToSelect = name;
}

void CxxDialog::FillList()
{
    // Uses the list's own folder and not m_strCurrentFolder, which may already be ahead of it
    // while a refill is queued.
    m_pListView->FillList(m_pListView->Folder(), true);
}

CCommandPanel *CxxDialog::LeftPanel() const
{
    return g_LeftPanel;
}

CCommandPanel *CxxDialog::RightPanel() const
{
    return g_RightPanel;
}
