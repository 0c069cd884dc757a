#include "platform/folderwatcher.h"

#include "support/filefixture.h"

#include <QDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

class tst_FolderWatcher : public QObject
{
    Q_OBJECT
private slots:
    void namesCountTimesAndWritesDoNot()
    {
        fixture::TempTree t;
        QVERIFY(fixture::makeDir(t.path("sub")));
        QVERIFY(fixture::writeFile(t.path("old"), "x"));
        platform::FolderWatcher w;
        w.watch(t.path());
        QTRY_VERIFY_WITH_TIMEOUT(w.armed(), 1000);

        // Contents, times and modes are not names: nothing to show anew.
        QVERIFY(fixture::writeFile(t.path("old"), "longer"));
        fixture::setMode(t.path("old"), 0600);
        QVERIFY(fixture::writeFile(t.path("sub/inner"), "x"));
        QTest::qWait(200); // UNAVOIDABLE: proving that nothing arrives takes a wait
        QCOMPARE(w.pendingChanges(), 0);

        QVERIFY(fixture::writeFile(t.path("new"), "x"));
        QTRY_VERIFY_WITH_TIMEOUT(w.pendingChanges() > 0, 1000);
        // Taking the changes returns the count and resets it, which the next comparison proves.
        QVERIFY(w.takeChanges() > 0);
        QCOMPARE(w.pendingChanges(), 0);
        // A rename inside the folder has to count even though the number of entries stays the
        // same.
        QVERIFY(::rename(fixture::native(t.path("new")).constData(), fixture::native(t.path("renamed")).constData()) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(w.pendingChanges() > 0, 1000);
        w.takeChanges();
        QVERIFY(::unlink(fixture::native(t.path("renamed")).constData()) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(w.pendingChanges() > 0, 1000);
        w.takeChanges();
        // Moved out to a folder not watched.
        QVERIFY(::rename(fixture::native(t.path("old")).constData(), fixture::native(t.path("sub/old")).constData()) == 0);
        // Only the departure is visible here, since the name arrives in sub, whose own names are
        // not watched.
        QTRY_VERIFY_WITH_TIMEOUT(w.pendingChanges() > 0, 1000);
        w.takeChanges();
        QVERIFY(!w.folderGone());
    }

    void reArmsOnAnotherFolderAndDropsTheOldCount()
    {
        fixture::TempTree t;
        QVERIFY(fixture::makeDir(t.path("a")));
        QVERIFY(fixture::makeDir(t.path("b")));
        platform::FolderWatcher w;
        w.watch(t.path("a/"));
        QTRY_VERIFY_WITH_TIMEOUT(w.armed(), 1000);
        QVERIFY(fixture::writeFile(t.path("a/x"), "x"));
        // The count is deliberately not taken, so the zero after the second watch() shows that
        // re-arming dropped it.
        QTRY_VERIFY_WITH_TIMEOUT(w.pendingChanges() > 0, 1000);
        w.watch(t.path("b/"));
        QTRY_VERIFY_WITH_TIMEOUT(w.armed(), 1000);
        QCOMPARE(w.pendingChanges(), 0);
        QVERIFY(fixture::writeFile(t.path("a/y"), "x"));
        QTest::qWait(150); // UNAVOIDABLE: the old folder must stay silent
        QCOMPARE(w.pendingChanges(), 0);
        // Proves that the silence before came from leaving folder a, not from a watcher that had
        // stopped.
        QVERIFY(fixture::writeFile(t.path("b/y"), "x"));
        QTRY_VERIFY_WITH_TIMEOUT(w.pendingChanges() > 0, 1000);
    }

    void theFolderItselfGoes()
    {
        fixture::TempTree t;
        QVERIFY(fixture::makeDir(t.path("doomed")));
        QVERIFY(fixture::makeDir(t.path("moved")));
        platform::FolderWatcher w;
        w.watch(t.path("doomed/"));
        QTRY_VERIFY_WITH_TIMEOUT(w.armed(), 1000);
        QVERIFY(::rmdir(fixture::native(t.path("doomed")).constData()) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(w.folderGone(), 1000);
        // Losing the folder also counts as a change, so a caller that polls just the count still
        // notices.
        QVERIFY(w.pendingChanges() > 0);

        w.watch(t.path("moved/"));
        QTRY_VERIFY_WITH_TIMEOUT(w.armed(), 1000);
        QVERIFY(!w.folderGone());
        // The folder lives on under another name, yet for its watched path it is gone, as after
        // the rmdir. The same watcher is reused, so watch() must also have cleared the earlier
        // state.
        QVERIFY(::rename(fixture::native(t.path("moved")).constData(), fixture::native(t.path("elsewhere")).constData()) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(w.folderGone(), 1000);
    }

    // A folder that is not there cannot be watched, and the watcher goes on to the next folder it is
    // given; a watcher ends its thread in its destructor, however soon that comes.
    void missingFolderAndQuickEnd()
    {
        fixture::TempTree t;
        const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
        const qsizetype before = threads();
        {
            platform::FolderWatcher w;
            w.watch(t.path("none/"));
            QTest::qWait(50); // UNAVOIDABLE: let the thread try to arm
            QVERIFY(!w.armed());
            QCOMPARE(w.pendingChanges(), 0);
            w.watch(t.path());
            QTRY_VERIFY_WITH_TIMEOUT(w.armed(), 1000);
            QVERIFY(fixture::writeFile(t.path("new.txt"), "x"));
            QTRY_VERIFY_WITH_TIMEOUT(w.pendingChanges() > 0, 1000);
        }
        // Many watchers made and dropped at once: no thread is left behind.
        for (int i = 0; i < 50; ++i) {
            platform::FolderWatcher w;
            w.watch(t.path());
        }
        QCOMPARE(threads(), before);
    }
};

QTEST_GUILESS_MAIN(tst_FolderWatcher)
#include "tst_folderwatcher.moc"
