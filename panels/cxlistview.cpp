/*
 * Shows one folder as a table and keeps it current. FillList is the centre: it reads the folder
 * into m_Records, sorts and filters, builds m_Rows, which maps rows to records, then gives the
 * model the count and restores the selection. Refill requests, header clicks and the timer that
 * polls the folder watcher lead there. Mouse presses go the other way, from the view's selection
 * to the panel's records and the status bar. InitColumns sets the font and the widths, and
 * OnInitialUpdate starts the watching.
 */
#include "panels/cxlistview.h"

#include "panels/cxlistdelegate.h"
#include "panels/cxlistmodel.h"
#include "panels/cxstatusbar.h"
#include "panels/cxtreeview.h"
#include "panels/cxxdialog.h"
#include "panels/cximagelist.h"
#include "panels/listdoubleclick.h"
#include "panels/panelcolors.h"

#include "core/framefonts.h"
#include "core/listlock.h"
#include "core/texthelpers.h"
#include "platform/dirlist.h"
#include "platform/fileio.h"
#include "platform/folderwatcher.h"
#include "platform/launcher.h"
#include "platform/names.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QScrollBar>

namespace {

// The last four characters decide, so a file named just ".exe" counts as a program too. The name
// is folded first because the three endings are compared in lower case.
bool EndsWithProgramExtension(const QString &name)
{
    if (name.size() < 4)
        return false;
    const QString ext = platform::foldAZ(name.right(4));
    return ext == u".exe" || ext == u".cmd" || ext == u".bat";
}

} // namespace

CXListView::CXListView(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("list"));
    setAccessibleName(QStringLiteral("Files"));
    m_pModel = new CXListModel(this);
    setModel(m_pModel);
    setItemDelegate(new CXListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    // Every row has the same height, so the view never measures rows one by one.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A header does not go below its minimum section size, so the style's own minimum could
    // otherwise raise the row height that InitColumns sets.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CXListView::OnColumnClick);
    // Only the interval is set here; the timer runs from OnInitialUpdate on.
    m_Timer.setInterval(kFolderWatchMs);
    connect(&m_Timer, &QTimer::timeout, this, &CXListView::OnTimer);
    // The parent row is there even before the first fill.
    m_Rows.append(0);
}

CXListView::~CXListView()
{
    m_Timer.stop();
    // Stops and joins the watcher's thread, which never waits for this thread.
    m_pWatcher.reset();
}

void CXListView::OnInitialUpdate()
{
    // A second run would replace the watcher with a new one that has no folder, and FillList gives
    // it one only when the path changes or the folder is gone.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    // The settings' colours are the rows' own; the header and the scroll bars keep the desktop's,
    // whose texts go with their backgrounds.
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Base, PanelBackColor());
    p.setColor(QPalette::Text, PanelForeColor());
    viewport()->setPalette(p);
    m_strNameToSelect.clear();
    m_pWatcher = std::make_unique<platform::FolderWatcher>();
    m_Timer.start();
}

void CXListView::InitColumns()
{
    const QFont font = FrameFont(FONT_TREELIST);
    setFont(font);
    const QFontMetrics fm(font);
    // The view's own row for this font, a small icon beside a line of text, made 2 pixels lower.
    QStyleOptionViewItem item;
    initViewItemOption(&item);
    item.font = font;
    item.fontMetrics = fm;
    item.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    item.decorationSize = QSize(CXImageList::kSize, CXImageList::kSize);
    item.text = QStringLiteral("Ag");
    // The style is asked for the height of a sample item with text and icon, so the rows follow
    // the desktop's style as well as the font.
    const int ownHeight = style()->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), this).height();
    verticalHeader()->setDefaultSectionSize(std::max(1, ownHeight - 2));
    // The average width of ten sample characters is the unit for the columns; it is at least 1, so
    // the widths cannot become zero.
    m_nAvgCharWidth = std::max(1, fm.horizontalAdvance(QStringLiteral("aeiou01234")) / 10);
    const int w = m_nAvgCharWidth;
    const int width = viewport()->width();
    // 38 is the 16 and 22 characters of the other two columns. With w = 7 and a viewport of 600
    // the columns are 334, 112 and 154, together 600. In a viewport of 300 the name would get 34,
    // so its minimum of 112 applies and the columns are wider than the view.
    horizontalHeader()->resizeSection(0, std::max(w * 16, width - 38 * w));
    horizontalHeader()->resizeSection(1, 16 * w);
    horizontalHeader()->resizeSection(2, 22 * w);
}

void CXListView::OnSize()
{
    // The name column takes what the other two leave; a narrow list keeps sixteen characters of it.
    horizontalHeader()->resizeSection(0, std::max(m_nAvgCharWidth * 16, viewport()->width() - 38 * m_nAvgCharWidth));
}

void CXListView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    OnSize();
}

// Counts whole rows only: a viewport of 300 with rows of 18 gives 16. The height is taken as at
// least 1 to keep the division valid.
int CXListView::PageRows() const
{
    const int h = std::max(1, verticalHeader()->defaultSectionSize());
    return viewport()->height() / h;
}

// Replaces the records, so pointers obtained from RowRecord and the indices in m_Rows no longer
// hold afterwards. FillList calls it with g_ListLock held and rebuilds m_Rows before it releases
// the lock.
void CXListView::ReadFolder()
{
    m_Records.clear();
    const int error = platform::listDirectory(m_strFolder, [this](platform::DirEntry &e) {
        tagLSFILNFO r;
        r.strName = std::move(e.name);
        r.nSize = e.size;
        r.tLastWrite = e.lastWrite;
        r.bIsDir = e.isDir;
        m_Records.append(std::move(r));
    });
    Q_UNUSED(error); // a folder that cannot be read shows the parent row alone
    // Gives back the spare room left from appending, as the records stay unchanged until the next
    // read.
    m_Records.squeeze();
}

// With reread false and the same path, the records in memory are only sorted and filtered again,
// as after a header click. A change of path forces a read. A pending m_strNameToSelect takes
// precedence over the old selection, and it outlasts a refill of the same folder: a left click or
// another folder clears it.
void CXListView::FillList(const QString &path, bool reread)
{
    const bool pending = !m_strNameToSelect.isEmpty();
    // The names of the selected rows, to select again wherever they still are.
    QSet<QString> remembered;
    if (!pending) {
        for (int row : SelectedRows())
            remembered.insert(RowText(row));
    }
    if (QItemSelectionModel *sel = selectionModel()) {
        if (sel->currentIndex().isValid() && sel->isRowSelected(sel->currentIndex().row(), QModelIndex()))
            sel->clearCurrentIndex();
        // The selection is kept by row number, and those numbers are about to stand for other
        // records. It is therefore dropped here and rebuilt from the names below.
        sel->clearSelection();
    }
    // Drop marks are row numbers too and would end up on the wrong rows.
    m_DropHilited.clear();

    // Held until the rows and the selection are complete. CellText and RowImage take the same lock
    // before they look up a record.
    QMutexLocker lock(&g_ListLock);
    if (path != m_strFolder) {
        m_strFolder = path;
        m_strNameToSelect.clear();
        m_bRewatchPending = false;
        if (m_pWatcher)
            m_pWatcher->watch(m_strFolder);
        m_pModel->ResetRows();
        reread = true;
    }
    if (reread) {
        // A folder that was deleted or moved is watched anew: at once when it is there again, else
        // by the timer once it is back.
        if (m_pWatcher && m_pWatcher->folderGone()) {
            m_pWatcher->watch(m_strFolder);
            m_bRewatchPending = !platform::isFolder(m_strFolder);
        }
        ReadFolder();
    }
    if (m_nSortMode < SORT_NAME || m_nSortMode > SORT_TIME_DESC)
        m_nSortMode = SORT_NAME;
    // The bounds are inclusive, so an empty folder passes 0 and -1.
    SortFileRecords(m_Records, 0, m_Records.size() - 1, m_nSortMode);
    if (m_pPanel) {
        if (m_pPanel->m_pFilterEdit)
            m_strFilter = platform::foldAZ(m_pPanel->m_pFilterEdit->text());
    }

    m_Rows.clear();
    m_Rows.reserve(m_Records.size() + 1);
    // Row 0 is the parent row. Its entry only keeps row numbers and positions in m_Rows equal;
    // RowRecord turns row 0 away before it would use the value.
    m_Rows.append(0);
    int n = 1;
    // 0 means that the name was not found, which is unambiguous because row 0 is the parent row.
    int rowToSelect = 0;
    int64_t total = 0;
    QList<int> reselect;
    const QString nameToSelect = m_strNameToSelect;
    // Two passes put the folders before the files while each group keeps the sorted order. If the
    // sorted records are a.txt, Docs (a folder) and z.txt, m_Rows becomes 0, 1, 0, 2 and n ends as
    // 4.
    for (int pass = 0; pass < 2; ++pass) {
        const bool folders = pass == 0;
        for (qsizetype i = 0; i < m_Records.size(); ++i) {
            const tagLSFILNFO &r = m_Records[i];
            if (r.bIsDir != folders)
                continue;
            if (!m_strFilter.isEmpty() && !platform::foldAZ(r.strName).contains(m_strFilter))
                continue;
            m_Rows.append(int(i));
            if (pending) {
                if (r.strName == nameToSelect)
                    rowToSelect = n;
            } else if (remembered.contains(r.strName)) {
                reselect.append(n);
            }
            total += r.nSize;
            ++n;
        }
    }
    m_Rows.squeeze();
    // A list that does not fill the page starts again from its top. A longer one skips the reset,
    // so SetRowCount leaves the scroll position alone.
    if (n < PageRows())
        m_pModel->ResetRows();
    m_pModel->SetRowCount(n);

    if (QItemSelectionModel *sel = selectionModel()) {
        const auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
        if (pending && rowToSelect != 0) {
            sel->select(m_pModel->index(rowToSelect, 0), flags);
            scrollTo(m_pModel->index(rowToSelect, 0), QAbstractItemView::EnsureVisible);
        } else if (!pending && !reselect.isEmpty()) {
            // Runs of neighbouring rows become one range each: a refill of a large selection stays quick.
            QItemSelection selection;
            // reselect is in ascending order because n only grows. Rows 2, 3, 4 and 7 give the two
            // ranges 2 to 4 and 7 to 7.
            for (qsizetype i = 0; i < reselect.size();) {
                qsizetype j = i;
                while (j + 1 < reselect.size() && reselect[j + 1] == reselect[j] + 1)
                    ++j;
                selection.select(m_pModel->index(reselect[i], 0), m_pModel->index(reselect[j], CXListModel::COL_COUNT - 1));
                i = j + 1;
            }
            sel->select(selection, flags);
        }
    }
    viewport()->update();
    lock.unlock();

    // n includes the parent row, so the count shown is n - 1. Rows hidden by the filter are in
    // neither the count nor the total.
    if (m_pStatusBar)
        m_pStatusBar->SetTotalText(QStringLiteral("Total %1 file(s) %2").arg(n - 1).arg(FormatSize(total)));
}

// The rows come back ascending and without duplicates, though the selection may hold its ranges in
// another order. CollectSelection, ShowSelectionStatus and the double click rely on that order.
QList<int> CXListView::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.append(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Null for the parent row, for a row out of range and for an index without a record. The pointer
// leads into m_Records, so it must not be kept across a refill.
const tagLSFILNFO *CXListView::RowRecord(int row) const
{
    if (row <= 0 || row >= m_Rows.size())
        return nullptr;
    const int i = m_Rows[row];
    return i >= 0 && i < m_Records.size() ? &m_Records[i] : nullptr;
}

bool CXListView::IsFolderRow(int row) const
{
    const tagLSFILNFO *r = RowRecord(row);
    return r && r->bIsDir;
}

// The parent row has no record and so gives an empty text in each column. Folders show no size.
QString CXListView::CellText(int row, int column) const
{
    QMutexLocker lock(&g_ListLock);
    const tagLSFILNFO *r = RowRecord(row);
    if (!r)
        return QString();
    switch (column) {
    case 0: return r->strName;
    case 1: return r->bIsDir ? QString() : FormatInt64(r->nSize);
    case 2: return FormatFileTime(r->tLastWrite);
    default: return QString();
    }
}

int CXListView::RowImage(int row) const
{
    QMutexLocker lock(&g_ListLock);
    // Tested before the lookup, since RowRecord gives null for row 0 and the row would get the
    // plain file image.
    if (row == 0)
        return CXImageList::IMG_PARENT;
    const tagLSFILNFO *r = RowRecord(row);
    if (!r)
        return CXImageList::IMG_FILE;
    if (r->bIsDir)
        return CXImageList::IMG_FOLDER;
    return EndsWithProgramExtension(r->strName) ? CXImageList::IMG_PROGRAM : CXImageList::IMG_FILE;
}

// Rebuilds the panel's selection from scratch. The rows are ascending, so a selected parent row
// comes first and ends the loop at once: rows 0, 3 and 5 give an empty selection, rows 3 and 5
// give two records.
void CXListView::CollectSelection()
{
    if (!m_pPanel)
        return;
    FileRecordArray &selection = m_pPanel->m_Selection;
    selection.clear();
    for (int row : SelectedRows()) {
        if (row == 0)
            break;
        if (const tagLSFILNFO *r = RowRecord(row))
            selection.append(*r);
    }
}

void CXListView::ShowSelectionStatus()
{
    int count = 0;
    int64_t total = 0;
    // Points to the last record counted, and is read only where the count is exactly 1, so it
    // cannot be null there.
    const tagLSFILNFO *one = nullptr;
    for (int row : SelectedRows()) {
        if (row == 0)
            break;
        if (const tagLSFILNFO *r = RowRecord(row)) {
            one = r;
            ++count;
            total += r->nSize;
        }
    }
    if (!m_pStatusBar)
        return;
    if (count == 1)
        m_pStatusBar->SetInfoText(FormatSize(one->nSize) + QStringLiteral(", ") + FormatFileTime(one->tLastWrite));
    else
        m_pStatusBar->SetInfoText(QStringLiteral("Selected %1 file(s), %2").arg(count).arg(FormatSize(total)));
}

// Starts at row 1 to leave out the parent row; with n = 5 it selects rows 1 to 4. Only the view's
// selection changes here: the panel's records follow when CollectSelection runs.
void CXListView::SelectAll()
{
    const int n = RowCount();
    if (n <= 1 || !selectionModel())
        return;
    selectionModel()->select(QItemSelection(m_pModel->index(1, 0), m_pModel->index(n - 1, CXListModel::COL_COUNT - 1)),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Both lists matter: a row that loses its selection leaves its frame line behind in the row above
// unless that line is repainted. For rows 4 to 6 it is the last line of row 3, where the delegate
// then checks row 4 again.
void CXListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // A marked row's frame reaches one pixel into the row above: that line changes with it.
    for (const QItemSelection *change : {&selected, &deselected})
        for (const QItemSelectionRange &range : *change)
            viewport()->update(QRect(0, rowViewportPosition(range.top()) - 1, viewport()->width(), 1));
}

// Repaints the full viewport, because the frame of a drop target also crosses into the row above.
void CXListView::SetRowDropHilited(int row, bool on)
{
    if (on)
        m_DropHilited.insert(row);
    else
        m_DropHilited.remove(row);
    viewport()->update();
}

// Takes the folder from the panel, so this can also move the list to another folder.
void CXListView::OnRefillList()
{
    if (m_pPanel)
        FillList(m_pPanel->m_strCurrentFolder, true);
}

// Modes 1 to 3 are the columns in one direction and 4 to 6 in the other. The flag turns over with
// each click, whichever column it is on: with the flag at 0 a click on Size gives 2, and the next
// click there gives 5.
void CXListView::OnColumnClick(int column)
{
    m_nSortMode = column + 1;
    if (m_nDescending) {
        m_nSortMode = column + 4;
        m_nDescending = 0;
    } else {
        m_nDescending = 1;
    }
    FillList(m_strFolder, false);
}

void CXListView::OnTimer()
{
    if (!m_pWatcher)
        return;
    // A current folder that another program removed and made again is followed from then on; its
    // first content comes with the refill below.
    if (m_bRewatchPending && platform::isFolder(m_strFolder)) {
        m_bRewatchPending = false;
        m_pWatcher->watch(m_strFolder);
    } else if (m_pWatcher->pendingChanges() == 0) {
        return;
    }
    // Taken before the folder is read, so a change that arrives during the refill is left for a
    // later tick.
    m_pWatcher->takeChanges();
    // A folder that another program deleted stays the current one: its item reads nothing and the
    // list shows the parent row alone, until the user goes elsewhere.
    if (m_pPanel && m_pPanel->m_hCurrentItem && m_pPanel->m_strCurrentFolder == m_strFolder)
        m_pPanel->m_pTreeView->RefreshItem(m_pPanel->m_hCurrentItem);
    FillList(m_strFolder, true);
}

// Empty on purpose of behaviour: the view's own version would move the current row and the
// selection to a name that starts with the typed letters.
void CXListView::keyboardSearch(const QString &)
{
}

void CXListView::OnLButtonDown(QMouseEvent *event)
{
    // The view must handle the press first, since it updates the selection that the next two calls
    // read.
    QTableView::mousePressEvent(event);
    CollectSelection();
    ShowSelectionStatus();
    // From now on a refill keeps what the user selected instead of returning to the name that was
    // pending.
    m_strNameToSelect.clear();
}

void CXListView::OnRButtonDown(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    ShowSelectionStatus();
    // The panel's records must match the row just clicked before the context menu opens.
    CollectSelection();
    if (m_pPanel)
        m_pPanel->ShowContextMenu(event->globalPosition().toPoint());
}

QString CXListView::ParentRowTarget() const
{
    return ParentFolderOf(m_strFolder, m_pPanel ? m_pPanel->m_strDriveRoot : QString());
}

void CXListView::OnLButtonDblClk(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (!m_pPanel)
        return;
    // The first selected row, which need not be the one under the cursor when Ctrl kept others.
    const QList<int> rows = SelectedRows();
    // With nothing selected the row is -1, for which RowRecord gives null. Both are passed on, and
    // DoubleClickAction decides what they mean.
    const int row = rows.isEmpty() ? -1 : rows.first();
    const ListDoubleClick action = DoubleClickAction(m_strFolder, m_pPanel->m_strDriveRoot, row, RowRecord(row));
    if (action.kind == ListDoubleClick::GO_TO_FOLDER)
        m_pPanel->GoToPath(action.path, true);
    else if (action.kind == ListDoubleClick::OPEN_FILE)
        platform::openWithDefaultApp(action.path);
}

void CXListView::mousePressEvent(QMouseEvent *event)
{
    // Only a left press is noted as the possible start of a drag, and it is noted before the view
    // changes the selection. Other buttons than left and right get the view's own handling.
    if (event->button() == Qt::LeftButton) {
        NoteDragPress(event->position().toPoint());
        OnLButtonDown(event);
    } else if (event->button() == Qt::RightButton)
        OnRButtonDown(event);
    else
        QTableView::mousePressEvent(event);
}

void CXListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event);
    else
        QTableView::mouseDoubleClickEvent(event);
}
