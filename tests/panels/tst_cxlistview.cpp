// The file list on a temporary folder: rows, sorting, filtering, the selection across refills, the
// status texts, images, no keyboard search, and changes made by another process.
#include "panelfixture.h"

#include "panels/cximagelist.h"
#include "panels/cxlistmodel.h"
#include "panels/cxstatusbar.h"

#include "core/texthelpers.h"
#include "platform/launcher.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

using panelfixture::rowNames;

// Each test starts from the same tree and a freshly shown panel, built by init() and torn down by
// cleanup(). The tests then drive the list directly or through mouse, keys and shell commands, and
// read the outcome back from the list, the status bar, the tree and the panel's members. Row
// numbers in the tests count the parent row as 0, while rowNames() leaves that row out, so a name
// at index i of rowNames() stands in row i + 1.
class tst_CXListView : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::TempTree> m_Tree;
    // Declared after the tree, so that even without cleanup() the panel would be destroyed while
    // its folder still exists.
    std::unique_ptr<CxxDialog> m_Panel;
    // Borrowed from the panel, so it is valid only from init() until cleanup() resets the panel.
    CXListView *m_List = nullptr;

    QString path(const QString &name = QString()) const { return m_Tree->path(name); }
    // Writes size bytes and then sets the modification time, in whole seconds. The time has to
    // come second, since writing the content would set it to the present again.
    void file(const QString &name, qsizetype size, int64_t mtime)
    {
        QVERIFY(fixture::writeFile(path(name), QByteArray(size, 'x')));
        // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
        // modification time that the list shows and sorts by.
        const timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
        QVERIFY(::utimensat(AT_FDCWD, fixture::native(path(name)).constData(), times, 0) == 0);
    }
    // Replaces the selection with the rows whose text equals one of the names, case included. A
    // name with no row is passed over silently. It works through the selection model and sends no
    // mouse event, which matters where a test depends on whether the list has been clicked.
    void selectNames(const QStringList &names)
    {
        m_List->clearSelection();
        for (int r = 0; r < m_List->RowCount(); ++r)
            if (names.contains(m_List->RowText(r)))
                m_List->selectionModel()->select(m_List->model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList selectedNames() const
    {
        QStringList names;
        for (int r : m_List->SelectedRows())
            names << m_List->RowText(r);
        return names;
    }
    // Runs the script in a separate process and waits for it to end, so the change is complete on
    // disk when this returns. Callers put paths in single quotes, as names may hold spaces.
    static void sh(const QString &script)
    {
        QCOMPARE(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), script}), 0);
    }

private slots:
    void init()
    {
        m_Tree = std::make_unique<fixture::TempTree>();
        QVERIFY(fixture::makeDir(path("v")));
        QVERIFY(fixture::makeDir(path("v/jpeg stuff")));
        QVERIFY(fixture::makeDir(path("v/Sub")));
        // A folder with a program's extension, to show that being a folder decides the image
        // before the name does.
        QVERIFY(fixture::makeDir(path("v/tools.exe")));
        // Sizes and times are chosen so that name, size and time each give a different order. By
        // size it is 1, 10, 100, 2560, 5000; by time, newest first, it is run.Cmd, Photo.JPG,
        // SETUP.EXE, readme.txt, a.exe.txt.
        file(QStringLiteral("v/Photo.JPG"), 2560, 1600000300);
        file(QStringLiteral("v/readme.txt"), 100, 1600000100);
        file(QStringLiteral("v/SETUP.EXE"), 5000, 1600000200);
        file(QStringLiteral("v/run.Cmd"), 10, 1600000400);
        file(QStringLiteral("v/a.exe.txt"), 1, 1600000000);
        panelfixture::useVolumes({path("v")});
        m_Panel = std::make_unique<CxxDialog>();
        m_Panel->resize(700, 500);
        m_Panel->show();
        m_List = m_Panel->m_pListView;
        m_Panel->SetRoot(path("v/"));
        // Waits with the event loop running until the list has taken the folder; the tests rely on
        // the rows being there from the start.
        QTRY_COMPARE(m_List->Folder(), path("v/"));
    }
    // The panel goes first, because it still shows and watches a folder inside the tree that is
    // deleted next.
    void cleanup()
    {
        m_Panel.reset();
        m_Tree.reset();
    }

    void rowsImagesAndTotals()
    {
        QCOMPARE(rowNames(m_List),
                 (QStringList{"jpeg stuff", "Sub", "tools.exe", "a.exe.txt", "Photo.JPG", "readme.txt", "run.Cmd", "SETUP.EXE"}));
        QCOMPARE(m_List->RowImage(0), int(CXImageList::IMG_PARENT));
        QCOMPARE(m_List->CellText(0, 0), QString());
        // Starts at row 1 to leave the parent row out; -1 means that no row bears the name.
        const auto imageOf = [this](const QString &name) {
            for (int r = 1; r < m_List->RowCount(); ++r)
                if (m_List->RowText(r) == name)
                    return m_List->RowImage(r);
            return -1;
        };
        QCOMPARE(imageOf(QStringLiteral("SETUP.EXE")), int(CXImageList::IMG_PROGRAM));
        QCOMPARE(imageOf(QStringLiteral("run.Cmd")), int(CXImageList::IMG_PROGRAM));
        // Only the last extension counts, so .exe in the middle of a name does not make a program.
        QCOMPARE(imageOf(QStringLiteral("a.exe.txt")), int(CXImageList::IMG_FILE));
        QCOMPARE(imageOf(QStringLiteral("tools.exe")), int(CXImageList::IMG_FOLDER));
        // Size and time columns: a folder shows no size, every row its time.
        QCOMPARE(m_List->CellText(2, 1), QString());
        QCOMPARE(m_List->CellText(8, 1), QStringLiteral("5,000"));
        QCOMPARE(m_List->CellText(8, 2), FormatFileTime(1600000200));
        QCOMPARE(m_List->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Modified"));
        // Folders count with size 0, whatever their entries take on disk.
        QCOMPARE(m_List->RowRecord(2)->nSize, 0);
        // The count of 8 is three folders and five files, without the parent row; the sizes add up
        // to 7671 bytes from the files alone.
        QCOMPARE(m_Panel->m_pStatusBar->m_strTotal,
                 QStringLiteral("Total 8 file(s) %1").arg(FormatSize(2560 + 100 + 5000 + 10 + 1)));
        for (const QPixmap *p : {&CXImageList::Get(0), &CXImageList::Get(13)}) {
            QCOMPARE(p->size(), QSize(16, 16));
            QVERIFY(p->hasAlphaChannel());
        }
        // Images run from 0 to 13; the first index past the end gives a null pixmap.
        QVERIFY(CXImageList::Get(14).isNull());
    }

    void emptyAndMissingFolders()
    {
        QVERIFY(fixture::makeDir(path("v/empty")));
        m_List->FillList(path("v/empty/"), true);
        QCOMPARE(m_List->RowCount(), 1);
        QCOMPARE(m_Panel->m_pStatusBar->m_strTotal, QStringLiteral("Total 0 file(s) 0 Bytes"));
        // A folder that does not exist is shown like an empty one: the parent row alone and a zero
        // total.
        m_List->FillList(path("v/none/"), true);
        QCOMPARE(m_List->RowCount(), 1);
        QCOMPARE(m_Panel->m_pStatusBar->m_strTotal, QStringLiteral("Total 0 file(s) 0 Bytes"));
    }

    void columnClicksSort()
    {
        QHeaderView *header = m_List->horizontalHeader();
        // Emits the header's own signal, so the test needs no pixel position for a column.
        const auto click = [header](int section) { emit header->sectionClicked(section); };
        // The rows already stand in name order after the first fill, yet the first click must give
        // ascending order and only the second turns it round.
        click(0);
        QCOMPARE(m_List->SortMode(), int(SORT_NAME));
        click(0);
        QCOMPARE(m_List->SortMode(), int(SORT_NAME_DESC));
        // mid(3) skips the three folders, which come first, and leaves the five files.
        QCOMPARE(rowNames(m_List).mid(3),
                 (QStringList{"SETUP.EXE", "run.Cmd", "readme.txt", "Photo.JPG", "a.exe.txt"}));
        click(1);
        QCOMPARE(m_List->SortMode(), int(SORT_SIZE));
        QCOMPARE(rowNames(m_List).mid(3),
                 (QStringList{"a.exe.txt", "run.Cmd", "readme.txt", "Photo.JPG", "SETUP.EXE"}));
        // Unlike name and size, the time column starts descending, with the newest file on top.
        click(2);
        QCOMPARE(m_List->SortMode(), int(SORT_TIME_DESC));
        QCOMPARE(rowNames(m_List).mid(3),
                 (QStringList{"run.Cmd", "Photo.JPG", "SETUP.EXE", "readme.txt", "a.exe.txt"}));
        // Folders stay ahead of files whatever the order.
        const QStringList names = rowNames(m_List);
        // Compared as a set, because the order among the folders themselves is not laid down here.
        QCOMPARE(QSet<QString>(names.begin(), names.begin() + 3), (QSet<QString>{"jpeg stuff", "Sub", "tools.exe"}));
    }

    void filterKeepsMatchesFoldedAtoZ()
    {
        // The filter box is read only at a fill.
        m_Panel->m_pFilterEdit->setText(QStringLiteral("JP"));
        // Eight entries and the parent row: setting the text alone has hidden nothing.
        QCOMPARE(m_List->RowCount(), 9);
        for (const char *f : {"JP", "jp"}) {
            m_Panel->m_pFilterEdit->setText(QString::fromLatin1(f));
            m_List->FillList(m_List->Folder(), false);
            // The match may lie anywhere in the name and ignores case, and folders are filtered
            // like files.
            QCOMPARE(rowNames(m_List), (QStringList{"jpeg stuff", "Photo.JPG"}));
        }
        // Enter in the filter box refilters without reading the disk.
        m_Panel->m_pFilterEdit->setText(QStringLiteral("read"));
        m_Panel->m_pFilterEdit->setFocus();
        QTest::keyClick(m_Panel->m_pFilterEdit, Qt::Key_Return);
        QCOMPARE(rowNames(m_List), QStringList{"readme.txt"});
    }

    void selectionKeptAcrossRefills()
    {
        selectNames({QStringLiteral("Sub"), QStringLiteral("readme.txt"), QStringLiteral("SETUP.EXE")});
        // The renamed file must drop out of the selection, since entries are found again by name.
        QVERIFY(::rename(fixture::native(path("v/SETUP.EXE")).constData(), fixture::native(path("v/setup2.exe")).constData()) == 0);
        // This name sorts ahead of the other files and moves readme.txt from row 6 to row 7. A
        // selection kept by row number would now fall on Photo.JPG.
        file(QStringLiteral("v/0new"), 1, 1);
        m_List->FillList(m_List->Folder(), true);
        QCOMPARE(selectedNames(), (QStringList{"Sub", "readme.txt"}));
        // Another folder: the entries bearing the same names are selected there.
        QVERIFY(fixture::makeDir(path("v/Sub/Sub")));
        file(QStringLiteral("v/Sub/readme.txt"), 1, 1);
        file(QStringLiteral("v/Sub/other"), 1, 1);
        m_List->FillList(path("v/Sub/"), true);
        QCOMPARE(selectedNames(), (QStringList{"Sub", "readme.txt"}));
        // A name to select wins over the selection, and stays until a click in the list.
        m_List->FillList(path("v/"), true);
        m_Panel->SetNameToSelect(QStringLiteral("run.Cmd"));
        selectNames({QStringLiteral("Sub")});
        m_List->FillList(m_List->Folder(), true);
        QCOMPARE(selectedNames(), QStringList{"run.Cmd"});
        // Selecting through the model is no click, so the name to select still wins at the next
        // fill.
        selectNames({QStringLiteral("Sub")});
        m_List->FillList(m_List->Folder(), true);
        QCOMPARE(selectedNames(), QStringList{"run.Cmd"});
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the list widget.
        QTest::mouseClick(m_List->viewport(), Qt::LeftButton, {}, m_List->visualRect(m_List->model()->index(2, 0)).center());
        QVERIFY(m_List->m_strNameToSelect.isEmpty());
    }

    void selectionStatusTexts()
    {
        selectNames({QStringLiteral("Photo.JPG")});
        m_List->ShowSelectionStatus();
        // A single file shows its size and time: 2560 / 1024 gives 2.50KB.
        QCOMPARE(m_Panel->m_pStatusBar->m_strInfo, QStringLiteral("2.50KB, ") + FormatFileTime(1600000300));
        selectNames({QStringLiteral("Photo.JPG"), QStringLiteral("SETUP.EXE")});
        m_List->ShowSelectionStatus();
        QCOMPARE(m_Panel->m_pStatusBar->m_strInfo, QStringLiteral("Selected 2 file(s), ") + FormatSize(7560));
        selectNames({QStringLiteral("Sub"), QStringLiteral("Photo.JPG")});
        m_List->ShowSelectionStatus();
        // The folder is counted but adds nothing to the size, so two entries still give 2.50KB.
        QCOMPARE(m_Panel->m_pStatusBar->m_strInfo, QStringLiteral("Selected 2 file(s), 2.50KB"));
        selectNames({QStringLiteral("Sub")});
        m_List->ShowSelectionStatus();
        // Only the start is compared, because the folder's time is whatever it was when init()
        // made it.
        QVERIFY(m_Panel->m_pStatusBar->m_strInfo.startsWith(QStringLiteral("0 Bytes, ")));
        selectNames({QStringLiteral("Photo.JPG"), QStringLiteral("SETUP.EXE")});
        m_List->CollectSelection();
        QCOMPARE(m_Panel->m_Selection.size(), 2);
        QCOMPARE(m_Panel->m_Selection[0].strName, QStringLiteral("Photo.JPG"));
        // The parent row among them: nothing is collected.
        m_List->selectionModel()->select(m_List->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_List->ShowSelectionStatus();
        // Two files are still selected, but the parent row among them brings both the count and
        // the size to zero.
        QCOMPARE(m_Panel->m_pStatusBar->m_strInfo, QStringLiteral("Selected 0 file(s), 0 Bytes"));
        m_List->CollectSelection();
        QVERIFY(m_Panel->m_Selection.isEmpty());
        // A selects every row but the parent row, which keeps its state.
        m_List->setFocus();
        m_List->clearSelection();
        QTest::keyClick(m_List, Qt::Key_A);
        QCOMPARE(m_List->SelectedRows().size(), m_List->RowCount() - 1);
        QVERIFY(!m_List->SelectedRows().contains(0));
    }

    void typingDoesNotJumpToARow()
    {
        m_List->setFocus();
        m_List->setCurrentIndex(m_List->model()->index(1, 0));
        // Letters that are no panel command, and the start of a row's name.
        QTest::keyClicks(m_List, QStringLiteral("sub"));
        // A keyboard search for these letters would have moved from row 1 to Sub in row 2.
        QCOMPARE(m_List->currentIndex().row(), 1);
    }

    void doubleClicksBrowse()
    {
        // Clears the selection first, so that the row clicked is the only one selected and thus
        // the one acted on.
        const auto dclick = [this](int row) {
            m_List->clearSelection();
            const QPoint p = m_List->visualRect(m_List->model()->index(row, 0)).center();
            QTest::mouseDClick(m_List->viewport(), Qt::LeftButton, {}, p);
        };
        dclick(2); // Sub
        // The panel's folder has changed by the time the click returns, while the list is polled
        // for, as it may follow later.
        QCOMPARE(m_Panel->m_strCurrentFolder, path("v/Sub/"));
        QTRY_COMPARE(m_List->Folder(), path("v/Sub/"));
        dclick(0); // up to the volume root, and no further
        QTRY_COMPARE(m_List->Folder(), path("v/"));
        dclick(0);
        QTRY_COMPARE(m_Panel->m_strCurrentFolder, path("v/"));

        // With Ctrl keeping an earlier row, the first selected row is acted on, not the one clicked.
        selectNames({QStringLiteral("Sub")});
        const QPoint readme = m_List->visualRect(m_List->model()->index(rowNames(m_List).indexOf(u"readme.txt") + 1, 0)).center();
        // Sub in row 2 stays selected beside readme.txt in row 6, and the upper one is opened.
        QTest::mouseDClick(m_List->viewport(), Qt::LeftButton, Qt::ControlModifier, readme);
        QCOMPARE(m_Panel->m_strCurrentFolder, path("v/Sub/"));
        dclick(0);
        QTRY_COMPARE(m_List->Folder(), path("v/"));

        // A file opens through the launcher; a program file is run in the list's folder.
        sh(QStringLiteral("printf '#!/bin/sh\\n' > '%1'; chmod 755 '%1'").arg(path("v/tool.sh")));
        QTRY_VERIFY_WITH_TIMEOUT(rowNames(m_List).contains(QStringLiteral("tool.sh")), 1000);
        QList<platform::LaunchRecord> starts;
        // The hook holds a reference to the local list, so it must be removed before this function
        // returns. That happens right after the click, ahead of the checks, as a failing check
        // would leave the function early.
        platform::setLaunchHook([&starts](const platform::LaunchRecord &r) { starts << r; });
        dclick(rowNames(m_List).indexOf(u"tool.sh") + 1);
        platform::setLaunchHook({});
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts[0].program, path("v/tool.sh"));
        // The working directory is given without the trailing slash that the panel's folder
        // carries.
        QCOMPARE(starts[0].workingDir, path("v"));
        QCOMPARE(m_Panel->m_strCurrentFolder, path("v/"));
    }

    void changesByAnotherProcessShowWithinASecond()
    {
        selectNames({QStringLiteral("readme.txt")});
        sh(QStringLiteral("touch '%1'").arg(path("v/made-elsewhere")));
        QTRY_VERIFY_WITH_TIMEOUT(rowNames(m_List).contains(QStringLiteral("made-elsewhere")), 1000);
        QCOMPARE(selectedNames(), QStringList{"readme.txt"});
        sh(QStringLiteral("mv '%1' '%2'").arg(path("v/made-elsewhere"), path("v/renamed-elsewhere")));
        QTRY_VERIFY_WITH_TIMEOUT(rowNames(m_List).contains(QStringLiteral("renamed-elsewhere")), 1000);
        // No waiting here: the refresh that brings in the new name must also have dropped the old
        // one.
        QVERIFY(!rowNames(m_List).contains(QStringLiteral("made-elsewhere")));
        sh(QStringLiteral("rm '%1'").arg(path("v/renamed-elsewhere")));
        QTRY_VERIFY_WITH_TIMEOUT(!rowNames(m_List).contains(QStringLiteral("renamed-elsewhere")), 1000);
        // A new subfolder shows in the tree under the current item too.
        sh(QStringLiteral("mkdir '%1'").arg(path("v/newdir")));
        QTRY_VERIFY_WITH_TIMEOUT(panelfixture::childNames(m_Panel->m_hCurrentItem).contains(QStringLiteral("newdir")), 1000);
        QCOMPARE(selectedNames(), QStringList{"readme.txt"});
    }

    void writesDoNotRefresh()
    {
        selectNames({QStringLiteral("readme.txt")});
        // Row 6 is readme.txt in the name order of the first fill.
        const int64_t before = m_List->RowRecord(6)->nSize;
        // The file grows from 100 to 105 bytes and changes its mode, but no entry is added,
        // removed or renamed, so the row must go on showing 100.
        sh(QStringLiteral("echo more >> '%1'; chmod 600 '%1'").arg(path("v/readme.txt")));
        QTest::qWait(700); // UNAVOIDABLE: a refresh would come with the next 500 ms tick
        QCOMPARE(m_List->RowRecord(6)->nSize, before);
    }

    // Another program deletes the shown folder: the panel keeps it, with the parent row alone, and
    // the tree still points at its item. Alike for a folder inside the volume and the volume root.
    void theWatchedFolderItselfRemoved()
    {
        QVERIFY(fixture::makeDir(path("v/doomed")));
        QVERIFY(fixture::makeDir(path("v/doomed/inner")));
        QVERIFY(fixture::writeFile(path("v/doomed/f"), "x"));
        m_Panel->SetRoot(path("v/"));
        m_Panel->GoToPath(path("v/doomed/"));
        QTRY_COMPARE(rowNames(m_List), (QStringList{"inner", "f"}));
        sh(QStringLiteral("rm -r '%1'").arg(path("v/doomed")));
        QTRY_COMPARE_WITH_TIMEOUT(m_List->RowCount(), 1, 1500);
        QCOMPARE(m_Panel->m_strCurrentFolder, path("v/doomed/"));
        QCOMPARE(m_List->Folder(), path("v/doomed/"));
        QCOMPARE(CXTreeView::GetItemPath(m_Panel->m_hCurrentItem), path("v/doomed/"));
        // The item for inner must go with the folder, while the item for doomed stays current.
        QCOMPARE(m_Panel->m_hCurrentItem->childCount(), 0);
        QTest::qWait(700); // UNAVOIDABLE: the next ticks must not move the panel either
        QCOMPARE(m_Panel->m_strCurrentFolder, path("v/doomed/"));
        // Made again by another program, it is followed again: its content shows, and so does what
        // comes after.
        QVERIFY(fixture::makeDir(path("v/doomed")));
        QVERIFY(fixture::writeFile(path("v/doomed/back"), "x"));
        // The folder and its file are made in two steps, so a refresh may see the folder empty
        // first; polling allows for that.
        QTRY_COMPARE_WITH_TIMEOUT(rowNames(m_List), QStringList{"back"}, 1500);
        // A second change shows that the new folder is really being watched, and was not just read
        // once when it came back.
        QVERIFY(fixture::writeFile(path("v/doomed/later"), "x"));
        QTRY_COMPARE_WITH_TIMEOUT(rowNames(m_List), (QStringList{"back", "later"}), 1500);

        // The volume root, a plain folder, goes the same way.
        m_Panel->SetRoot(path("v/"));
        QTRY_COMPARE(m_List->Folder(), path("v/"));
        sh(QStringLiteral("rm -r '%1'").arg(path("v")));
        QTRY_COMPARE_WITH_TIMEOUT(m_List->RowCount(), 1, 1500);
        QCOMPARE(m_Panel->m_strCurrentFolder, path("v/"));
        // The current item must still be the volume's own top-level item, although its folder is
        // gone.
        QCOMPARE(m_Panel->m_hCurrentItem, m_Panel->m_pTreeView->topLevelItem(0));
    }
};

// Supplies main() with an application object, which the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_CXListView)
#include "tst_cxlistview.moc"
