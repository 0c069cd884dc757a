/*
 * Drives the progress dialog and the question dialogs it opens from start to end, over real files
 * in a temporary folder, with no user present. Each test queues the answers it wants, starts an
 * operation with Run, and afterwards compares what the questions showed with what is left on disk.
 * A question is answered from a zero timer that fires inside the question's own event loop, so the
 * answer must be queued before the question opens. Hooks let a test act right after the worker
 * starts or while a question is on screen, and a settable clock makes the speed figures exact.
 */
#include "fileops/cfiledelete.h"
#include "fileops/cfileerror.h"
#include "fileops/cfilewarn.h"
#include "fileops/cprogressdlg.h"
#include "core/texthelpers.h"
#include "fileops/fileoptypes.h"
#include "platform/dialogtemplate.h"

#include "dialogsteps.h"
#include "support/filefixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <thread>

using namespace fixture;

namespace {

tagLSFILNFO item(const QString &name, bool dir = false, int64_t size = 0)
{
    tagLSFILNFO r;
    r.strName = name;
    r.bIsDir = dir;
    r.nSize = size;
    return r;
}

QString textOf(QWidget *dialog, int id)
{
    auto *label = platform::findControlAs<QLabel>(dialog, id);
    return label ? label->text() : QStringLiteral("<none>");
}

// What the user does with a question dialog: press a button (by id), Esc, Enter or the close box.
enum Action { Esc = -1, Enter = -2, CloseBox = -3 };

// A copy of what a question showed, taken while it was open, because the checks run only after Run
// has returned and the question is gone.
struct Seen
{
    QString title;
    QStringList texts; // every label, in id order
    QStringList tips;  // their tooltips
    QString focus;
};

// A progress dialog whose questions open the real conflict dialogs, each answered by the next action.
class TestProgressDlg : public CProgressDlg
{
public:
    // Consumed from the front, one per question. Once the list is empty, each further question is
    // answered with Abort, so an unexpected question ends the run instead of blocking it.
    QList<int> actions;
    QList<Seen> seen;
    int64_t now = 0;
    bool failStart = false;
    // Called after the question has been added to seen and before it is answered, so seen.size()
    // already counts the question on screen.
    std::function<void()> duringQuestion;

    // The base call blocks in the question's event loop, so the answer has to be scheduled before
    // it. The timer can fire only once that loop runs, and by then the question is the active
    // modal widget.
    int OnAskUser(int askKind) override
    {
        const int action = actions.isEmpty() ? int(ID_CONFIRM_ABORT) : actions.takeFirst();
        QTimer::singleShot(0, this, [this, action] {
            // With no question open, or with the progress dialog itself on top, there is nothing
            // to answer: the action is used up, and nothing is added to seen.
            QWidget *q = QApplication::activeModalWidget();
            if (!q || q == this)
                return;
            Seen s;
            s.title = q->windowTitle();
            // Ids without a label are skipped, so an index into texts counts the labels found and
            // is not an offset from 1027.
            for (int id = 1027; id <= 1043; ++id)
                if (auto *l = platform::findControlAs<QLabel>(q, id)) {
                    s.texts << l->text();
                    s.tips << l->toolTip();
                }
            s.focus = q->focusWidget() ? q->focusWidget()->objectName() : QString();
            seen << s;
            if (duringQuestion)
                duringQuestion();
            // The special actions are negative, which keeps them apart from button ids; every
            // other value is taken as the id of a button that must exist in the question.
            if (action == Esc)
                QTest::keyClick(q, Qt::Key_Escape);
            else if (action == Enter)
                QTest::keyClick(q->focusWidget() ? q->focusWidget() : q, Qt::Key_Return);
            else if (action == CloseBox)
                q->close();
            else
                platform::findControlAs<QPushButton>(q, action)->click();
        });
        return CProgressDlg::OnAskUser(askKind);
    }
    // Runs on the user-interface thread right after the worker has started, before it can ask anything.
    std::function<void()> onStarted;
    // With failStart set the base is not called at all, so no worker exists. onStarted runs only
    // after a successful start.
    bool StartWorker() override
    {
        if (failStart || !CProgressDlg::StartWorker())
            return false;
        if (onStarted)
            onStarted();
        return true;
    }
    // Stands in for the clock, so elapsed time is whatever the test puts in now and the speeds can
    // be compared as exact text.
    int64_t TickCount() const override { return now; }
    using CProgressDlg::OnAskUser;
};

// Two panels that note what they hear, and whether they hear it on the user-interface thread.
struct ListeningPanels
{
    QObject left, right;
    QStringList heard;
    // Taken when the struct is created, so it must be created on the user-interface thread for
    // onUiThread to mean anything.
    std::thread::id uiThread = std::this_thread::get_id();
    bool onUiThread = true;

    // The callbacks keep a pointer to this object, so it has to stay alive while the dialog can
    // still send notices. The roots are copied into their lambdas, since the parameters end with
    // this call.
    void listen(CProgressDlg &dlg, const QString &leftRoot, const QString &rightRoot)
    {
        auto note = [this](const char *who, const char *what) {
            return [this, who, what](const QString &p) {
                // Stays false after the first notice on another thread; a later one on the right
                // thread does not hide it.
                onUiThread = onUiThread && std::this_thread::get_id() == uiThread;
                heard << QString::fromLatin1(who) + ' ' + what + ' ' + p;
            };
        };
        // Left is added first, and the tests count on that: for each notice both panels hear,
        // left's line comes directly before right's.
        dlg.AddPanel(&left, [leftRoot] { return leftRoot; }, note("left", "removed"), note("left", "created"));
        dlg.AddPanel(&right, [rightRoot] { return rightRoot; }, note("right", "removed"), note("right", "created"));
    }
};

} // namespace

class tst_Dialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempTree> m_tmp;
    QString d(const QString &name = QString()) const { return m_tmp->path(name); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // files left by another.
    void init()
    {
        m_tmp = std::make_unique<TempTree>();
        QVERIFY(m_tmp->isValid());
    }

    void deleteQuestionsTextsAndAnswers_data()
    {
        // The number of actions is also the number of questions expected. A read-only file brings
        // two: the ordinary confirmation, then the read-only one.
        QTest::addColumn<QList<int>>("actions");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("yes, then read-only yes") << QList<int>{ID_CONFIRM_YES, ID_CONFIRM_YES} << QStringList{};
        QTest::newRow("enter answers yes") << QList<int>{Enter, Enter} << QStringList{};
        QTest::newRow("no") << QList<int>{ID_CONFIRM_NO} << QStringList{"ro.txt"};
        QTest::newRow("esc aborts") << QList<int>{Esc} << QStringList{"ro.txt"};
        QTest::newRow("close box aborts") << QList<int>{CloseBox} << QStringList{"ro.txt"};
        // Yes to All on the first question does not cover the read-only question, which is still
        // asked and can still abort.
        QTest::newRow("read-only abort") << QList<int>{ID_CONFIRM_YES_TO_ALL, ID_CONFIRM_ABORT} << QStringList{"ro.txt"};
    }
    void deleteQuestionsTextsAndAnswers()
    {
        QFETCH(QList<int>, actions);
        QFETCH(QStringList, left);
        QVERIFY(makeDir(d("f")));
        QVERIFY(writeFile(d("f/ro.txt"), "ro"));
        // Without write permission the file brings up the second question once the first is
        // answered Yes.
        setMode(d("f/ro.txt"), 0444);
        TestProgressDlg dlg;
        dlg.actions = actions;
        FileRecordArray items = {item("ro.txt", false, 2)};
        // Run returns 0 in all these rows, aborted ones included, so the outcome is read from the
        // folder and not from the result.
        QCOMPARE(dlg.Run(FILEOP_DELETE, d("f/"), &items, QString()), 0);
        QCOMPARE(entries(d("f")), left);
        QCOMPARE(dlg.seen.at(0).title, QStringLiteral("Confirm Delete File?"));
        QCOMPARE(dlg.seen.at(0).texts, QStringList({"Delete File:", d("f/ro.txt")}));
        // The rows that press Enter depend on this: the key goes to the focused button, which has
        // to be Yes.
        QCOMPARE(dlg.seen.at(0).focus, QString::number(ID_CONFIRM_YES));
        if (dlg.seen.size() > 1)
            QCOMPARE(dlg.seen.at(1).texts, QStringList({"Delete Read Only File:", d("f/ro.txt")}));
        // Fails both when an action was left unused and when an extra question fell back to Abort.
        QCOMPARE(dlg.seen.size(), actions.size());
    }

    void replaceQuestionShowsBothFiles()
    {
        QVERIFY(makeDir(d("s")) && makeDir(d("t")));
        // Large enough to show the digit grouping: 1048576 appears as "1,048,576 bytes".
        QVERIFY(writeFile(d("s/a"), QByteArray(1048576, 'n')));
        QVERIFY(writeFile(d("t/a"), "old"));
        // The second entry is the modification time. Fixing it lets the source's line be compared
        // whole, while the target keeps the time of its writing.
        const struct timespec times[2] = {{1336145400, 0}, {1336145400, 0}};
        utimensat(AT_FDCWD, native(d("s/a")).constData(), times, 0);
        TestProgressDlg dlg;
        dlg.actions = {ID_CONFIRM_NO};
        FileRecordArray items = {item("a", false, 1048576)};
        dlg.Run(FILEOP_COPY, d("s/"), &items, d("t/"));
        QCOMPARE(readFile(d("t/a")), QByteArray("old"));
        QCOMPARE(dlg.seen.size(), 1);
        QCOMPARE(dlg.seen.at(0).title, QStringLiteral("Confirm Replace File?"));
        const QStringList texts = dlg.seen.at(0).texts;
        QCOMPARE(texts.size(), 6);
        QCOMPARE(texts.at(0), QStringLiteral("Replace File?"));
        QCOMPARE(texts.at(1), d("t/a"));
        // The target was written moments ago, so only its size and the first two digits of the
        // year are checked.
        QVERIFY2(texts.at(2).startsWith("3 bytes, 20"), qPrintable(texts.at(2)));
        QCOMPARE(texts.at(3), QStringLiteral("With File:"));
        QCOMPARE(texts.at(4), d("s/a"));
        QCOMPARE(texts.at(5), "1,048,576 bytes, " + FormatFileTime(1336145400));
    }

    void errorDialogNamesTheLockHolder_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("questions");
        QTest::newRow("ignore") << int(ID_ERROR_IGNORE) << 1;
        // Retry meets the same lock again, so a second error question appears and takes the third
        // queued action, Abort.
        QTest::newRow("esc retries") << int(Esc) << 2; // then Abort
        QTest::newRow("abort") << int(ID_ERROR_ABORT) << 1;
    }
    void errorDialogNamesTheLockHolder()
    {
        QFETCH(int, action);
        QFETCH(int, questions);
        QVERIFY(makeDir(d("f")));
        QVERIFY(writeFile(d("f/held"), "held"));
        // Lives until the function returns, so the lock is still held when the operation is
        // retried and when the file is read back.
        LockHolder holder(d("f/held"), "dovholder");
        QVERIFY(holder.ok());
        TestProgressDlg dlg;
        dlg.actions = {ID_CONFIRM_YES, action, ID_ERROR_ABORT};
        FileRecordArray items = {item("held", false, 4)};
        dlg.Run(FILEOP_DELETE, d("f/"), &items, QString());
        QCOMPARE(readFile(d("f/held")), QByteArray("held"));
        // The one added is the delete confirmation, which comes first; the error is therefore at
        // index 1.
        QCOMPARE(dlg.seen.size(), 1 + questions);
        const Seen &e = dlg.seen.at(1);
        QCOMPARE(e.title, QStringLiteral("Error with file..."));
        // Deleting has no target, so the third label, which holds the target path in a copy, is
        // empty.
        QCOMPARE(e.texts, QStringList({"Error: File in use by dovholder ", d("f/held"), QString()}));
        QCOMPARE(e.focus, QString::number(ID_ERROR_RETRY));
    }

    void errorDialogShowsSystemText()
    {
        QVERIFY(makeDir(d("f")));
        TestProgressDlg dlg;
        // The copy asks no confirmation, so the error about the missing source is the first and
        // only question.
        dlg.actions = {ID_ERROR_IGNORE};
        FileRecordArray items = {item("gone", false)};
        dlg.Run(FILEOP_COPY, d("f/"), &items, d("f/out/"));
        QCOMPARE(dlg.seen.size(), 1);
        QCOMPARE(dlg.seen.at(0).texts, QStringList({"Error: No such file or directory", d("f/gone"), d("f/out/gone")}));
    }

    // A volume root or a mount point that stays where it is says so, in its own words: not as a file
    // in use, nor as a bad argument.
    void keptRootSaysSo_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("dest");
        QTest::newRow("move the root selected, relative") << int(FILEOP_MOVE) << "" << QStringList{"vol"} << "renamed";
        // With no item names the record list is empty, and the folder itself is what is to be
        // moved.
        QTest::newRow("move the root itself, relative") << int(FILEOP_MOVE) << "vol/" << QStringList{} << "renamed";
        QTest::newRow("move a mount point, relative") << int(FILEOP_MOVE) << "" << QStringList{"mnt"} << "renamed";
        QTest::newRow("delete a tree holding the root as a link") << int(FILEOP_DELETE) << "" << QStringList{"holder"}
                                                                  << "";
    }
    void keptRootSaysSo()
    {
        QFETCH(int, kind);
        QFETCH(QString, folder);
        QFETCH(QStringList, items);
        QFETCH(QString, dest);
        QVERIFY(makeDir(d("vol")) && writeFile(d("vol/a"), "a") && makeDir(d("holder")) && makeDir(d("mnt")));
        QVERIFY(makeLink(d("vol"), d("holder/vlink")));
        MountAt mount(d("mnt"));
        if (items.contains("mnt") && !mount.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        const QByteArray before = qgetenv("DOVRANE_VOLUMES");
        // Lists both the folder and the link to it as volumes, so that deleting holder meets a
        // listed root in the form of a link.
        qputenv("DOVRANE_VOLUMES", native(d("vol") + ':' + d("holder/vlink")));
        TestProgressDlg dlg;
        dlg.actions = {ID_ERROR_ABORT};
        // Only deletion asks for confirmation first. Without this answer in front, the
        // confirmation would take the Abort meant for the error.
        if (kind == FILEOP_DELETE)
            dlg.actions.prepend(ID_CONFIRM_YES_TO_ALL);
        FileRecordArray records;
        for (const QString &name : items)
            records.append(item(name, true));
        dlg.Run(kind, d(folder), &records, dest);
        // Put back before the checks, because a failing QCOMPARE returns from the function at once
        // and would leave the changed value to later tests.
        qputenv("DOVRANE_VOLUMES", before);
        // The error is the last question in each row, but not always the first: the delete row has
        // its confirmation before it.
        QCOMPARE(dlg.seen.last().title, QStringLiteral("Error with file..."));
        QCOMPARE(dlg.seen.last().texts.at(0), QStringLiteral("Error: This folder is the root of a volume; it is left as it is"));
        QCOMPARE(readFile(d("vol/a")), QByteArray("a"));
        QVERIFY(QFileInfo(d("holder/vlink")).isSymLink());
        QVERIFY(QFileInfo(d("mnt")).isDir() && !exists(d("renamed")) && !exists(d("vol/renamed")));
    }

    // While the worker runs, the close box and Esc do nothing (the dialog stays and the work goes on),
    // and Enter never ends the dialog: on the focused Abort button (the dialog's only control) it
    // presses that button, and the work stops.
    void keysWhileWorking_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("aborted");
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("esc") << "esc" << false;
        QTest::newRow("enter") << "enter" << true;
        QTest::newRow("keypad enter") << "keypad" << true;
    }
    void keysWhileWorking()
    {
        QFETCH(QString, keys);
        QFETCH(bool, aborted);
        QVERIFY(makeDir(d("f")));
        for (const char *name : {"a", "b", "c"})
            QVERIFY(writeFile(d("f/") + name, "x"));
        TestProgressDlg dlg;
        // Used only in the rows where the work goes on; in the Enter rows the worker stops before
        // it asks anything.
        dlg.actions = {ID_CONFIRM_YES_TO_ALL};
        auto *abort = platform::findControlAs<QPushButton>(&dlg, ID_PROGRESS_ABORT);
        bool landed = false, stillOpen = false;
        dlg.onStarted = [&] {
            // Active at once, as a user would find it, without letting the worker's question in first.
            QApplication::setActiveWindow(&dlg);
            if (keys == "close") {
                dlg.close();
                landed = true;
            } else if (keys == "esc") {
                landed = keyOnFocused(abort, Qt::Key_Escape);
            } else {
                landed = keyOnFocused(abort, keys == "enter" ? Qt::Key_Return : Qt::Key_Enter);
            }
            // Read right after the key or close, before control returns to the dialog's loop. It
            // shows that even Enter on Abort does not take the dialog down at once.
            stillOpen = dlg.isVisible();
            QCOMPARE(textOf(&dlg, ID_PROGRESS_LABEL1), QStringLiteral("Deleting:"));
            QCOMPARE(textOf(&dlg, ID_PROGRESS_LABEL2), QString());
        };
        // A null item list means the whole folder, so in the rows that finish, f itself disappears
        // along with its three files.
        QCOMPARE(dlg.Run(FILEOP_DELETE, d("f/"), nullptr, QString()), 0);
        QVERIFY(landed);
        QVERIFY(stillOpen);
        QCOMPARE(dlg.seen.size(), aborted ? 0 : 1);
        QCOMPARE(entries(d("f")), aborted ? QStringList({"a", "b", "c"}) : QStringList());
        QCOMPARE(exists(d("f")), aborted);
    }

    void abortButtonStopsTheWorker()
    {
        QVERIFY(makeDir(d("f")));
        for (int i = 0; i < 3; ++i)
            QVERIFY(writeFile(d("f/") + QString::number(i), "x"));
        TestProgressDlg dlg;
        dlg.actions = {ID_CONFIRM_YES, ID_CONFIRM_YES, ID_CONFIRM_YES};
        // Abort is pressed on the progress dialog while the second question is still open. click()
        // acts on the button directly, so the modal question does not block it, and that question
        // then still gets its Yes.
        dlg.duringQuestion = [&] {
            if (dlg.seen.size() == 2)
                platform::findControlAs<QPushButton>(&dlg, ID_PROGRESS_ABORT)->click();
        };
        QCOMPARE(dlg.Run(FILEOP_DELETE, d("f/"), nullptr, QString()), 0);
        // The third Yes stays unused: after the abort no further question comes.
        QCOMPARE(dlg.seen.size(), 2);
        QCOMPARE(entries(d("f")).size(), 1); // the second was answered Yes; after it the worker sees Abort and stops
        QVERIFY(exists(d("f")));
    }

    void workerThatCannotStartEndsTheDialog()
    {
        TestProgressDlg dlg;
        dlg.failStart = true;
        FileRecordArray items;
        // Run has to return by itself here, as there is no worker whose end could close the
        // dialog.
        QCOMPARE(dlg.Run(FILEOP_DELETE, d(), &items, QString()), 0);
    }

    void timerShowsCountsSpeedAndPercent()
    {
        TestProgressDlg dlg;
        CFileOpEngine &e = dlg.Engine();
        auto *bar = platform::findControlAs<QProgressBar>(&dlg, ID_PROGRESS_BAR);
        // OnTimer is called directly, without Run, so the engine's counters hold just what is set
        // here. With no bytes counted yet, the status shows the file count and the title stays as
        // it was.
        e.m_nFilesCounted = 1234;
        dlg.OnTimer();
        QCOMPARE(textOf(&dlg, ID_PROGRESS_STATUS), QStringLiteral("1,234 files checked"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Dialog"));
        e.m_nBytesCounted = 100 << 20;
        dlg.OnTimer();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Processed    0.0 %"));
        // The bar has a range of 100 until counting is done; after that it has 1000 steps, one for
        // each tenth of a percent.
        QCOMPARE(bar->maximum(), 100);
        e.m_bCountingDone = true;
        e.m_nBytesDone = 50 << 20;
        // 50 MB in 2000 ms gives 25.00 MBytes/sec, and 50 of 100 MB gives 50.0 % and a bar value
        // of 500.
        dlg.now = 2000;
        dlg.OnTimer();
        QCOMPARE(textOf(&dlg, ID_PROGRESS_STATUS), QStringLiteral("Speed:  25.00 MBytes/sec"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Processed   50.0 %"));
        QCOMPARE(bar->maximum(), 1000);
        QCOMPARE(bar->value(), 500);
        e.m_nBytesDone = 512 << 10;
        // The clock goes back from 2000 to 1000 here, which does no harm because speed is the
        // average since the start and not since the last tick: 0.5 MB in 1000 ms is 0.50.
        dlg.now = 1000;
        dlg.OnTimer();
        QCOMPARE(textOf(&dlg, ID_PROGRESS_STATUS), QStringLiteral("Speed:   0.50 MBytes/sec"));
        // Zero elapsed time must not be divided by; it counts as one millisecond, so 1 MB gives
        // 1000.00 MBytes/sec.
        dlg.now = 0; // the first tick within the start's millisecond
        e.m_nBytesDone = 1 << 20;
        dlg.OnTimer();
        QCOMPARE(textOf(&dlg, ID_PROGRESS_STATUS), QStringLiteral("Speed: 1000.00 MBytes/sec"));
    }

    void longPathsAreShownCut()
    {
        const QString deep = d(QString(300, 'n'));
        // A name of 250 characters stays below the usual limit of 255 bytes, yet the full path
        // passes 260 once the folder's part is longer than ten characters.
        QVERIFY(writeFile(deep.left(d().size() + 250), "x"));
        TestProgressDlg dlg;
        dlg.actions = {ID_CONFIRM_NO};
        // Each one-line path, of the progress dialog and of its question, keeps both ends of the cut
        // path, and its tooltip all of it.
        const QString cut = deep.left(260);
        QStringList shown, tips;
        // The tick makes the progress dialog show the engine's current path while the question
        // holds the worker, so both dialogs are read for the same file.
        dlg.duringQuestion = [&] {
            dlg.OnTimer();
            const auto *source = platform::findControlAs<QLabel>(&dlg, ID_PROGRESS_SOURCE);
            shown << source->text();
            tips << source->toolTip();
        };
        FileRecordArray items = {item(QString(250, 'n'))};
        dlg.Run(FILEOP_DELETE, d(), &items, QString());
        shown << dlg.seen.at(0).texts.at(1);
        tips << dlg.seen.at(0).tips.at(1);
        QCOMPARE(tips, QStringList({cut, cut}));
        for (const QString &s : shown) {
            // The character is the ellipsis that replaces the middle. Text before it must begin
            // the cut path and text after it must end it: for "/tmp/ab…nnn" these are "/tmp/ab"
            // and "nnn". A path shown without an ellipsis fails as well, since indexOf then gives
            // -1.
            const qsizetype dots = s.indexOf(QChar(0x2026));
            QVERIFY2(dots > 0 && cut.startsWith(s.left(dots)) && cut.endsWith(s.mid(dots + 1)), qPrintable(s));
        }
    }

    // A panel hears of a folder made or removed when its path starts with the root the panel shows,
    // exactly: a root in another case, one beside it and no root at all hear nothing, a root above
    // both hears everything. (Roots and paths here are below the test's folder, written without it.)
    void panelsHearOfTheirVolumeOnly_data()
    {
        QTest::addColumn<QString>("leftRoot");
        QTest::addColumn<QString>("rightRoot");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("exact, another case") << "t/" << "T/" << QStringList{"left created t/sub/"};
        // The move creates t/sub/ and removes s/sub/. The root above both hears the two in that
        // order, while s/ hears only the removal.
        QTest::newRow("above both, beside") << "" << "s/"
                                            << QStringList{"left created t/sub/", "left removed s/sub/",
                                                           "right removed s/sub/"};
        QTest::newRow("none, a longer name") << "<none>" << "t2/" << QStringList{};
    }
    void panelsHearOfTheirVolumeOnly()
    {
        QFETCH(QString, leftRoot);
        QFETCH(QString, rightRoot);
        QFETCH(QStringList, heard);
        QVERIFY(makeDir(d("s")) && makeDir(d("t")) && makeDir(d("t2")));
        QVERIFY(makeDir(d("s/sub")));
        QVERIFY(writeFile(d("s/sub/x"), "x"));
        TestProgressDlg dlg;
        ListeningPanels panels;
        const auto root = [&](const QString &r) { return r == "<none>" ? QString() : d(r); };
        panels.listen(dlg, root(leftRoot), root(rightRoot));
        FileRecordArray items = {item("sub", true)};
        dlg.Run(FILEOP_MOVE, d("s/"), &items, d("t/"));
        QVERIFY(panels.onUiThread);
        QStringList expected;
        // The first two words are the panel and the event, and the rest is the path: "left created
        // t/sub/" keeps "left created" and gets the full path of t/sub/.
        for (const QString &h : heard)
            expected << h.section(' ', 0, 1) + ' ' + d(h.section(' ', 2));
        QCOMPARE(panels.heard, expected);
        QCOMPARE(readFile(d("t/sub/x")), QByteArray("x"));
    }

    // Notices are handed over in batches: every one arrives, in the engine's order, on the
    // user-interface thread, more than a batch of them too, and all that came before a question have
    // arrived when it is shown.
    void panelsHearEveryNoticeInOrderBeforeEachQuestion()
    {
        // The files of this one folder already exceed a batch, so their notices cannot all arrive
        // in a single hand-over.
        const int many = int(CProgressDlg::kNoticeBatch) + 300;
        QVERIFY(makeDir(d("f")) && makeDir(d("f/many")));
        QStringList files;
        for (int i = 0; i < many; ++i) {
            files << d("f/many/%1").arg(i);
            QVERIFY(writeFile(files.last(), "x"));
        }
        QVERIFY(writeFile(d("f/ro"), "ro"));
        setMode(d("f/ro"), 0444);
        QVERIFY(writeFile(d("f/z"), "z"));
        TestProgressDlg dlg;
        ListeningPanels panels;
        panels.listen(dlg, d(), d());
        const QStringList &heard = panels.heard;
        // Yes to All on the first file of the folder, then Yes to the read-only question of ro.
        QList<int> heardAtQuestion;
        dlg.actions = {ID_CONFIRM_YES_TO_ALL, ID_CONFIRM_YES};
        dlg.duringQuestion = [&] { heardAtQuestion << int(heard.size()); };
        // z comes after the last question, so its notice has no question to push it out and must
        // still arrive before Run returns.
        FileRecordArray items = {item("many", true), item("ro", false, 2), item("z", false, 1)};
        QCOMPARE(dlg.Run(FILEOP_DELETE, d("f/"), &items, QString()), 0);
        QVERIFY(panels.onUiThread);
        QCOMPARE(entries(d("f")), QStringList());
        // Nothing has been removed at the first question. At the second, both panels have heard of
        // each file in many and of the folder itself, hence 2 * (many + 1).
        QCOMPARE(heardAtQuestion, QList<int>({0, 2 * (many + 1)}));
        // The three added to many are the folder, ro and z, each heard by both panels.
        QCOMPARE(heard.size(), 2 * (many + 3));
        QStringList told;
        const QString left = QStringLiteral("left removed "), right = QStringLiteral("right removed ");
        // Reads the lines in pairs: left's at i and right's at i + 1 must name the same path,
        // which is then kept once.
        for (int i = 0; i < heard.size(); i += 2) {
            QVERIFY(heard.at(i).startsWith(left));
            QCOMPARE(heard.at(i + 1), right + heard.at(i).mid(left.size()));
            told << heard.at(i).mid(left.size());
        }
        // The folder's own notice must follow those of all its files, then come ro and z in the
        // order of the item list.
        QCOMPARE(told.mid(many), QStringList({d("f/many/"), d("f/ro"), d("f/z")}));
        // The order in which a folder lists its files is not fixed, so these are compared sorted:
        // each exactly once, in any order.
        told = told.mid(0, many);
        told.sort();
        files.sort();
        QCOMPARE(told, files);
    }
};

// Creates the QApplication that the dialogs, focus and key events need before the first test runs.
QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
