/*
 * Runs the panel commands against a fake panel and checks what they do to the disk, the clipboard,
 * the started programs and the panel itself. The fake holds rows and tree state as plain data and
 * logs the calls made to it, so a test reads the order of effects from the log. Folder creation
 * and renaming act on a real temporary tree, while copy, move and delete stop at RunFileOperation,
 * which is just logged. Hooks catch message boxes and program starts, and whenModal callbacks
 * answer the dialogs. init() builds a new folder and resets panels, hooks and lists before each
 * case, so cases share no state through them.
 */
#include "panels/ccommandpanel.h"
#include "panels/cpanelcommands.h"

#include "common/whenmodal.h"
#include "support/stubdesktop.h"

#include "core/settings.h"
#include "core/texthelpers.h"
#include "fileops/ccreatefolder.h"
#include "fileops/cpromptdest.h"
#include "fileops/crename.h"
#include "platform/dialogtemplate.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// A panel with no widgets: its list is a vector of rows with a selected flag, its tree the current
// item's text and parent; everything done to it lands in a log.
class FakePanel : public CCommandPanel
{
public:
    struct Row { tagLSFILNFO record; bool selected = false; };

    // Handed out by reference: it holds what the last CollectSelection() call put there, which may
    // be older than the selected flags in rows.
    FileRecordArray &Selection() override { return selection; }
    QString CurrentFolder() const override { return folder; }
    // A reference too, so a command can store the destination here and a later command finds it.
    QString &PendingDest() override { return pending; }
    void CollectSelection() override
    {
        // Clearing comes before the test of the parent row, so selecting rows 0 and 2 gives an
        // empty selection, not the previous one. The commands take that as the folder itself.
        selection.clear();
        if (!rows.isEmpty() && rows[0].selected)
            return; // the parent row
        for (const Row &r : rows)
            if (r.selected)
                selection << r.record;
    }
    bool TreeHasFocus() const override { return treeFocus; }
    QString CurrentItemText() const override { return itemText; }
    // Follows from the parent path: a test that clears parentPath turns the current item into a
    // root.
    bool CurrentItemHasParent() const override { return !parentPath.isEmpty(); }
    QString CurrentItemParentPath() const override { return parentPath; }
    // This entry carries the panel's name because a refresh reaches both panels, so the logs show
    // which one was called.
    void Reroot() override { log << name + QStringLiteral(":reroot"); }
    void RefreshList() override { log << QStringLiteral("refresh"); }
    void NotifyOtherPanel(int notice, const QString &path) override
    {
        // Two notices are told apart: WM_FOLDER_CREATED is logged as "created", and whatever else
        // arrives as "removed".
        log << (notice == WM_FOLDER_CREATED ? QStringLiteral("created ") : QStringLiteral("removed ")) + path;
    }
    void AddSubfolderToCurrentItem(const QString &n) override { log << QStringLiteral("tree add ") + n; }
    void RenameChildOfCurrentItem(const QString &a, const QString &b) override
    {
        log << QStringLiteral("tree child %1>%2").arg(a, b);
    }
    void RenameCurrentItem(const QString &n) override { log << QStringLiteral("tree item>") + n; }
    int RowCount() const override { return int(rows.size()); }
    // The parent row counts, so the result can be 0; -1 means that nothing is selected.
    int FirstSelectedRow() const override
    {
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].selected)
                return i;
        return -1;
    }
    int LastSelectedRow() const override
    {
        for (int i = int(rows.size()) - 1; i >= 0; --i)
            if (rows[i].selected)
                return i;
        return -1;
    }
    // Row 0 has no name of its own. The index is not checked, so it has to be below RowCount().
    QString RowText(int row) const override { return row == 0 ? QString() : rows[row].record.strName; }
    void SetNameToSelect(const QString &n) override { log << QStringLiteral("select ") + n; }
    void FillList() override { log << QStringLiteral("fill"); }
    void RunFileOperation(int kind, const QString &f, FileRecordArray &sel, const QString &dest) override
    {
        QStringList names;
        for (const tagLSFILNFO &r : sel)
            names << r.strName;
        // Nothing is done on disk. Kind 2 with Sub and a.txt gives "op2 <folder> [Sub,a.txt]
        // <dest>"; an empty destination leaves a blank at the end. The three strings go in with
        // one arg() call, so a "%1" within a file name is not replaced in its turn.
        log << QStringLiteral("op%1 %2 [%3] %4").arg(kind).arg(f, names.join(u','), dest);
    }
    CCommandPanel *LeftPanel() const override { return left; }
    CCommandPanel *RightPanel() const override { return right; }
    QString NextImagePath(int) override { return QString(); }

    void setRows(const QStringList &names)
    {
        // The empty first row stands for the parent row, so the given names take rows 1 onwards.
        rows = {Row{}};
        for (const QString &n : names) {
            Row r;
            // A closing '/' marks a folder and is not kept: "Sub/" becomes the name "Sub" with
            // bIsDir set, "a.txt" stays as it is.
            r.record.bIsDir = n.endsWith(u'/');
            r.record.strName = r.record.bIsDir ? n.chopped(1) : n;
            rows << r;
        }
    }
    void select(std::initializer_list<int> which)
    {
        // The new selection replaces the old one. Indices count the parent row and are not range
        // checked.
        for (Row &r : rows)
            r.selected = false;
        for (int i : which)
            rows[i].selected = true;
    }

    QString name;
    QString folder;
    QString pending;
    QString itemText;
    QString parentPath;
    bool treeFocus = false;
    QList<Row> rows;
    FileRecordArray selection;
    QStringList log;
    CCommandPanel *left = nullptr;
    CCommandPanel *right = nullptr;
};

QLineEdit *edit(QWidget *d, int id) { return platform::findControlAs<QLineEdit>(d, id); }

} // namespace

class tst_CPanelCommands : public QObject
{
    Q_OBJECT
private:
    // One temporary tree serves the whole run; it is removed with the test object.
    QTemporaryDir m_tmp;
    QString m_data; // <tmp>/Data/ with a.txt, b.txt, Sub/
    // run() always acts through m_left; m_right plays the other panel.
    FakePanel m_left, m_right;
    QStringList m_boxes;
    QList<int> m_answers; // answers of the next message boxes; OK when none is left
    QList<platform::LaunchRecord> m_started;

    // A new CPanelCommands is made for each call, so whatever has to last from one command to the
    // next, such as the pending destination, must live in the panel.
    void run(int action, int index = 0) { CPanelCommands(m_left).Run(action, index); }
    void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file holds its own original path, so after a rename its content still tells which
        // file it was.
        f.write(path.toUtf8());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fixture::useStubDesktop(m_tmp.path()));
    }

    void init()
    {
        // A new number for each case keeps files left by an earlier case out of this one.
        m_data = m_tmp.path() + QStringLiteral("/Data%1/").arg(QString::number(nextCase()));
        QVERIFY(QDir().mkpath(m_data + QStringLiteral("Sub")));
        touch(m_data + QStringLiteral("a.txt"));
        touch(m_data + QStringLiteral("b.txt"));
        // Assigning a new panel clears its log, rows and destination, and its left and right
        // pointers as well, so those are set again afterwards.
        m_left = FakePanel();
        m_right = FakePanel();
        for (FakePanel *p : {&m_left, &m_right}) {
            p->left = &m_left;
            p->right = &m_right;
        }
        m_left.name = QStringLiteral("left");
        m_right.name = QStringLiteral("right");
        m_left.folder = m_data;
        // The name of the last folder: "/tmp/x/Data3/" splits into "", "tmp", "x", "Data3" and "",
        // and field -2 is "Data3", since the closing '/' makes field -1 empty.
        m_left.itemText = m_data.section(u'/', -2, -2);
        m_left.parentPath = m_tmp.path() + u'/';
        m_left.setRows({QStringLiteral("Sub/"), QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        // Just a string to build paths from; this folder is not created here.
        m_right.folder = QStringLiteral("/srv/");
        m_boxes.clear();
        m_answers.clear();
        m_started.clear();
        platform::setMessageBoxHook([this](const QString &text, unsigned) {
            m_boxes << text;
            // Queued answers are used up from the front, one per box; with none left a box counts
            // as confirmed.
            return m_answers.isEmpty() ? int(platform::IDOK) : m_answers.takeFirst();
        });
        platform::setLaunchHook([this](const platform::LaunchRecord &r) { m_started << r; });
        ResetSettings();
    }
    void cleanup()
    {
        // Both hooks capture this object, so they are taken out before it can go away.
        platform::setMessageBoxHook({});
        platform::setLaunchHook({});
    }

    void copyClipInListAndFolderMode()
    {
        m_left.select({1, 2});
        run(MENU_ACTION_COPY_CLIP);
        // The text starts with the current folder on a line of its own, followed by one full path
        // per selected item. A folder's path ends in '/', a file's does not, and there is no line
        // break at the end.
        QCOMPARE(QGuiApplication::clipboard()->text(), m_data + u'\n' + m_data + "Sub/\n" + m_data + "a.txt");
        // With the parent row among the selected rows, or the tree focused: the folder alone.
        m_left.select({0, 2});
        run(MENU_ACTION_COPY_CLIP);
        QCOMPARE(QGuiApplication::clipboard()->text(), m_data);
        m_left.select({2});
        m_left.treeFocus = true;
        run(MENU_ACTION_COPY_CLIP);
        QCOMPARE(QGuiApplication::clipboard()->text(), m_data);
    }

    void startsPassWholeArguments()
    {
        // Names that a shell would split, expand or take as options arrive as one argument each.
        const QString nasty = QStringLiteral("-rf a b 'q' \"d\" ;$(touch x)`id`\nline.txt");
        touch(m_data + nasty);
        m_left.setRows({nasty, QStringLiteral("Sub/")});
        // The second argument of run() is an index into this list: 0 is the editor, 1 the compare
        // tool. Both program names hold a blank, which must not split them either.
        g_MenuItems = {{QStringLiteral("Edit"), MENU_ACTION_OPEN_WITH, QStringLiteral("my editor")},
                       {QStringLiteral("Diff"), MENU_ACTION_OPEN_DUAL_PANE, QStringLiteral("/opt/diff tool")}};
        m_left.select({1});
        run(MENU_ACTION_OPEN_WITH, 0);
        QCOMPARE(m_started.size(), 1);
        QCOMPARE(m_started[0].program, QStringLiteral("my editor"));
        QCOMPARE(m_started[0].arguments, QStringList{m_data + nasty});
        QCOMPARE(m_started[0].workingDir, m_data);

        // Dual pane: the other panel's selection as it is at this moment.
        m_right.setRows({QStringLiteral("old.txt"), QStringLiteral("new.txt")});
        m_right.select({1});
        // The array now holds old.txt while the next line selects new.txt without collecting. The
        // command has to collect again on the other panel; working from the array as it stands
        // would pass "/srv/old.txt".
        m_right.CollectSelection();
        m_right.select({2});
        run(MENU_ACTION_OPEN_DUAL_PANE, 1);
        QCOMPARE(m_started.size(), 2);
        QCOMPARE(m_started[1].program, QStringLiteral("/opt/diff tool"));
        QCOMPARE(m_started[1].arguments, (QStringList{m_data + nasty, QStringLiteral("/srv/new.txt")}));
        // With nothing selected on the other side: its folder alone, no doubled separators.
        m_right.select({});
        run(MENU_ACTION_OPEN_DUAL_PANE, 1);
        QCOMPARE(m_started[2].arguments, (QStringList{m_data + nasty, QStringLiteral("/srv/")}));
        // An entry index that is no entry starts nothing.
        run(MENU_ACTION_OPEN_WITH, 5);
        QCOMPARE(m_started.size(), 3);
    }

    void realStartKeepsEveryArgument()
    {
        // With the hook gone the program is really started, so the arguments are checked as a
        // process receives them.
        platform::setLaunchHook({});
        const QString script = m_tmp.path() + QStringLiteral("/args.sh");
        const QString out = m_tmp.path() + QStringLiteral("/args.out");
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The script writes each argument in brackets to a temporary file and then renames it.
            // The final name thus appears with its content complete, and the wait below cannot
            // read half of it. With $0 ending in "args.sh" the names are "args.sh.out.tmp" and
            // "args.out".
            f.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.out.tmp\"\n"
                    "mv \"$0.out.tmp\" \"${0%.sh}.out\"\n");
            // Without the execute permission the script could not be started. The enclosing block
            // closes the file, so its buffered text is written before the launch.
            QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
        }
        const QString nasty = QStringLiteral("-n $(touch pwned) ; 'x' \"y\"\nz");
        touch(m_data + nasty);
        m_left.setRows({nasty});
        m_left.select({1});
        g_MenuItems = {{QStringLiteral("Args"), MENU_ACTION_OPEN_WITH, script}};
        run(MENU_ACTION_OPEN_WITH, 0);
        // The started process runs on its own time, so its output file is waited for.
        QTRY_VERIFY(QFile::exists(out));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // One pair of brackets around the whole path proves one argument; a split at blanks or at
        // the line break would give several pairs.
        QCOMPARE(QString::fromUtf8(f.readAll()), u'[' + m_data + nasty + u']');
        // Had a shell expanded the name, touch would have made this file in the working directory.
        QVERIFY(!QFile::exists(m_data + QStringLiteral("pwned")));
    }

    void openStartsInTheFolderOfTheCommand()
    {
        // Folder mode: the current folder is opened from its parent; a volume root from nowhere.
        m_left.treeFocus = true;
        run(MENU_ACTION_OPEN);
        // Without a parent path the same folder counts as a root, and the working directory is
        // expected to be empty.
        m_left.parentPath.clear();
        run(MENU_ACTION_OPEN);
        QCOMPARE(m_started.size(), 2);
        // The folder is passed as a file URL without its closing '/'.
        QCOMPARE(m_started[0].arguments.join(u' '), QUrl::fromLocalFile(m_data.chopped(1)).toString());
        QCOMPARE(m_started[0].workingDir, m_tmp.path() + u'/');
        QCOMPARE(m_started[1].workingDir, QString());
        // List mode: the selected file's folder, the current one.
        m_left.treeFocus = false;
        const QString tool = m_data + QStringLiteral("tool.sh");
        touch(tool);
        // The permission decides the outcome: an executable file is itself the program started, as
        // the check on program shows.
        QVERIFY(QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner));
        m_left.setRows({QStringLiteral("tool.sh")});
        m_left.select({1});
        run(MENU_ACTION_OPEN);
        QCOMPARE(m_started.size(), 3);
        QCOMPARE(m_started[2].program, tool);
        QCOMPARE(m_started[2].workingDir, m_data);
    }

    void explorerOpensFolderOrSelectedFolder()
    {
        // Row 2 is the file a.txt and row 1 the folder Sub. Both lie under this case's Data
        // folder, so one check on the path fits both runs.
        m_left.select({2});
        run(MENU_ACTION_EXPLORER);
        m_left.select({1});
        run(MENU_ACTION_EXPLORER);
        // The launcher reports the folder as the handler's URI, when a handler exists here.
        for (const platform::LaunchRecord &r : m_started)
            QVERIFY(r.arguments.join(u' ').contains(QStringLiteral("Data")));
    }

    void refreshRerootsLeftThenRight()
    {
        // Started from the right panel on purpose: both panels have to be rerooted whichever one
        // gives the command.
        CPanelCommands(m_right).Run(MENU_ACTION_REFRESH, 0);
        QCOMPARE(m_left.log, QStringList{"left:reroot"});
        QCOMPARE(m_right.log, QStringList{"right:reroot"});
        // Two action values that are no refresh: the left log must not grow.
        run(0);
        run(18);
        QCOMPARE(m_left.log.size(), 1);
    }

    void createFolder()
    {
        whenModal<CCreateFolder>([](CCreateFolder *d) {
            edit(d, 1008)->setText(QStringLiteral("New"));
            platform::findControlAs<QPushButton>(d, platform::IDOK)->click();
        });
        run(MENU_ACTION_CREATE_FOLDER);
        QVERIFY(QFileInfo(m_data + "New").isDir());
        // The log fixes the order: the tree item is added, the list refreshed, and then the other
        // panel told. The path in the notice has no closing '/'.
        QCOMPARE(m_left.log, (QStringList{"tree add New", "refresh", "created " + m_data + "New"}));

        // The same name again: the system's error, nothing else.
        m_left.log.clear();
        whenModal<CCreateFolder>([](CCreateFolder *d) {
            edit(d, 1008)->setText(QStringLiteral("New"));
            platform::findControlAs<QPushButton>(d, platform::IDOK)->click();
        });
        run(MENU_ACTION_CREATE_FOLDER);
        QCOMPARE(m_boxes, QStringList{"Error creating folder: File exists"});
        QVERIFY(m_left.log.isEmpty());

        // Names that would reach outside the folder are refused before anything is made.
        for (const QString &bad : {QStringLiteral("../Escaped"), QStringLiteral("a/b"), QStringLiteral(".."), QString()}) {
            m_boxes.clear();
            // The callback runs later, inside run(), so the name is captured by value.
            whenModal<CCreateFolder>([bad](CCreateFolder *d) {
                edit(d, 1008)->setText(bad);
                platform::findControlAs<QPushButton>(d, platform::IDOK)->click();
            });
            run(MENU_ACTION_CREATE_FOLDER);
            QCOMPARE(m_boxes.size(), 1);
        }
        // "../Escaped" seen from the case's folder would be a folder directly under the temporary
        // root, so that is where to look for it.
        QVERIFY(!QFileInfo::exists(m_tmp.path() + "/Escaped"));
        QVERIFY(!QFileInfo::exists(m_data + "a"));
        // The log is not cleared within the loop, so this one check covers all four refused names.
        QVERIFY(m_left.log.isEmpty());

        whenModal<CCreateFolder>([](CCreateFolder *d) {
            edit(d, 1008)->setText(QStringLiteral("Never"));
            platform::findControlAs<QPushButton>(d, platform::IDCANCEL)->click();
        });
        run(MENU_ACTION_CREATE_FOLDER);
        QVERIFY(!QFileInfo::exists(m_data + "Never"));
    }

    void renameInListMode()
    {
        // Arms the reply to the next rename dialog, so it has to be called before each run() that
        // is expected to open one.
        auto answer = [](const QString &name) {
            whenModal<CRename>([name](CRename *d) {
                edit(d, 1026)->setText(name);
                platform::findControlAs<QPushButton>(d, platform::IDOK)->click();
            });
        };
        // Two rows selected: only the first is renamed. A file sends no folder notice.
        m_left.select({2, 3});
        answer(QStringLiteral("c.txt"));
        run(MENU_ACTION_RENAME);
        QVERIFY(QFile::exists(m_data + "c.txt") && !QFile::exists(m_data + "a.txt") && QFile::exists(m_data + "b.txt"));
        // The file gives a "removed" entry but no "created" one. The name to select is set before
        // the list is filled, so the fill can find it.
        QCOMPARE(m_left.log, (QStringList{"removed " + m_data + "a.txt", "select c.txt", "fill"}));

        // A folder: created before removed, the old path with its final '/', the tree item replaced.
        m_left.log.clear();
        m_left.select({1});
        answer(QStringLiteral("Sub2"));
        run(MENU_ACTION_RENAME);
        QVERIFY(QFileInfo(m_data + "Sub2").isDir());
        QCOMPARE(m_left.log, (QStringList{"created " + m_data + "Sub2", "removed " + m_data + "Sub/", "select Sub2",
                                          "fill", "tree child Sub>Sub2"}));

        // Onto an existing name: refused by the system, the other file untouched.
        m_left.log.clear();
        // The fake's rows do not follow the disk: after the renames above they still show the old
        // names, so the row for b.txt is set up by hand.
        m_left.setRows({QStringLiteral("b.txt")});
        m_left.select({1});
        answer(QStringLiteral("c.txt"));
        run(MENU_ACTION_RENAME);
        QCOMPARE(m_boxes, QStringList{"Error renaming file: File exists"});
        QVERIFY(QFile::exists(m_data + "b.txt"));
        QFile kept(m_data + "c.txt");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // c.txt was a.txt before the first rename and still holds that path; if b.txt had replaced
        // it, the path of b.txt would be read here.
        QCOMPARE(kept.readAll(), (m_data + "a.txt").toUtf8());
        QVERIFY(m_left.log.isEmpty());

        // Moving the item away through its new name is refused.
        m_boxes.clear();
        answer(QStringLiteral("../b.txt"));
        run(MENU_ACTION_RENAME);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(QFile::exists(m_data + "b.txt"));
    }

    void renameInFolderMode()
    {
        m_left.treeFocus = true;
        // A row is selected as well, to show that the focus in the tree decides and the folder
        // itself is renamed.
        m_left.select({2});
        // Copied so that the callback has the name to compare with and the checks below can build
        // the new path.
        const QString oldName = m_left.itemText;
        whenModal<CRename>([oldName](CRename *d) {
            QCOMPARE(edit(d, 1025)->text(), oldName);
            edit(d, 1026)->setText(oldName + QStringLiteral("-renamed"));
            platform::findControlAs<QPushButton>(d, platform::IDOK)->click();
        });
        run(MENU_ACTION_RENAME);
        const QString renamed = m_tmp.path() + u'/' + oldName + QStringLiteral("-renamed");
        QVERIFY(QFileInfo(renamed).isDir());
        // No "select" or "fill" here, unlike list mode: the current tree item is renamed instead
        // of a child. The removed path keeps its closing '/', the created one has none.
        QCOMPARE(m_left.log, (QStringList{"created " + renamed, "removed " + m_data, "tree item>" + oldName + "-renamed"}));
        // The folder gets its old name back, so that m_data exists again for the second half of
        // the test.
        QVERIFY(QDir().rename(renamed, m_data.chopped(1)));

        // The volume root has no parent: refused.
        m_left.log.clear();
        m_left.parentPath.clear();
        // No reply is armed for a rename dialog, so the refusal has to come before one is opened.
        run(MENU_ACTION_RENAME);
        QCOMPARE(m_boxes, QStringList{"Sorry Tovi. I'm afraid I can't do that"});
        QVERIFY(m_left.log.isEmpty());
    }

    // A volume root keeps its name, chosen in the list, given by the volume list as a link, or as the
    // panel's folder where it has a folder above it in the tree (a home folder under "/"): refused in
    // its own words, and nothing is told to the panels.
    void renameKeepsAVolumeRoot_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<bool>("folderMode");
        QTest::newRow("a folder in the list") << "Sub" << false;
        QTest::newRow("a link in the list") << "Link" << false;
        // The name is empty because in folder mode the volume is the case's folder itself.
        QTest::newRow("the panel's folder") << QString() << true;
    }
    void renameKeepsAVolumeRoot()
    {
        QFETCH(QString, volume);
        QFETCH(bool, folderMode);
        QVERIFY(QFile::link(m_data + QStringLiteral("Sub"), m_data + QStringLiteral("Link")));
        // Folder mode gives the path of the case's folder without its closing '/', list mode a
        // path such as "/tmp/x/Data9/Link".
        const QString root = folderMode ? m_data.chopped(1) : m_data + volume;
        const QByteArray saved = qgetenv("DOVRANE_VOLUMES");
        qputenv("DOVRANE_VOLUMES", QFile::encodeName(root));
        m_left.setRows({QStringLiteral("Link/"), QStringLiteral("Sub/")});
        m_left.treeFocus = folderMode;
        // Link is row 1 and Sub row 2. In folder mode the empty name selects row 2, which then
        // plays no part, as the tree has the focus.
        m_left.select({volume == QStringLiteral("Link") ? 1 : 2});
        whenModal<CRename>([](CRename *d) {
            edit(d, 1026)->setText(QStringLiteral("Renamed"));
            platform::findControlAs<QPushButton>(d, platform::IDOK)->click();
        });
        run(MENU_ACTION_RENAME);
        // The variable is put back before the first check, since a failing check leaves the
        // function at once and later cases would see the changed volumes.
        qputenv("DOVRANE_VOLUMES", saved);
        QCOMPARE(m_boxes, QStringList{"Error renaming file: " + ErrorText(platform::kErrorVolumeRoot)});
        QVERIFY(QFileInfo::exists(root));
        // The new name would appear in the case's folder in list mode and beside that folder in
        // folder mode, so both places are checked.
        QVERIFY(!QFileInfo::exists(m_data + QStringLiteral("Renamed")) && !QFileInfo::exists(m_tmp.path() + "/Renamed"));
        QVERIFY(m_left.log.isEmpty());
    }

    void copyAsksOnceThenKeepsTheDestination()
    {
        const QString dest = m_tmp.path() + QStringLiteral("/Out/");
        m_left.select({1, 2});
        whenModal<CPromptDest>([dest](CPromptDest *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Set Destination for Copy"));
            edit(d, ID_DEST_EDIT)->setText(dest);
            platform::findControlAs<QPushButton>(d, platform::IDOK)->click();
        });
        run(MENU_ACTION_COPY);
        // No answer is queued, so the hook confirms this box with OK and the copy goes on.
        QCOMPARE(m_boxes, QStringList{"Copy selected folders and files to:\n" + dest});
        QCOMPARE(m_left.log, (QStringList{"op2 " + m_data + " [Sub,a.txt] " + dest, "refresh"}));
        QCOMPARE(m_left.pending, dest);

        // The next one goes straight to the confirmation; Cancel there changes nothing.
        m_left.log.clear();
        m_boxes.clear();
        // The destination set by the copy serves the move too. No reply to a destination dialog is
        // armed, as none is expected; the queued Cancel goes to the confirmation.
        m_answers = {platform::IDCANCEL};
        run(MENU_ACTION_MOVE);
        QCOMPARE(m_boxes, QStringList{"Move selected folders and files to:\n" + dest});
        QVERIFY(m_left.log.isEmpty());
        QCOMPARE(m_left.pending, dest);
    }

    void copyDestinationVerdicts()
    {
        // Into the selected folder itself: refused with a message.
        m_left.select({1});
        // With a destination already pending, the command skips the dialog and goes straight to
        // the checks. Sub is selected and the target lies inside it.
        m_left.pending = m_data + QStringLiteral("Sub/Deep/");
        run(MENU_ACTION_COPY);
        QCOMPARE(m_boxes, QStringList{"The Destination is a subfolder of the Source!"});
        // Onto itself: ends without a word.
        m_boxes.clear();
        // The destination is now the folder that Sub is already in, so moving it there would
        // change nothing.
        m_left.pending = m_data;
        run(MENU_ACTION_MOVE);
        QVERIFY(m_boxes.isEmpty());
        // Only files: no check, the engine refuses copies onto themselves.
        m_left.select({2});
        run(MENU_ACTION_COPY);
        QCOMPARE(m_boxes.size(), 1);
        // The operation and the refresh make two entries. As the log was not cleared in between,
        // the count also shows that the two runs above did nothing.
        QCOMPARE(m_left.log.size(), 2);
    }

    void copyDestinationDialogEnds()
    {
        m_left.select({2});
        whenModal<CPromptDest>([](CPromptDest *d) {
            edit(d, ID_DEST_EDIT)->setText(QStringLiteral("/x/"));
            platform::findControlAs<QPushButton>(d, platform::IDCANCEL)->click();
        });
        run(MENU_ACTION_COPY);
        whenModal<CPromptDest>([](CPromptDest *d) { platform::findControlAs<QPushButton>(d, platform::IDOK)->click(); });
        run(MENU_ACTION_COPY);
        // Neither Cancel nor OK on an empty edit stores a destination; the second run shows this
        // by opening the dialog again.
        QVERIFY(m_left.pending.isEmpty());
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(m_left.log.isEmpty());
    }

    void deleteConfirmsAndPicksTheNextRow()
    {
        m_left.setRows({QStringLiteral("Sub/"), QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
        // Rows in the middle: the row after the last deleted one.
        m_left.select({2, 3});
        // Rows 2 and 3 go, so row 4, c.txt, is to be selected next.
        run(MENU_ACTION_DELETE);
        QCOMPARE(m_boxes, QStringList{"Delete selected items in folder:\n" + m_data});
        // The next name is handed over before the refresh, which is when the list would look for
        // it. The blank at the end comes from the empty destination.
        QCOMPARE(m_left.log, (QStringList{"op1 " + m_data + " [a.txt,b.txt] ", "select c.txt", "refresh"}));
        // The last rows: the row before the first deleted one.
        m_left.log.clear();
        // Row 4 is the last one, so nothing follows it and the choice falls to row 2, before the
        // first deleted row. The rows are still all there because the fake deletes nothing.
        m_left.select({3, 4});
        run(MENU_ACTION_DELETE);
        QCOMPARE(m_left.log[1], QStringLiteral("select a.txt"));
        // Folder mode asks about the folder itself; Cancel deletes nothing.
        m_left.log.clear();
        m_boxes.clear();
        m_left.treeFocus = true;
        m_answers = {platform::IDCANCEL};
        run(MENU_ACTION_DELETE);
        QCOMPARE(m_boxes, QStringList{"Delete folder:\n" + m_data});
        QVERIFY(m_left.log.isEmpty());
    }

private:
    static int nextCase()
    {
        // Starts at 0 and is raised before use, so the folders count from Data1. Rows of a
        // data-driven test get a number each, because init() runs for each of them.
        static int n = 0;
        return ++n;
    }
};

QTEST_MAIN(tst_CPanelCommands)
#include "tst_cpanelcommands.moc"
