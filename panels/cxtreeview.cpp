/*
 * Keeps the tree, the folders on disk and the panel's current folder in step. Clicks and keys lead
 * to SelectItem or Expand; Expand goes on to OnItemExpanding, which reads a folder that has no
 * child items or drops the children of a collapsed one. A change of the current item comes back
 * through currentItemChanged to OnSelChanged, which hands the panel the item and its path. Items
 * are referred to by bare pointer, so a routine that deletes some first moves or clears the
 * references to them.
 */
#include "panels/cxtreeview.h"

#include "panels/cximagelist.h"
#include "panels/cxstatusbar.h"
#include "panels/cxtreedelegate.h"
#include "panels/cxxdialog.h"
#include "panels/panelcolors.h"

#include "core/filerecords.h"
#include "core/framefonts.h"
#include "core/texthelpers.h"
#include "platform/dirlist.h"
#include "platform/messagebox.h"
#include "platform/names.h"
#include "platform/volumes.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSet>

namespace {

// Shows the wait cursor while a folder is read.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

bool IsAncestorOrSelf(const QTreeWidgetItem *ancestor, const QTreeWidgetItem *item)
{
    for (; item; item = item->parent())
        if (item == ancestor)
            return true;
    return false;
}

} // namespace

CXTreeView::CXTreeView(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tree"));
    setAccessibleName(QStringLiteral("Folders"));
    setHeaderHidden(true);
    setColumnCount(1);
    // Hidden, the header is still announced, by its label: Qt's default label is the column's number.
    setHeaderLabel(QStringLiteral("Folders"));
    setRootIsDecorated(false);
    // Expansion goes through Expand only: the view itself never expands on clicks or keys.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformRowHeights(true);
    setIndentation(19);
    setAnimated(false);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setTextElideMode(Qt::ElideNone);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setItemDelegate(new CXTreeDelegate(this));
    // The handler runs inside setCurrentItem, so once SelectItem returns the panel has been told
    // of the new folder. Blocking the tree's signals silences it.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { OnSelChanged(current); });
}

CXTreeView::~CXTreeView() = default;

void CXTreeView::OnInitialUpdate()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    setFont(FrameFont(FONT_TREELIST));
    QPalette p = palette();
    p.setColor(QPalette::Base, PanelBackColor());
    p.setColor(QPalette::Text, PanelForeColor());
    setPalette(p);
}

// Also runs when the root is collapsed. It deletes every item, so item pointers held across the
// call are dead. The panel and the drop target let go first; then Expand reads the new root and
// selects it, which tells the panel.
bool CXTreeView::FillRoot()
{
    if (m_pPanel)
        m_pPanel->CurrentItemGone();
    m_pDropHilite = nullptr;
    {
        // Emptying the tree is no change of folder: the new root's selection reports the next one.
        const QSignalBlocker block(this);
        clear();
    }
    InsertFolderItem(invisibleRootItem(), m_pPanel ? m_pPanel->m_strDriveRoot : QString(), CXImageList::IMG_DRIVE);
    Expand(topLevelItem(0), TVE_EXPAND);
    return true;
}

// Appends without sorting. A null parent means the top level, and a selectedImage of -1 uses image
// for both states, as the root does.
QTreeWidgetItem *CXTreeView::InsertFolderItem(QTreeWidgetItem *parent, const QString &text, int image, int selectedImage)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, RoleImage, image);
    item->setData(0, RoleSelectedImage, selectedImage == -1 ? image : selectedImage);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    (parent ? parent : invisibleRootItem())->addChild(item);
    return item;
}

// A duplicate is matched by its exact text, case included, while the place is found by folded
// name: among alpha, Beta and delta, Charlie stops at delta and gets index 2. An item found is
// returned unchanged, with its own images.
QTreeWidgetItem *CXTreeView::InsertSorted(QTreeWidgetItem *parent, const QString &name, int image, int selectedImage)
{
    if (!parent)
        parent = invisibleRootItem();
    // A name the parent holds already is that folder, not a second one: a folder made again after
    // another program removed it (the tree still shows it) is told of once more.
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == name)
            return parent->child(i);
    int at = 0;
    for (; at < parent->childCount(); ++at)
        if (platform::compareFoldedAZ(parent->child(at)->text(0), name) > 0)
            break;
    auto *item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, RoleImage, image);
    item->setData(0, RoleSelectedImage, selectedImage);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    parent->insertChild(at, item);
    return item;
}

void CXTreeView::FillChildren(const QString &path, QTreeWidgetItem *item)
{
    FileRecordArray folders;
    const int error = platform::listDirectory(path, [&folders](platform::DirEntry &e) {
        tagLSFILNFO r;
        r.strName = std::move(e.name);
        folders.append(std::move(r));
    }, platform::DIRLIST_FOLDERS_ONLY);
    // A read that fails part way still shows the folders it got. One that fails with none leaves
    // the item without children, so the next expansion tries again; only a network error brings a
    // message.
    if (error && folders.isEmpty()) {
        if (platform::isNetworkError(error))
            platform::messageBox(QStringLiteral("Network Drive Not Available"), platform::MB_OK, this);
        return;
    }
    SortFileRecords(folders, 0, folders.size() - 1, SORT_NAME);
    QList<QTreeWidgetItem *> items;
    items.reserve(folders.size());
    for (const tagLSFILNFO &r : folders) {
        auto *child = new QTreeWidgetItem(QStringList{r.strName});
        child->setData(0, RoleImage, int(CXImageList::IMG_FOLDER));
        child->setData(0, RoleSelectedImage, int(CXImageList::IMG_OPEN_FOLDER));
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        items.append(child);
    }
    item->addChildren(items);
}

// Climbs from the item to the root, putting each ancestor in front: Photos under a root
// /media/disk gives Photos/ and then /media/disk/Photos/. A root named / gets no second slash, and
// a null item gives an empty path.
QString CXTreeView::GetItemPath(const QTreeWidgetItem *item)
{
    QString path;
    for (; item; item = item->parent()) {
        QString text = item->text(0);
        if (!text.endsWith(u'/'))
            text += u'/';
        path.prepend(text);
    }
    return path;
}

void CXTreeView::ShowFreeSpace()
{
    if (!m_pPanel || !m_pStatusBar)
        return;
    m_pStatusBar->ShowFreeSpace(m_pPanel->m_strCurrentFolder);
}

bool CXTreeView::IsExpandedOnce(const QTreeWidgetItem *item)
{
    return item && item->data(0, RoleExpandedOnce).toBool();
}

// Qt may keep the expanded flag on an item whose last child was deleted. The child count makes
// such an item count as closed, so that Expand reads it again.
bool CXTreeView::IsExpanded(const QTreeWidgetItem *item)
{
    return item && item->isExpanded() && item->childCount() > 0;
}

void CXTreeView::SetExpandedOnce(QTreeWidgetItem *item, bool once)
{
    item->setData(0, RoleExpandedOnce, once ? QVariant(true) : QVariant());
}

void CXTreeView::ResetChildren(QTreeWidgetItem *item)
{
    // The current item goes up to the collapsed one before its children go, as a collapse moves it.
    if (QTreeWidgetItem *caret = CaretItem(); caret && caret != item && IsAncestorOrSelf(item, caret))
        SelectItem(item);
    if (m_pDropHilite && m_pDropHilite != item && IsAncestorOrSelf(item, m_pDropHilite))
        m_pDropHilite = nullptr;
    collapseItem(item);
    qDeleteAll(item->takeChildren());
    SetExpandedOnce(item, false);
}

void CXTreeView::Expand(QTreeWidgetItem *item, int action)
{
    if (!item)
        return;
    // TVE_TOGGLE is 3, the bits of TVE_COLLAPSE and TVE_EXPAND together, so these actions are
    // compared whole; only TVE_COLLAPSERESET is tested as a bit.
    if (action == TVE_TOGGLE)
        action = IsExpanded(item) ? TVE_COLLAPSE : TVE_EXPAND;
    if (action & TVE_COLLAPSERESET) {
        ResetChildren(item);
        return;
    }
    if (action == TVE_COLLAPSE) {
        if (!IsExpanded(item))
            return;
        // On the root this rebuilds the tree and deletes item, so neither this method nor a caller
        // may use the pointer afterwards.
        OnItemExpanding(item, TVE_COLLAPSE);
        return;
    }
    if (action != TVE_EXPAND || IsExpanded(item))
        return;
    OnItemExpanding(item, TVE_EXPAND);
    SetExpandedOnce(item, true);
    // An item without children shows nothing, and its next expansion reads the folder again.
    if (item->childCount() > 0)
        expandItem(item);
}

void CXTreeView::OnItemExpanding(QTreeWidgetItem *item, int action)
{
    const WaitCursor wait;
    if (action == TVE_COLLAPSE) {
        if (item == topLevelItem(0))
            FillRoot(); // the whole tree afresh, the root expanded and selected
        else
            ResetChildren(item);
        return;
    }
    // Children already there are not read again. A folder just read becomes current even when it
    // brought no children, which is how FillRoot gets its root selected.
    if (action == TVE_EXPAND && item->childCount() == 0) {
        FillChildren(GetItemPath(item), item);
        if (item != CaretItem())
            SelectItem(item);
    }
}

// NoUpdate moves the current item without touching the selection. An item that is already current
// sends no signal, so the panel is not told twice.
void CXTreeView::SelectItem(QTreeWidgetItem *item)
{
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

void CXTreeView::DeleteItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The move comes while the item is still in the tree, so that the neighbour's path can be
    // built and reported. Of A, B and C, deleting B selects C, deleting C selects B, and an only
    // child gives way to its parent.
    if (QTreeWidgetItem *caret = CaretItem(); caret && IsAncestorOrSelf(item, caret)) {
        QTreeWidgetItem *parent = item->parent();
        QTreeWidgetItem *owner = parent ? parent : invisibleRootItem();
        const int at = owner->indexOfChild(item);
        QTreeWidgetItem *neighbour = owner->child(at + 1);
        if (!neighbour && at > 0)
            neighbour = owner->child(at - 1);
        if (!neighbour)
            neighbour = parent;
        if (neighbour) {
            SelectItem(neighbour);
        } else if (m_pPanel) {
            // Nothing left to move to (the volume root itself went): the list shows the gone folder
            // as one that does not exist, the parent row only.
            m_pPanel->CurrentItemGone();
            m_pPanel->RefreshList();
        }
    }
    if (m_pDropHilite && IsAncestorOrSelf(item, m_pDropHilite))
        m_pDropHilite = nullptr;
    // A change of the current item that Qt makes during the delete stays unreported, as the panel
    // has been told above.
    const QSignalBlocker block(this);
    delete item;
}

void CXTreeView::SetDropHilite(QTreeWidgetItem *item)
{
    m_pDropHilite = item;
    viewport()->update();
}

void CXTreeView::RefreshItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The reset flag leads to ResetChildren even for the root, where TVE_COLLAPSE alone would
    // refill the tree and delete item before the second call. With no children left, the expansion
    // reads the folder and makes it current if it is not yet.
    Expand(item, TVE_COLLAPSE | TVE_COLLAPSERESET);
    Expand(item, TVE_EXPAND);
}

// This only adds: folders gone from the disk keep their items, and the current item does not move.
void CXTreeView::ReadChildrenAgain(QTreeWidgetItem *item)
{
    if (!item || item == invisibleRootItem())
        return;
    const WaitCursor wait;
    QSet<QString> known;
    for (int i = 0; i < item->childCount(); ++i)
        known.insert(item->child(i)->text(0));
    QStringList added;
    platform::listDirectory(GetItemPath(item), [&](platform::DirEntry &e) {
        if (!known.contains(e.name))
            added.append(std::move(e.name));
    }, platform::DIRLIST_FOLDERS_ONLY);
    for (const QString &name : added)
        InsertSorted(item, name, CXImageList::IMG_FOLDER, CXImageList::IMG_OPEN_FOLDER);
    if (item->childCount() > 0) {
        SetExpandedOnce(item, true);
        expandItem(item);
    }
}

void CXTreeView::OnSelChanged(QTreeWidgetItem *item)
{
    if (!m_pPanel)
        return;
    if (item)
        m_pPanel->FolderSelected(item, GetItemPath(item));
    else
        m_pPanel->CurrentItemGone();
}

void CXTreeView::OnLButtonDown(QMouseEvent *event)
{
    // Selecting first tells the panel of the folder before ShowFreeSpace reads the panel's current
    // folder.
    if (QTreeWidgetItem *hit = itemAt(event->position().toPoint()))
        SelectItem(hit);
    QTreeWidget::mousePressEvent(event);
    ShowFreeSpace();
}

void CXTreeView::OnRButtonDown(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    if (QTreeWidgetItem *hit = itemAt(event->position().toPoint()))
        SelectItem(hit);
    ShowFreeSpace();
    if (!m_pPanel)
        return;
    // The menu is for the tree's folder, whatever rows the list had selected.
    m_pPanel->m_Selection.clear();
    m_pPanel->ShowContextMenu(event->globalPosition().toPoint());
}

void CXTreeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        NoteDragPress(event->position().toPoint());
        OnLButtonDown(event);
    } else if (event->button() == Qt::RightButton)
        OnRButtonDown(event);
    else
        QTreeWidget::mousePressEvent(event);
}

void CXTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (QTreeWidgetItem *hit = itemAt(event->position().toPoint()))
        Expand(hit, TVE_TOGGLE);
}

void CXTreeView::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+C and Ctrl+Insert would put the folder's name on the clipboard: they go on to the main
    // window's accelerators instead.
    if (event->matches(QKeySequence::Copy)) {
        event->ignore();
        return;
    }
    QTreeWidgetItem *item = CaretItem();
    // Shift is let through, while Ctrl and Alt combinations go to the view. The cases below return
    // even when nothing happens, so that Qt's own handling of the key does not run as well.
    if (item && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        switch (event->key()) {
        case Qt::Key_Right:
            // IsExpanded holds only for an item with children, so child(0) exists. On a folder
            // without subfolders each press reads the disk again.
            if (!IsExpanded(item))
                Expand(item, TVE_EXPAND);
            else
                SelectItem(item->child(0));
            return;
        // Opens one level; Qt's own asterisk key would expand the whole subtree.
        case Qt::Key_Plus:
        case Qt::Key_Asterisk:
            Expand(item, TVE_EXPAND);
            return;
        case Qt::Key_Left:
            if (IsExpanded(item))
                Expand(item, TVE_COLLAPSE);
            else if (item->parent())
                SelectItem(item->parent());
            return;
        case Qt::Key_Minus:
            Expand(item, TVE_COLLAPSE);
            return;
        case Qt::Key_Backspace:
            if (item->parent())
                SelectItem(item->parent());
            return;
        default:
            break;
        }
    }
    // Up, Down, Home, End and the page keys as the view does them.
    QTreeWidget::keyPressEvent(event);
}

void CXTreeView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // Dotted lines from each folder to its parent; no expand buttons and no line at the root.
    const QTreeWidgetItem *item = itemFromIndex(index);
    if (!item || !item->parent())
        return;
    painter->save();
    QPen pen(QColor(128, 128, 128));
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    const int step = indentation();
    const int midY = rect.top() + rect.height() / 2;
    // The root's line hangs under the middle of its icon; every level below steps one indentation.
    int depth = 0;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++depth;
    const auto lineX = [&](int level) { return rect.left() + (level - 1) * step + 9; };
    const auto hasNextSibling = [](const QTreeWidgetItem *i) {
        const QTreeWidgetItem *parent = i->parent();
        return parent && parent->indexOfChild(const_cast<QTreeWidgetItem *>(i)) < parent->childCount() - 1;
    };
    // With rect.left() 0 and a step of 19, depth 2 puts the vertical line at 19 + 9 = 28, and the
    // horizontal one runs from there to 2 * 19 + 2 = 40, where the icon begins.
    const int x = lineX(depth);
    // The last child's line stops at the middle and forms a corner; the others run on to meet the
    // next sibling's.
    painter->drawLine(x, rect.top(), x, hasNextSibling(item) ? rect.bottom() : midY);
    painter->drawLine(x, midY, rect.left() + depth * step + 2, midY);
    int level = depth - 1;
    // An ancestor with a later sibling needs its line carried through this row, or it would break
    // off across the open subtree. Ending at level 1 leaves the root out.
    for (const QTreeWidgetItem *a = item->parent(); a && level >= 1; a = a->parent(), --level)
        if (hasNextSibling(a))
            painter->drawLine(lineX(level), rect.top(), lineX(level), rect.bottom());
    painter->restore();
}
