// The panel and its folder tree on a temporary tree: rooting, expanding, walking to a path, the
// notices of created and removed folders, and both panels kept in step.
#include "panelfixture.h"

#include "panels/cxbutton.h"
#include "panels/cxdrivebar.h"
#include "panels/cximagelist.h"
#include "panels/cxnavbar.h"
#include "panels/cxsplitter.h"
#include "panels/cxstatusbar.h"

#include "core/framefonts.h"
#include "core/settings.h"
#include "core/texthelpers.h"
#include "platform/dialogtemplate.h"
#include "platform/dirlist.h"
#include "platform/messagebox.h"
#include "platform/volumes.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QRubberBand>
#include <QTest>
#include <QTimer>
#include <QWindow>

using panelfixture::childNames;

class tst_CxxDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::TempTree> m_Tree;
    std::unique_ptr<QWidget> m_Frame;
    CxxDialog *m_Left = nullptr;
    CxxDialog *m_Right = nullptr;
    QStringList m_Notices; // the message boxes shown

    QString path(const QString &name = QString()) const { return m_Tree->path(name); }
    void mkdirs(std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            QVERIFY2(fixture::makeDir(path(QString::fromUtf8(n))), n);
    }
    QTreeWidgetItem *root(CxxDialog *p) const { return p->m_pTreeView->topLevelItem(0); }

private slots:
    void init()
    {
        m_Notices.clear();
        platform::setMessageBoxHook([this](const QString &text, unsigned) {
            m_Notices << text;
            return int(platform::IDOK);
        });
        m_Tree = std::make_unique<fixture::TempTree>();
        mkdirs({"v1", "v2", "v1/Alpha", "v1/beta", "v1/gamma", "v1/beta/deep", "v1/beta/deep/deeper", "v2/Other"});
        panelfixture::useVolumes({path("v1"), path("v2")});
        m_Frame = std::make_unique<QWidget>();
        m_Frame->resize(1000, 500);
        m_Left = new CxxDialog(m_Frame.get());
        m_Right = new CxxDialog(m_Frame.get());
        m_Left->setGeometry(0, 0, 500, 500);
        m_Right->setGeometry(500, 0, 500, 500);
        g_LeftPanel = m_Left;
        g_RightPanel = m_Right;
        m_Frame->show();
        m_Left->SetRoot(path("v1/"));
        m_Right->SetRoot(path("v2/"));
    }
    void cleanup()
    {
        g_LeftPanel = g_RightPanel = nullptr;
        m_Frame.reset();
        m_Tree.reset();
        platform::setMessageBoxHook({});
    }

    void rootingShowsTheVolume()
    {
        QTreeWidgetItem *r = root(m_Left);
        QCOMPARE(m_Left->m_pTreeView->topLevelItemCount(), 1);
        QCOMPARE(r->text(0), path("v1/"));
        QCOMPARE(CXTreeView::GetItemPath(r), path("v1/"));
        QCOMPARE(childNames(r), (QStringList{"Alpha", "beta", "gamma"}));
        QVERIFY(CXTreeView::IsExpanded(r));
        QCOMPARE(m_Left->m_hCurrentItem, r);
        QCOMPARE(m_Left->m_strCurrentFolder, path("v1/"));
        QCOMPARE(r->data(0, CXTreeView::RoleImage).toInt(), int(CXImageList::IMG_DRIVE));
        QCOMPARE(r->child(0)->data(0, CXTreeView::RoleSelectedImage).toInt(), int(CXImageList::IMG_OPEN_FOLDER));
        QTRY_COMPARE(m_Left->m_pListView->Folder(), path("v1/"));
        const platform::FreeSpace space = platform::freeSpace(path("v1/"));
        QCOMPARE(m_Left->m_pStatusBar->m_strInfo,
                 FormatSize(space.free) + QStringLiteral(" Free, ") + FormatSize(space.total) + QStringLiteral(" Total"));
        QCOMPARE(m_Left->m_pNavBar->m_nButtons, 1); // the volume root is one component
        // A volume that cannot be asked shows 0 and 0, not figures from elsewhere.
        m_Right->SetRoot(path("gone/"));
        QCOMPARE(m_Right->m_pStatusBar->m_strInfo, QStringLiteral("0 Bytes Free, 0 Bytes Total"));
    }

    void expandingReadsOnceAndAgainAfterCollapse()
    {
        CXTreeView *tree = m_Left->m_pTreeView;
        QTreeWidgetItem *beta = root(m_Left)->child(1);
        QVERIFY(!CXTreeView::IsExpandedOnce(beta));
        tree->Expand(beta, TVE_EXPAND);
        QCOMPARE(childNames(beta), QStringList{"deep"});
        QCOMPARE(m_Left->m_hCurrentItem, beta); // an item filled by its expansion becomes current
        QVERIFY(CXTreeView::IsExpandedOnce(beta));
        // Created meanwhile: not shown until the folder is read again.
        mkdirs({"v1/beta/Added"});
        tree->Expand(beta, TVE_EXPAND);
        QCOMPARE(childNames(beta), QStringList{"deep"});
        tree->Expand(beta, TVE_COLLAPSE);
        QCOMPARE(beta->childCount(), 0);
        QVERIFY(!CXTreeView::IsExpandedOnce(beta));
        tree->Expand(beta, TVE_EXPAND);
        QCOMPARE(childNames(beta), (QStringList{"Added", "deep"}));

        // No subfolders: nothing inserted, the item selected, and read again on every expansion.
        QTreeWidgetItem *alpha = root(m_Left)->child(0);
        tree->Expand(alpha, TVE_EXPAND);
        QCOMPARE(alpha->childCount(), 0);
        QCOMPARE(m_Left->m_hCurrentItem, alpha);
        QVERIFY(!CXTreeView::IsExpanded(alpha));
        mkdirs({"v1/Alpha/later"});
        tree->Expand(alpha, TVE_EXPAND);
        QCOMPARE(childNames(alpha), QStringList{"later"});

        // Collapsing the root rebuilds the whole tree: expanded, read afresh and selected.
        mkdirs({"v1/delta"});
        tree->Expand(root(m_Left), TVE_COLLAPSE);
        QCOMPARE(childNames(root(m_Left)), (QStringList{"Alpha", "beta", "delta", "gamma"}));
        QVERIFY(CXTreeView::IsExpanded(root(m_Left)));
        QCOMPARE(m_Left->m_hCurrentItem, root(m_Left));
        QTRY_COMPARE(m_Left->m_pListView->Folder(), path("v1/"));
    }

    // A folder that cannot be read: one on a share that does not answer says so, once a read, one
    // that is gone or refused says nothing; either way the item is selected and stays empty.
    void unreadableFolderOnAShareSaysSo_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("stale share") << int(ESTALE) << QStringList{QStringLiteral("Network Drive Not Available")};
        QTest::newRow("server down") << int(EHOSTDOWN) << QStringList{QStringLiteral("Network Drive Not Available")};
        QTest::newRow("gone") << int(ENOENT) << QStringList();
        QTest::newRow("refused") << int(EACCES) << QStringList();
    }
    void unreadableFolderOnAShareSaysSo()
    {
        QFETCH(int, error);
        QFETCH(QStringList, notices);
        const QString beta = path("v1/beta/");
        platform::setListFailureHook([&](const QString &folder) { return folder == beta ? error : 0; });
        QTreeWidgetItem *item = root(m_Left)->child(1);
        m_Left->m_pTreeView->Expand(item, TVE_EXPAND);
        platform::setListFailureHook({});
        QCOMPARE(m_Notices, notices);
        QCOMPARE(item->childCount(), 0);
        QCOMPARE(m_Left->m_hCurrentItem, item);
        QCOMPARE(m_Left->m_strCurrentFolder, beta);
    }

    void keysAndDoubleClickGoThroughTheAdapter()
    {
        CXTreeView *tree = m_Left->m_pTreeView;
        tree->setFocus();
        QTreeWidgetItem *beta = root(m_Left)->child(1);
        tree->SelectItem(beta);
        QTest::keyClick(tree, Qt::Key_Right);
        QCOMPARE(childNames(beta), QStringList{"deep"});
        QVERIFY(CXTreeView::IsExpanded(beta));
        QTest::keyClick(tree, Qt::Key_Left);
        QCOMPARE(beta->childCount(), 0);
        QTest::keyClick(tree, Qt::Key_Left);
        QCOMPARE(m_Left->m_hCurrentItem, root(m_Left));
        // The tree keeps its type-ahead for the letters that are no panel command: typing a name
        // moves to it, and the panel follows.
        QTest::keyClicks(tree, QStringLiteral("ga"));
        QCOMPARE(m_Left->m_hCurrentItem->text(0), QStringLiteral("gamma"));

        const QRect r = tree->visualItemRect(beta);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(childNames(beta), QStringList{"deep"});
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(beta->childCount(), 0);
    }

    void insertSortedFoldsAtoZ()
    {
        CXTreeView *tree = m_Left->m_pTreeView;
        QTreeWidgetItem *parent = root(m_Left);
        qDeleteAll(parent->takeChildren());
        for (const char *n : {"Alpha", "Beta", "gamma"})
            tree->InsertFolderItem(parent, QString::fromLatin1(n), 5, 7);
        tree->InsertSorted(parent, QStringLiteral("beta"), 5, 7);
        tree->InsertSorted(parent, QStringLiteral("Zeta"), 5, 7);
        tree->InsertSorted(parent, QStringLiteral("_under"), 5, 7);
        QCOMPARE(childNames(parent), (QStringList{"_under", "Alpha", "Beta", "beta", "gamma", "Zeta"}));
        // A name the parent holds already, exactly, is no new item.
        QCOMPARE(tree->InsertSorted(parent, QStringLiteral("Beta"), 5, 7), parent->child(2));
        QCOMPARE(parent->childCount(), 6);
        QTreeWidgetItem *empty = parent->child(0);
        tree->InsertSorted(empty, QStringLiteral("x"), 5, 7);
        QCOMPARE(childNames(empty), QStringList{"x"});
    }

    void walkingToAPath_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("selected"); // relative to the tree, empty for "nothing new"
        QTest::addColumn<bool>("told");        // whether a message says the folder is not there
        QTest::newRow("deep") << "v1/beta/deep/deeper/" << "v1/beta/deep/deeper/" << false;
        QTest::newRow("the root") << "v1/" << "v1/" << false;
        QTest::newRow("A-Z folded") << "v1/BETA/DEEP/" << "v1/beta/deep/" << false;
        QTest::newRow("no final slash") << "v1/beta" << "" << false;
        // Expanded for the first time on the way: the tree selects it while filling it.
        QTest::newRow("missing") << "v1/beta/none/" << "v1/beta/" << true;
        QTest::newRow("prefix of a sibling") << "v1/bet/" << "" << true;
    }
    void walkingToAPath()
    {
        QFETCH(QString, target);
        QFETCH(QString, selected);
        QFETCH(bool, told);
        m_Left->m_pTreeView->SelectItem(root(m_Left)->child(2)); // gamma, so "nothing new" shows
        const QString before = m_Left->m_strCurrentFolder;
        m_Left->GoToPath(path(target), true);
        QCOMPARE(m_Left->m_strCurrentFolder, selected.isEmpty() ? before : path(selected));
        QCOMPARE(CXTreeView::GetItemPath(m_Left->m_hCurrentItem), m_Left->m_strCurrentFolder);
        QTRY_COMPARE(m_Left->m_pListView->Folder(), m_Left->m_strCurrentFolder);
        QCOMPARE(m_Notices, told ? QStringList{path(target) + QStringLiteral("\nNo such file or directory")} : QStringList());
    }

    // A folder made while the panel showed another one: its parent's item was read before, so the
    // walk reads it again rather than stop, and leaves the rest of the tree as it was.
    void walkingToAFolderMadeSinceItsParentWasRead()
    {
        CXTreeView *tree = m_Left->m_pTreeView;
        QTreeWidgetItem *beta = root(m_Left)->child(1);
        tree->Expand(beta, TVE_EXPAND);
        tree->Expand(beta->child(0), TVE_EXPAND); // deep, with deeper under it
        m_Left->GoToPath(path("v1/gamma/"));
        mkdirs({"v1/beta/new", "v1/beta/new/inner", "v1/fresh"});
        m_Left->GoToPath(path("v1/beta/new/inner/"));
        QCOMPARE(m_Left->m_strCurrentFolder, path("v1/beta/new/inner/"));
        QCOMPARE(childNames(beta), (QStringList{"deep", "new"}));
        QCOMPARE(childNames(beta->child(0)), QStringList{"deeper"}); // still filled and expanded
        QVERIFY(CXTreeView::IsExpanded(beta->child(0)));
        // At the volume root too.
        m_Left->GoToPath(path("v1/fresh/"));
        QCOMPARE(m_Left->m_strCurrentFolder, path("v1/fresh/"));
        QCOMPARE(childNames(root(m_Left)), (QStringList{"Alpha", "beta", "fresh", "gamma"}));
        QVERIFY(m_Notices.isEmpty());
        // A folder that is gone says so, and the panel stays where the walk got to.
        QVERIFY(QDir(path("v1/fresh")).removeRecursively());
        m_Left->GoToPath(path("v1/gamma/"));
        m_Left->GoToPath(path("v1/fresh/x/"), true);
        QCOMPARE(m_Notices, QStringList{path("v1/fresh/x/") + QStringLiteral("\nNo such file or directory")});
        // A file in a folder's place is not a folder either.
        QVERIFY(fixture::writeFile(path("v1/gamma/file"), "x"));
        m_Left->GoToPath(path("v1/gamma/file/"), true);
        QCOMPARE(m_Notices.last(), path("v1/gamma/file/") + QStringLiteral("\nNot a directory"));
        // A refresh of a folder that another program removed walks as far as it can, silently.
        const int told = m_Notices.size();
        QVERIFY(fixture::makeDir(path("v1/gamma/brief")));
        m_Left->GoToPath(path("v1/gamma/brief/"));
        QVERIFY(QDir(path("v1/gamma/brief")).removeRecursively());
        m_Left->Reroot();
        QCOMPARE(m_Left->m_strCurrentFolder, path("v1/gamma/"));
        QCOMPARE(m_Notices.size(), told);
    }

    void exactCaseSiblingWinsAndOnlyAtoZFold()
    {
        mkdirs({"v1/Foo", "v1/foo", "v1/foo/in", "v1/\u00c4rger", "v1/Foo Bar"});
        m_Left->SetRoot(path("v1/"));
        m_Left->GoToPath(path("v1/foo/in/"));
        QCOMPARE(m_Left->m_strCurrentFolder, path("v1/foo/in/"));
        m_Left->GoToPath(path("v1/Foo/"));
        QCOMPARE(m_Left->m_strCurrentFolder, path("v1/Foo/"));
        // No exact match: the first sibling, in tree order, that folds to it.
        const QStringList names = childNames(root(m_Left));
        const QString first = names.indexOf(QStringLiteral("Foo")) < names.indexOf(QStringLiteral("foo")) ? "Foo" : "foo";
        m_Left->GoToPath(path("v1/FOO/"));
        QCOMPARE(m_Left->m_strCurrentFolder, path("v1/") + first + u'/');
        m_Left->GoToPath(path("v1/Foo Bar/"));
        QCOMPARE(m_Left->m_strCurrentFolder, path("v1/Foo Bar/"));
        const QString before = m_Left->m_strCurrentFolder;
        m_Left->GoToPath(path("v1/\u00e4rger/"));
        QCOMPARE(m_Left->m_strCurrentFolder, before);
    }

    void walkingToAnotherVolumeRootsItFirst()
    {
        m_Left->GoToPath(path("v2/Other/"));
        QCOMPARE(m_Left->m_strDriveRoot, path("v2/"));
        QCOMPARE(root(m_Left)->text(0), path("v2/"));
        QCOMPARE(m_Left->m_strCurrentFolder, path("v2/Other/"));
        // Refresh: rooted again and back at the same folder, with the tree read afresh.
        mkdirs({"v2/Other/fresh"});
        m_Left->RunCommand(MENU_ACTION_REFRESH, 0);
        QCOMPARE(m_Left->m_strCurrentFolder, path("v2/Other/"));
        QCOMPARE(childNames(m_Left->m_hCurrentItem), QStringList{"fresh"});
    }

    void namesOfAnyBytesBrowse()
    {
        const QString odd = platform::fromNativeName(QByteArray("caf\xe9 \\ \"q\"\nline"));
        QVERIFY(fixture::makeDir(path("v1/") + odd));
        QVERIFY(fixture::writeFile(path("v1/") + odd + QStringLiteral("/inside"), "x"));
        m_Left->SetRoot(path("v1/"));
        QVERIFY(childNames(root(m_Left)).contains(odd));
        m_Left->GoToPath(path("v1/") + odd + u'/');
        QCOMPARE(m_Left->m_strCurrentFolder, path("v1/") + odd + u'/');
        QTRY_COMPARE(panelfixture::rowNames(m_Left->m_pListView), QStringList{"inside"});
    }

    void createdFolderNotices()
    {
        QTreeWidgetItem *beta = root(m_Left)->child(1);
        // Never expanded: nothing to add; the next expansion reads it.
        mkdirs({"v1/beta/made"});
        m_Left->OnFolderCreated(path("v1/beta/made"));
        QCOMPARE(beta->childCount(), 0);
        m_Left->OnFolderCreated(path("v1/Zulu///"));
        QCOMPARE(childNames(root(m_Left)), (QStringList{"Alpha", "beta", "gamma", "Zulu"}));
        // A bare root is never shortened and names no new folder.
        m_Left->OnFolderCreated(path("v1/"));
        QCOMPARE(root(m_Left)->childCount(), 4);
        m_Left->OnFolderCreated(QStringLiteral("/elsewhere/x"));
        QCOMPARE(root(m_Left)->childCount(), 4);
        // Made by a copy, removed by another program while the tree still shows it, made again: one item.
        mkdirs({"v1/Zulu"});
        m_Left->OnFolderCreated(path("v1/Zulu"));
        QVERIFY(QDir().rmdir(path("v1/Zulu")));
        mkdirs({"v1/Zulu"});
        m_Left->OnFolderCreated(path("v1/Zulu/"));
        QCOMPARE(childNames(root(m_Left)), (QStringList{"Alpha", "beta", "gamma", "Zulu"}));
    }

    void removedItemNotices()
    {
        CXTreeView *tree = m_Left->m_pTreeView;
        QTreeWidgetItem *beta = root(m_Left)->child(1);
        tree->Expand(beta, TVE_EXPAND); // current is beta
        // Outside the current folder's subtree: left alone.
        m_Left->OnItemRemoved(path("v1/gamma/"));
        QCOMPARE(root(m_Left)->childCount(), 3);
        // A file path never matches a folder item.
        m_Left->OnItemRemoved(path("v1/beta/deep"));
        QCOMPARE(beta->childCount(), 1);
        m_Left->OnItemRemoved(path("v1/beta/deep/"));
        QCOMPARE(beta->childCount(), 0);
        // The current folder itself: its neighbour (the next sibling) becomes current and is shown.
        m_Left->OnItemRemoved(path("v1/beta/"));
        QCOMPARE(childNames(root(m_Left)), (QStringList{"Alpha", "gamma"}));
        QCOMPARE(m_Left->m_hCurrentItem->text(0), QStringLiteral("gamma"));
        QCOMPARE(m_Left->m_strCurrentFolder, path("v1/gamma/"));
        QTRY_COMPARE(m_Left->m_pListView->Folder(), path("v1/gamma/"));
        // The last child: the previous one.
        m_Left->OnItemRemoved(path("v1/gamma/"));
        QCOMPARE(m_Left->m_hCurrentItem->text(0), QStringLiteral("Alpha"));
        // An only child: its parent.
        m_Left->OnItemRemoved(path("v1/Alpha/"));
        QCOMPARE(m_Left->m_hCurrentItem, root(m_Left));
        QCOMPARE(m_Left->m_strCurrentFolder, path("v1/"));
    }

    void aGoneVolumeRootLeavesTheParentRowOnly()
    {
        // The right panel shows its root; removed by another program, it stays the current folder.
        QTRY_COMPARE(m_Right->m_pListView->Folder(), path("v2/"));
        QTRY_COMPARE(m_Right->m_pListView->RowCount(), 2);
        QVERIFY(QDir(path("v2")).removeRecursively());
        QTRY_COMPARE(m_Right->m_pListView->RowCount(), 1);
        QCOMPARE(m_Right->m_hCurrentItem, root(m_Right));
        QCOMPARE(m_Right->m_strCurrentFolder, path("v2/"));
    }

    void theOtherPanelHearsOfTheSameVolumeOnly()
    {
        m_Right->SetRoot(path("v1/"));
        QTreeWidgetItem *rightRoot = root(m_Right);
        m_Left->NotifyOtherPanel(WM_FOLDER_CREATED, path("v1/new"));
        QVERIFY(childNames(rightRoot).contains(QStringLiteral("new")));
        m_Left->NotifyOtherPanel(WM_FOLDER_CREATED, path("v2/new2"));
        QCOMPARE(rightRoot->childCount(), 4);
        m_Left->NotifyOtherPanel(WM_ITEM_REMOVED, path("v1/"));
        QCOMPARE(m_Right->m_pTreeView->topLevelItemCount(), 0);
        QCOMPARE(m_Right->m_hCurrentItem, nullptr);
        // A command on a panel whose tree is empty does not reach for a dead item.
        m_Right->RunCommand(MENU_ACTION_COPY_CLIP, 0);
    }

    // The active pane is the one with the keyboard focus; a pane is given the focus by its place or
    // by itself.
    void activePaneIsTheFocusedOne()
    {
        CXSplitter *splitter = m_Left->m_pSplitter;
        m_Frame->activateWindow();
        int row = -1, col = -1;
        splitter->SetActivePane(0, 1);
        QTRY_VERIFY(m_Left->m_pListView->hasFocus());
        QCOMPARE(splitter->GetActivePane(&row, &col), m_Left->m_pListView);
        QCOMPARE(row, 0);
        QCOMPARE(col, 1);
        splitter->SetActivePane(0, 1, m_Left->m_pTreeView);
        QTRY_VERIFY(m_Left->m_pTreeView->hasFocus());
        QCOMPARE(splitter->GetActivePane(&row, &col), m_Left->m_pTreeView);
        QCOMPARE(col, 0);
        QCOMPARE(splitter->GetActivePane(), m_Left->m_pTreeView);
        // Outside the panes (the filter box, the other panel) there is none, and nothing is stored.
        for (QWidget *other : {platform::findControl(m_Left, ID_FILTER_EDIT), static_cast<QWidget *>(m_Right->m_pListView)}) {
            other->setFocus();
            QTRY_VERIFY(other->hasFocus());
            row = col = -1;
            QCOMPARE(splitter->GetActivePane(&row, &col), nullptr);
            QCOMPARE(col, -1);
        }
        splitter->SetActivePane(0, 0);
        QTRY_VERIFY(m_Left->m_pTreeView->hasFocus());
    }

    // Dragging the bar between tree and list draws a tracker and lays the panes out at the release;
    // the bar keeps the mouse while it is dragged, over the list beyond its own edges, and the
    // splitter takes the keyboard focus, which goes back to the pane that had it when the drag
    // ends. Escape during the drag puts the tracker away and the release lays nothing out. The
    // mouse and the keys come through the window, as a user's do.
    void splitterTracksItsBarAndLaysOutAtTheRelease()
    {
        CXSplitter *splitter = m_Left->m_pSplitter;
        m_Frame->activateWindow();
        m_Left->m_pListView->setFocus();
        QTRY_VERIFY(m_Left->m_pListView->hasFocus());
        QSplitterHandle *bar = splitter->handle(1);
        QWindow *window = m_Frame->windowHandle();
        QVERIFY(window);
        const QList<int> before = splitter->sizes();
        const QPoint grip = bar->mapTo(m_Frame.get(), QPoint(bar->width() / 2, bar->height() / 2));
        const QPoint overList = grip + QPoint(80, 0);
        QWidget *viewport = m_Left->m_pListView->viewport();
        QWidget *under = m_Frame->childAt(overList);
        QVERIFY(under == viewport || viewport->isAncestorOf(under));
        const auto tracker = [splitter] {
            const auto *band = splitter->findChild<QRubberBand *>();
            return band && band->isVisible() ? band->geometry() : QRect();
        };
        // The tracker where the bar would go, 80 pixels on.
        const auto trackedOn = [&] { return tracker().isValid() && std::abs(tracker().center().x() - bar->geometry().center().x() - 80) <= 2; };

        QTest::mousePress(window, Qt::LeftButton, {}, grip);
        QVERIFY(splitter->hasFocus());
        QCOMPARE(splitter->GetActivePane(), nullptr);
        QTest::mouseMove(window, overList);
        // The tracker shows where the bar would go; the panes stay as they were.
        QVERIFY(trackedOn());
        QCOMPARE(splitter->sizes(), before);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!tracker().isValid());
        QTest::mouseMove(window, overList + QPoint(20, 0));
        QVERIFY(!tracker().isValid());
        QTest::mouseRelease(window, Qt::LeftButton, {}, overList + QPoint(20, 0));
        QCOMPARE(splitter->sizes(), before);
        QVERIFY(!tracker().isValid());
        QVERIFY(m_Left->m_pListView->hasFocus());

        // The next drag, begun from the tree, is tracked again, and laid out at its release; the
        // arrow keys move in the tree again.
        m_Left->FocusTree();
        QTRY_VERIFY(m_Left->m_pTreeView->hasFocus());
        QTest::mousePress(window, Qt::LeftButton, {}, grip);
        QVERIFY(splitter->hasFocus());
        QTest::mouseMove(window, overList);
        QVERIFY(trackedOn());
        QCOMPARE(splitter->sizes(), before);
        QTest::mouseRelease(window, Qt::LeftButton, {}, overList);
        QCOMPARE(splitter->sizes().value(0), before.value(0) + 80);
        QVERIFY(!tracker().isValid());
        QVERIFY(m_Left->m_pTreeView->hasFocus());
        m_Left->m_pListView->setFocus();
        QTRY_VERIFY(m_Left->m_pListView->hasFocus());

        // A window that takes the mouse during a drag (a confirmation the keys asked for, a popup
        // menu) ends it: the tracker goes at once and nothing is laid out, whether the release comes
        // to that window or after it closed; the next drag is tracked as ever.
        for (const bool popup : {false, true}) {
            // The window a closed dialog stood in front of is the active one again.
            m_Frame->activateWindow();
            QTRY_VERIFY(m_Frame->isActiveWindow());
            const QList<int> now = splitter->sizes();
            const QPoint at = bar->mapTo(m_Frame.get(), QPoint(bar->width() / 2, bar->height() / 2));
            const QPoint over = at + QPoint(80, 0);
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            QTest::mouseMove(window, over);
            QVERIFY(trackedOn());
            bool seen = false;
            QTimer::singleShot(0, this, [&] {
                QWidget *other = popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
                QVERIFY(other);
                seen = true;
                const bool gone = QTest::qWaitFor([&] { return !tracker().isValid(); }, 1000);
                QTest::mouseRelease(other->windowHandle(), Qt::LeftButton, {}, QPoint(2, 2));
                other->close();
                QVERIFY2(gone, "the tracker stays while another window has the mouse");
            });
            if (popup) {
                QMenu menu;
                menu.addAction(QStringLiteral("Open"));
                menu.exec(m_Frame->mapToGlobal(over));
            } else {
                QDialog confirmation(m_Frame.get());
                confirmation.setModal(true);
                confirmation.exec();
            }
            QVERIFY(seen);
            QVERIFY(!tracker().isValid());
            m_Frame->activateWindow();
            QTRY_VERIFY(m_Left->m_pListView->hasFocus());
            QTest::mouseMove(window, over + QPoint(20, 0));
            QTest::mouseClick(window, Qt::LeftButton, {}, over + QPoint(20, 0));
            QVERIFY(!tracker().isValid());
            QCOMPARE(splitter->sizes(), now);
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            QTest::mouseMove(window, at + QPoint(-30, 0));
            QVERIFY(tracker().isValid());
            QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(-30, 0));
            QCOMPARE(splitter->sizes().value(0), now.value(0) - 30);
            QVERIFY(!tracker().isValid());
        }
    }

    // What the panel draws itself, as a screen reader reads it: which panel it is, the parent row,
    // where each path button goes, the tree's hidden header, the bar between tree and list, and the
    // status line's texts.
    void aScreenReaderReadsWhatThePanelDraws()
    {
        const auto named = [](QObject *object) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
            return iface ? iface->text(QAccessible::Name) : QStringLiteral("(none)");
        };
        QCOMPARE(named(m_Left), QStringLiteral("Left panel"));
        QCOMPARE(named(m_Right), QStringLiteral("Right panel"));

        m_Left->GoToPath(path("v1/beta/"));
        QTRY_COMPARE(m_Left->m_pListView->Folder(), path("v1/beta/"));
        auto *table = QAccessible::queryAccessibleInterface(m_Left->m_pListView)->tableInterface();
        QVERIFY(table);
        QAccessibleInterface *parentRow = table->cellAt(0, 0);
        QVERIFY(parentRow);
        QCOMPARE(parentRow->text(QAccessible::Name), QStringLiteral(".."));
        QCOMPARE(parentRow->text(QAccessible::Description), path("v1/"));
        QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("deep"));

        const QList<CXButton *> &buttons = m_Left->m_pNavBar->m_Buttons;
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(QAccessible::queryAccessibleInterface(buttons[0])->text(QAccessible::Description), path("v1/"));
        QCOMPARE(QAccessible::queryAccessibleInterface(buttons[1])->text(QAccessible::Description), path("v1/beta/"));

        // The header is hidden, and still one of the tree's children.
        QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(m_Left->m_pTreeView);
        QStringList headers;
        for (int i = 0; i < tree->childCount(); ++i)
            if (tree->child(i)->role() == QAccessible::ColumnHeader)
                headers << tree->child(i)->text(QAccessible::Name);
        QCOMPARE(headers, QStringList{QStringLiteral("Folders")});

        QVERIFY(!named(m_Left->m_pSplitter->handle(1)).isEmpty());

        m_Left->m_pStatusBar->SetInfoText(QStringLiteral("1.00GB Free, 2.00GB Total"));
        m_Left->m_pStatusBar->SetTotalText(QStringLiteral("Total 3 file(s) 7.50KB"));
        QCOMPARE(named(m_Left->m_pStatusBar), QStringLiteral("1.00GB Free, 2.00GB Total; Total 3 file(s) 7.50KB"));
    }

    // Where OnSize puts the children, at two sizes (a narrow one puts the filter partly outside the
    // left edge) and with two template faces: the one drawn for "Segoe UI", taller than the face the
    // template was laid out for, and a shorter one. The bars hold their buttons whole above the
    // splitter, and no child lies over another.
    void childrenPlacedBySize_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QSize>("size");
        QTest::newRow("substitute face, wide") << QString() << QSize(640, 420);
        QTest::newRow("substitute face, narrow") << QString() << QSize(230, 150);
        QTest::newRow("short face, wide") << QStringLiteral("DejaVu Sans Mono") << QSize(640, 420);
        QTest::newRow("short face, narrow") << QStringLiteral("DejaVu Sans Mono") << QSize(230, 150);
    }
    void childrenPlacedBySize()
    {
        QFETCH(QString, face);
        QFETCH(QSize, size);
        UseFaceSubstitutes();
        const QString usual = QFont::substitute(QStringLiteral("Segoe UI"));
        if (!face.isEmpty()) {
            QFont::removeSubstitutions(QStringLiteral("Segoe UI"));
            QFont::insertSubstitution(QStringLiteral("Segoe UI"), face);
        }
        const int baseHeight = platform::dialogBaseUnits(TemplateFont()).y;
        QWidget frame;
        auto *panel = new CxxDialog(&frame);
        frame.resize(size);
        panel->setGeometry(QRect(QPoint(0, 0), size));
        frame.show();
        panel->SetRoot(path("v1/"));
        panel->GoToPath(path("v1/beta/deep/"));
        QFont::removeSubstitutions(QStringLiteral("Segoe UI"));
        QFont::insertSubstitution(QStringLiteral("Segoe UI"), usual);
        const int cx = size.width(), cy = size.height();
        QVERIFY2(face.isEmpty() ? baseHeight > 15 : baseHeight < 15, qPrintable(QString::number(baseHeight)));

        const QRect drive = panel->m_pDriveBar->geometry();
        const QRect nav = panel->m_pNavBar->geometry();
        const QRect splitter = panel->m_pSplitter->geometry();
        auto *label = platform::findControl(panel, ID_FILTER_LABEL);
        auto *edit = platform::findControl(panel, ID_FILTER_EDIT);
        const QRect status = panel->m_pStatusBar->geometry();
        // The bars run from their areas' left edge (2 pixels in) to the panel's right edge, the
        // drive bar from the top.
        QCOMPARE(drive.topLeft(), QPoint(2, 0));
        QCOMPARE(drive.right(), cx - 1);
        QCOMPARE(nav.left(), 2);
        QCOMPARE(nav.right(), cx - 1);
        // The splitter from y 58 to 50 pixels above the bottom, the filter and the status line below.
        QCOMPARE(splitter, QRect(0, 58, cx, cy - 50 - 58));
        QCOMPARE(label->geometry().right(), cx - 215);
        QCOMPARE(label->y(), cy - 45);
        QCOMPARE(label->height(), 20);
        QVERIFY(label->width() >= label->sizeHint().width());
        QCOMPARE(edit->geometry(), QRect(cx - 210, cy - 48, 200, 20));
        QCOMPARE(status, QRect(0, cy - 25, cx, 25));
        // Each bar holds its buttons whole: 30 high from y 1, 20 high from y 2.
        QCOMPARE(panel->m_pDriveBar->ButtonCount(), 2);
        for (int i = 0; i < panel->m_pDriveBar->ButtonCount(); ++i) {
            const QRect b = panel->m_pDriveBar->Button(i)->geometry();
            QCOMPARE(b.top(), 1);
            QCOMPARE(b.height(), 30);
            QVERIFY2(QRect(QPoint(0, 0), drive.size()).contains(b), qPrintable(QStringLiteral("drive button %1").arg(i)));
        }
        QCOMPARE(panel->m_pNavBar->m_nButtons, 3);
        for (const CXButton *b : panel->m_pNavBar->m_Buttons) {
            QCOMPARE(b->geometry().top(), 2);
            QCOMPARE(b->height(), 20);
            QVERIFY2(nav.height() >= 22, qPrintable(QStringLiteral("path bar %1 high").arg(nav.height())));
        }
        // No child over another.
        const QList<QPair<QString, QRect>> children = {
            {QStringLiteral("drive bar"), drive}, {QStringLiteral("path bar"), nav}, {QStringLiteral("splitter"), splitter},
            {QStringLiteral("filter label"), label->geometry()}, {QStringLiteral("filter box"), edit->geometry()},
            {QStringLiteral("status line"), status}};
        for (qsizetype i = 0; i < children.size(); ++i)
            for (qsizetype j = i + 1; j < children.size(); ++j)
                QVERIFY2(!children[i].second.intersects(children[j].second),
                         qPrintable(children[i].first + QStringLiteral(" lies over the ") + children[j].first));
    }
};

QTEST_MAIN(tst_CxxDialog)
#include "tst_cxxdialog.moc"
