/*
 * Tests how programs, files and folders are started, against a throwaway desktop built in a
 * temporary folder. One half of the checks installs a launch hook and compares the recorded
 * program, arguments and working folder; the other half runs small shell scripts that write what
 * they received to files, which the tests then wait for and read. The setup must come before any
 * call that reaches GIO, since the environment variables it sets decide which handlers exist. Hook
 * and PATH are process-wide, so they are put back after each test.
 */
#include "platform/launcher.h"

#include "platform/names.h"
#include "platform/openfiles.h"
#include "platform/shellitems.h"

#include "common/testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/resource.h>

using namespace platform;

namespace {

// Arguments that a shell would split, expand, run or read as options; each must arrive whole.
QStringList hostileArguments()
{
    // The last two entries cover the edges of the byte path: a name holding a byte that is not
    // valid UTF-8, and an empty argument, which must arrive as an argument of its own and not
    // vanish.
    return {QStringLiteral("two words.txt"),
            QStringLiteral("it's \"quoted\""),
            QStringLiteral("a;touch pwned;b"),
            QStringLiteral("$(touch pwned) `touch pwned` $HOME"),
            QStringLiteral("-rf"),
            QStringLiteral("--help"),
            QStringLiteral("line one\nline two"),
            QStringLiteral("back\\slash | pipe > redirect & amp *"),
            fromNativeName(QByteArray("caf\xe9 latin1")),
            QString()};
}

// A program that writes each of its arguments, NUL-terminated, to args.out in its working folder.
const QByteArray kArgDump = "#!/bin/sh\n"
                            ": > args.tmp\n"
                            "for a in \"$@\"; do printf '%s\\0' \"$a\" >> args.tmp; done\n"
                            "mv args.tmp args.out\n";

QList<QByteArray> readArgs(const QString &path)
{
    QFile f(path);
    // An unreadable file gives the same empty list as a program started without arguments, so
    // callers wait for the file to exist first.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = f.readAll();
    QList<QByteArray> args = all.split('\0');
    // Each argument ends in a NUL, so the split yields one piece too many: "a\0b\0" becomes "a",
    // "b" and "". Only that last piece goes; an empty argument before it stays in the list.
    args.removeLast(); // after the last terminator
    return args;
}

} // namespace

// Qt Test runs initTestCase once before the tests and cleanup after each of them, a failed one
// included. The tests share the scripts and desktop entries in m_dir.
class tst_Launcher : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QByteArray m_savedPath;
    QList<LaunchRecord> m_records;

    // Starts a fresh recording: old records go, so a test can expect exactly one entry. A test
    // that needs the real program to run takes the hook off with setLaunchHook({}) first.
    void record()
    {
        m_records.clear();
        setLaunchHook([this](const LaunchRecord &r) { m_records.append(r); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_savedPath = qgetenv("PATH");
        // GIO reads these once per process: point it at a desktop of our own before any GIO call.
        QDir(m_dir.path()).mkpath(QStringLiteral("share/applications"));
        QDir(m_dir.path()).mkpath(QStringLiteral("config"));
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("share")).toUtf8());
        // Nothing creates this folder, so the desktop entries installed on the machine stay out of
        // the lookup and cannot win over the two fake handlers.
        qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("nothing")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", m_dir.filePath(QStringLiteral("nothing")).toUtf8());
        const QString fm = m_dir.filePath(QStringLiteral("bin/fakefm"));
        // mid(10) cuts the ten bytes of "#!/bin/sh\n" from the dump script so that a cd can go in
        // before the rest. This handler thus writes args.out next to itself in bin, whatever
        // folder it is started in.
        QVERIFY(writeTestFile(fm, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n" + kArgDump.mid(10), true));
        QVERIFY(writeTestFile(m_dir.filePath(QStringLiteral("share/applications/fakefm.desktop")),
                          "[Desktop Entry]\nType=Application\nName=Fake Files\nExec=" + fm.toUtf8() +
                              " %U\nMimeType=inode/directory;\n",
                          false));
        // A viewer for text files that notes the folder it was started in and its limit of open files.
        const QString viewer = m_dir.filePath(QStringLiteral("bin/fakeview"));
        // Both output paths are absolute because the working folder is what the script reports.
        // The redirection creates each file before its text is in it, so readers must wait for
        // content and not just for the file.
        QVERIFY(writeTestFile(viewer, "#!/bin/sh\nulimit -Sn > \"" + m_dir.filePath(QStringLiteral("bin/limit.out")).toUtf8()
                                          + "\"\npwd > \"" + m_dir.filePath(QStringLiteral("bin/cwd.out")).toUtf8() + "\"\n",
                              true));
        QVERIFY(writeTestFile(m_dir.filePath(QStringLiteral("share/applications/fakeview.desktop")),
                          "[Desktop Entry]\nType=Application\nName=Fake Viewer\nExec=" + viewer.toUtf8() +
                              " %f\nMimeType=text/plain;\n",
                          false));
        // Names the default handler for each type, so the lookup does not depend on the order in
        // which entries are found.
        QVERIFY(writeTestFile(m_dir.filePath(QStringLiteral("config/mimeapps.list")),
                          "[Default Applications]\ninode/directory=fakefm.desktop\ntext/plain=fakeview.desktop\n",
                          false));
    }
    void cleanup()
    {
        setLaunchHook({});
        qputenv("PATH", m_savedPath);
    }

    void hookSeesEachArgumentWhole()
    {
        record();
        startDetached(QStringLiteral("/opt/tool"), hostileArguments(), QStringLiteral("/tmp"));
        QCOMPARE(m_records.size(), 1);
        QCOMPARE(m_records[0].program, QStringLiteral("/opt/tool"));
        QCOMPARE(m_records[0].arguments, hostileArguments());
        QCOMPARE(m_records[0].workingDir, QStringLiteral("/tmp"));
    }

    void realStartPassesEachArgumentWholeAndLooksUpPath()
    {
        const QString work = m_dir.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work));
        QVERIFY(writeTestFile(m_dir.filePath(QStringLiteral("bin/argdump")), kArgDump, true));
        // The old PATH stays behind the new folder because the script itself needs mv.
        qputenv("PATH", m_dir.filePath(QStringLiteral("bin")).toUtf8() + ':' + m_savedPath);

        // Named without a folder: found on PATH, started in the given working folder.
        startDetached(QStringLiteral("argdump"), hostileArguments(), work);
        const QString out = work + QStringLiteral("/args.out");
        // The script fills args.tmp and renames it at the end, so once args.out exists it is
        // complete.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
        const QList<QByteArray> got = readArgs(out);
        QList<QByteArray> want;
        // The comparison is on native bytes: the script dumps raw bytes, and the \xe9 one would
        // not survive a detour through UTF-8.
        for (const QString &a : hostileArguments())
            want << toNativeName(a);
        QCOMPARE(got, want);
        QVERIFY2(!QFile::exists(work + QStringLiteral("/pwned")), "a shell ran");
        QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
    }

    // No hook is set and no result is compared: the test passes when both calls, one with an
    // unknown name and one with an empty one, simply return.
    void unknownProgramStartsNothing()
    {
        qputenv("PATH", m_dir.filePath(QStringLiteral("bin")).toUtf8());
        startDetached(QStringLiteral("no-such-program-anywhere"), {QStringLiteral("x")});
        startDetached(QString(), {});
    }

    void executableFileIsRunInItsFolder()
    {
        const QString script = m_dir.filePath(QStringLiteral("bin/argdump"));
        // Written again here so that this test also works when run on its own.
        QVERIFY(writeTestFile(script, kArgDump, true));
        record();
        openWithDefaultApp(script);
        QCOMPARE(m_records.size(), 1);
        QCOMPARE(m_records[0].program, script);
        QCOMPARE(m_records[0].arguments, QStringList());
        QCOMPARE(m_records[0].workingDir, m_dir.filePath(QStringLiteral("bin")));
    }

    void fileOpensWithItsHandlerInItsFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("docs"));
        QVERIFY(QDir().mkpath(folder));
        const QString note = folder + QStringLiteral("/note.txt");
        QVERIFY(writeTestFile(note, "plain words\n", false));

        record();
        openWithDefaultApp(note);
        QCOMPARE(m_records.size(), 1);
        QCOMPARE(m_records[0].program, m_dir.filePath(QStringLiteral("bin/fakeview")));
        QCOMPARE(m_records[0].workingDir, folder);

        setLaunchHook({});
        const QString out = m_dir.filePath(QStringLiteral("bin/cwd.out"));
        // Removes any earlier output, so that the file waited for comes from this start.
        QFile::remove(out);
        openWithDefaultApp(note);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out) && QFileInfo(out).size() > 0, 20000);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // trimmed() drops the newline that pwd prints; the expected path has its symbolic links
        // resolved, as the temporary folder may lie behind one.
        QCOMPARE(QString::fromUtf8(f.readAll()).trimmed(), QFileInfo(folder).canonicalFilePath());
    }

    void openStartsInTheFolderItIsGiven()
    {
        // A folder opened from the tree starts its handler in the folder's parent, or, for a volume
        // root, where the program itself runs (an empty folder).
        const QString parent = m_dir.filePath(QStringLiteral("docs"));
        const QString folder = parent + QStringLiteral("/inner/");
        QVERIFY(QDir().mkpath(folder));
        // The given folder must reach the record unchanged, trailing slash included, and an empty
        // one must stay empty instead of being replaced by the parent.
        for (const QString &dir : {parent + u'/', QString()}) {
            record();
            openWithDefaultApp(folder, dir);
            QCOMPARE(m_records.size(), 1);
            QCOMPARE(m_records[0].program, m_dir.filePath(QStringLiteral("bin/fakefm")));
            QCOMPARE(m_records[0].workingDir, dir);
        }
    }

    void folderOpensInTheDefaultFileManager()
    {
        const QString folder = m_dir.filePath(QStringLiteral("my folder; $(x)"));
        QVERIFY(QDir().mkpath(folder));

        record();
        openFolder(folder);
        QCOMPARE(m_records.size(), 1);
        QCOMPARE(m_records[0].program, m_dir.filePath(QStringLiteral("bin/fakefm")));
        QCOMPARE(m_records[0].arguments.size(), 1);
        // The recorded argument must be a file URL, since toLocalFile() gives an empty string for
        // anything else. It also undoes the percent-encoding of the space and the other special
        // characters in the name.
        QCOMPARE(QUrl(m_records[0].arguments[0]).toLocalFile(), folder);

        setLaunchHook({});
        const QString out = m_dir.filePath(QStringLiteral("bin/args.out"));
        QFile::remove(out);
        openFolder(folder);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
        const QList<QByteArray> got = readArgs(out);
        QCOMPARE(got.size(), 1);
        // GIO hands a local folder over as its path even where the entry takes URIs.
        const QString arg = QString::fromUtf8(got[0]);
        // Accepts both forms: a file URL is turned back into a path, anything else is compared as
        // it is.
        QCOMPARE(arg.startsWith(QStringLiteral("file:")) ? QUrl(arg).toLocalFile() : arg, folder);
    }

    // The program raises its soft limit of open files to the hard one; what it starts, itself, through
    // the desktop's handlers or from the item menu's Open With, gets the limit it was started with.
    void startedProgramsGetTheLimitOfOpenFilesOfTheStart()
    {
        struct rlimit was;
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &was), 0);
        if (was.rlim_max < 600)
            QSKIP("the hard limit of open files is too low to tell the two apart");
        struct rlimit start = was;
        // Only the soft limit drops, so raising it again needs no privilege. With a hard limit of
        // 4096, the test process goes from 512 to 4096 while each started program must still
        // report 512.
        start.rlim_cur = 512;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &start), 0);
        raiseOpenFileLimit();
        struct rlimit raised;
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &raised), 0);
        QCOMPARE(raised.rlim_cur, was.rlim_max);

        const QString work = m_dir.filePath(QStringLiteral("limit"));
        QVERIFY(QDir().mkpath(work));
        startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -Sn > limit.tmp; mv limit.tmp limit.out")}, work);
        const QString note = work + QStringLiteral("/note.txt");
        QVERIFY(writeTestFile(note, "plain words\n", false));
        const QString viewerOut = m_dir.filePath(QStringLiteral("bin/limit.out"));
        QFile::remove(viewerOut);
        openWithDefaultApp(note);
        // Gives an empty array both for a missing file and for one created but not yet written, so
        // one isEmpty() test covers the whole wait.
        const auto limitIn = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!limitIn(work + QStringLiteral("/limit.out")).isEmpty() && !limitIn(viewerOut).isEmpty(), 20000);
        // Kept aside because the Open With start below writes to the same file, which is removed
        // first so that the old value cannot be taken for the new one.
        const QByteArray handler = limitIn(viewerOut);
        QFile::remove(viewerOut);
        QVERIFY(applicationProvider().launch(QStringLiteral("fakeview.desktop"), {note}));
        QTRY_VERIFY_WITH_TIMEOUT(!limitIn(viewerOut).isEmpty(), 20000);
        ::setrlimit(RLIMIT_NOFILE, &was);
        // The limit is put back before these three comparisons, as a failing QCOMPARE leaves the
        // function at once.
        QCOMPARE(limitIn(work + QStringLiteral("/limit.out")), QByteArray("512"));
        QCOMPARE(handler, QByteArray("512"));
        QCOMPARE(limitIn(viewerOut), QByteArray("512"));
    }

    // The fake desktop declares handlers for folders and plain text only, so no program is there
    // to be recorded.
    void networkLocationWithoutHandlerDoesNothing()
    {
        record();
        openNetworkLocation();
        QCOMPARE(m_records.size(), 0);
    }

    void controlPanelIsTheFirstSettingsProgramOnPath()
    {
        const QString bin = m_dir.filePath(QStringLiteral("panels"));
        QVERIFY(QDir().mkpath(bin));
        // PATH holds just this folder, still empty at the first call, so settings programs
        // installed on the machine cannot be found.
        qputenv("PATH", bin.toUtf8());
        record();
        openControlPanel();
        QCOMPARE(m_records.size(), 0);

        QVERIFY(writeTestFile(bin + QStringLiteral("/lxqt-config"), "#!/bin/sh\n", true));
        QVERIFY(writeTestFile(bin + QStringLiteral("/xfce4-settings-manager"), "#!/bin/sh\n", true));
        QVERIFY(writeTestFile(bin + QStringLiteral("/gnome-control-center"), "not executable", false));
        openControlPanel();
        QCOMPARE(m_records.size(), 1);
        // The choice follows the launcher's own order of candidates, not the order of creation or
        // of the alphabet, both of which would put lxqt-config before this one. The file without
        // the executable bit is passed over.
        QCOMPARE(m_records[0].program, bin + QStringLiteral("/xfce4-settings-manager"));
        QCOMPARE(m_records[0].arguments, QStringList());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Launcher)
#include "tst_launcher.moc"
