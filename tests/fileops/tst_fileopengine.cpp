#include "fileops/cfileopengine.h"
#include "fileops/fileoptypes.h"
#include "platform/fileio.h"

#include "fileops/scriptedasker.h"
#include "support/filefixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/resource.h>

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

// Whether this process has a file open whose path (as /proc shows it, an unnamed file included) lies
// in the folder and already holds more than a MiB: a large copy into that folder is under way.
bool copyUnderWay(const QString &folder)
{
    const QByteArray prefix = native(folder);
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = native(fds.filePath(fd));
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        struct stat st;
        if (n > 0 && QByteArray(target, n).startsWith(prefix) && ::stat(link.constData(), &st) == 0
            && S_ISREG(st.st_mode) && st.st_size > (1 << 20))
            return true;
    }
    return false;
}

// A drive with a cache of its own, which writes out what it holds only when a flush asks for it: the
// flush of a large copy then takes a second or more. While armed, the first flush of a file that
// `which` picks calls `onFlush` and then, when `slow`, waits until released (or ten seconds passed).
struct SlowFlush
{
    std::mutex lock;
    std::condition_variable changed;
    std::function<bool(const struct stat &)> which;
    std::function<void()> onFlush;
    bool slow = false;
    bool waiting = false;
    bool released = false;

    void arm(std::function<bool(const struct stat &)> pick, bool isSlow, std::function<void()> call)
    {
        std::lock_guard hold(lock);
        which = std::move(pick);
        slow = isSlow;
        onFlush = std::move(call);
        waiting = released = false;
    }
    // Ends the flush; whether it was still waiting.
    bool release()
    {
        std::lock_guard hold(lock);
        const bool was = waiting;
        released = true;
        which = nullptr;
        changed.notify_all();
        return was;
    }
    void flushing(int fd)
    {
        struct stat st;
        std::unique_lock hold(lock);
        if (!which || !onFlush || ::fstat(fd, &st) != 0 || !which(st))
            return;
        std::exchange(onFlush, nullptr)();
        if (!slow)
            return;
        waiting = true;
        changed.wait_for(hold, std::chrono::seconds(10), [&] { return released; });
        waiting = false;
    }
};
SlowFlush g_slowFlush;

} // namespace

extern "C" int fdatasync(int fd)
{
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fdatasync"));
    g_slowFlush.flushing(fd);
    return real(fd);
}

extern "C" int fsync(int fd)
{
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    g_slowFlush.flushing(fd);
    return real(fd);
}

// A machine with one processor, or one that can start no more threads: while set, no thread starts,
// so that the engine does alone what it would share out.
std::atomic<bool> g_noThreads{false};

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*run)(void *), void *arg)
{
    using Real = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "pthread_create"));
    return g_noThreads ? EAGAIN : real(thread, attr, run, arg);
}

namespace {

// A tree `levels` deep below `top`, made and read folder by folder (its paths are longer than any
// path the kernel takes): at each level a file `f` holding the level's number, a folder `leaf` beside
// the way down with a file `x` of its own, and the folder `d` the way goes on in. With `sidesByLevel`
// the folder beside the way is named `side` and the level's number instead, so that whatever order a
// file system lists names in, at many levels it comes before the way down.
bool makeDeepTree(const QString &top, int levels, bool sidesByLevel = false)
{
    if (::mkdir(native(top).constData(), 0755) != 0)
        return false;
    int fd = ::open(native(top).constData(), O_RDONLY | O_DIRECTORY);
    bool ok = fd >= 0;
    for (int level = 0; ok && level < levels; ++level) {
        const QByteArray number = QByteArray::number(level);
        const QByteArray side = sidesByLevel ? "side" + number : QByteArray("leaf");
        const int f = ::openat(fd, "f", O_CREAT | O_WRONLY, 0644);
        ok = f >= 0 && ::write(f, number.constData(), size_t(number.size())) == number.size();
        ::close(f);
        ok = ok && ::mkdirat(fd, side.constData(), 0755) == 0 && ::mkdirat(fd, "d", 0755) == 0;
        const int leaf = ok ? ::openat(fd, (side + "/x").constData(), O_CREAT | O_WRONLY, 0644) : -1;
        ok = ok && leaf >= 0;
        ::close(leaf);
        const int down = ok ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY) : -1;
        ::close(fd);
        fd = down;
        ok = ok && fd >= 0;
    }
    ::close(fd);
    return ok;
}

// The folder `level` steps down the way of a makeDeepTree tree, opened (or -1).
int openDeepLevel(const QString &top, int level)
{
    int fd = ::open(native(top).constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; fd >= 0 && i < level; ++i) {
        const int down = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = down;
    }
    return fd;
}

// The first level at which the tree below `top` is not as makeDeepTree made it, or -1.
int deepTreeDiffers(const QString &top, int levels)
{
    int fd = ::open(native(top).constData(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level <= levels; ++level) {
        if (fd < 0)
            return level;
        char data[16] = {};
        const int f = ::openat(fd, "f", O_RDONLY);
        const ssize_t n = f >= 0 ? ::read(f, data, sizeof data) : -1;
        ::close(f);
        struct stat leaf;
        const bool whole = level == levels
            ? f < 0 && ::fstatat(fd, "leaf", &leaf, 0) != 0
            : n > 0 && QByteArray(data, int(n)) == QByteArray::number(level)
                && ::fstatat(fd, "leaf/x", &leaf, 0) == 0;
        if (!whole) {
            ::close(fd);
            return level;
        }
        const int down = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = down;
        if (level == levels)
            break;
    }
    ::close(fd);
    return -1;
}

// One operation on a fixture tree, with its questions and notices recorded.
struct Run
{
    CFileOpEngine engine;
    // Built from engine, so it has to be declared after it: members are initialised in the order
    // of their declaration.
    ScriptedAsker asker{engine};
    FileRecordArray items;
    QStringList notices;

    // The connections name no receiver object, so the lambdas run at once on the thread that
    // emits. With the worker on the test's thread, notices is in the engine's order and needs no
    // lock.
    Run()
    {
        QObject::connect(&engine, &CFileOpEngine::ItemRemoved, [this](const QString &p) { notices << "removed " + p; });
        QObject::connect(&engine, &CFileOpEngine::FolderCreated, [this](const QString &p) { notices << "created " + p; });
    }
    // Setup comes first, then Reset, then the work. The engine is given a pointer to items, so the
    // list has to be filled before the call and stay alive until it returns.
    void go(int kind, const QString &folder, const QString &dest = QString())
    {
        engine.Setup(kind, folder, &items, dest);
        engine.Reset();
        engine.WorkerThread();
    }
};

} // namespace

class tst_FileOpEngine : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempTree> m_tmp;
    QString d(const QString &name = QString()) const { return m_tmp->path(name); }

    // src/ with a.txt, ro.txt (read-only), sub/b.txt, sub/deep/c.txt
    void makeSource()
    {
        // The contents have 5, 9, 6 and 7 bytes, 27 in all, and tests compare the byte counters
        // with that sum. A change to a text here changes those numbers too.
        QVERIFY(makeDir(d("src")));
        QVERIFY(writeFile(d("src/a.txt"), "alpha"));
        QVERIFY(writeFile(d("src/ro.txt"), "read only"));
        // Marked only after it is written, since an ordinary user cannot open a 0444 file for
        // writing.
        setMode(d("src/ro.txt"), 0444);
        QVERIFY(makeDir(d("src/sub")));
        QVERIFY(writeFile(d("src/sub/b.txt"), "bravo!"));
        QVERIFY(makeDir(d("src/sub/deep")));
        QVERIFY(writeFile(d("src/sub/deep/c.txt"), "charlie"));
    }
    void checkSourceWhole()
    {
        // Checks contents and the read-only mark of the known files. It does not list the folders,
        // so a test that must rule out additional entries compares entries() as well.
        QCOMPARE(readFile(d("src/a.txt")), QByteArray("alpha"));
        QCOMPARE(readFile(d("src/ro.txt")), QByteArray("read only"));
        QCOMPARE(modeOf(d("src/ro.txt")), mode_t(0444));
        QCOMPARE(readFile(d("src/sub/b.txt")), QByteArray("bravo!"));
        QCOMPARE(readFile(d("src/sub/deep/c.txt")), QByteArray("charlie"));
    }

private slots:
    void init()
    {
        m_tmp = std::make_unique<TempTree>();
        QVERIFY(m_tmp->isValid());
    }

    void deleteFolderItselfReportsEveryItemLast()
    {
        makeSource();
        Run run;
        // Yes to All covers the plain delete question only; the read-only file is still asked
        // about by itself. That makes exactly two questions for four files.
        run.asker.answers = {{ASK_DELETE, ANSWER_YES_TO_ALL}, {ASK_DELETE_READ_ONLY, ANSWER_YES}};
        run.go(FILEOP_DELETE, d("src/"));
        QVERIFY(!exists(d("src")));
        QCOMPARE(run.asker.log.size(), 2);
        QCOMPARE(run.asker.log.at(0).kind, int(ASK_DELETE));
        QCOMPARE(run.asker.log.at(1).kind, int(ASK_DELETE_READ_ONLY));
        QCOMPARE(run.asker.log.at(1).source, d("src/ro.txt"));
        QCOMPARE(run.engine.m_nFilesCounted.load(), 4u);
        QCOMPARE(run.engine.m_nBytesCounted.load(), 27u);
        QCOMPARE(run.engine.m_nBytesDone.load(), 27u);
        QCOMPARE(run.notices.last(), "removed " + d("src/"));
        QVERIFY(run.notices.contains("removed " + d("src/sub/deep/")));
        QVERIFY(run.notices.contains("removed " + d("src/sub/deep/c.txt")));
        // A folder can only be removed when it is empty, so the notice for a file has to come
        // before the one for its folder, and the top folder's notice is the last of all.
        QVERIFY(run.notices.indexOf("removed " + d("src/sub/deep/c.txt")) < run.notices.indexOf("removed " + d("src/sub/deep/")));
        // Four files and three folders: src, sub and deep.
        QCOMPARE(run.notices.size(), 7);
    }

    void deleteAnswers_data()
    {
        QTest::addColumn<int>("onDelete");
        QTest::addColumn<int>("onReadOnly");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<quint64>("bytesDone");
        // The last column shows that a file refused with No is not added to the bytes done, so
        // that row stays at 0 although the run went through all three files.
        QTest::newRow("abort") << int(ANSWER_ABORT) << int(ANSWER_YES) << QStringList{"5:a.txt"}
                               << QStringList{"a.txt", "ro.txt", "z.txt"} << quint64(0);
        QTest::newRow("no") << int(ANSWER_NO) << int(ANSWER_YES) << QStringList{"5:a.txt", "5:ro.txt", "5:z.txt"}
                            << QStringList{"a.txt", "ro.txt", "z.txt"} << quint64(0);
        // No to the read-only question skips that one file and goes on: a.txt with 5 bytes and
        // z.txt with 6 give 11.
        QTest::newRow("yes, read-only no") << int(ANSWER_YES) << int(ANSWER_NO)
                                           << QStringList{"5:a.txt", "5:ro.txt", "2:ro.txt", "5:z.txt"}
                                           << QStringList{"ro.txt"} << quint64(11);
        // Abort at the read-only question stops the run before z.txt, which is never deleted
        // although Yes to All would have covered it. Only the 5 bytes of a.txt are done.
        QTest::newRow("yes to all, read-only abort") << int(ANSWER_YES_TO_ALL) << int(ANSWER_ABORT)
                                                     << QStringList{"5:a.txt", "2:ro.txt"}
                                                     << QStringList{"ro.txt", "z.txt"} << quint64(5);
        QTest::newRow("yes to all twice") << int(ANSWER_YES_TO_ALL) << int(ANSWER_YES_TO_ALL)
                                          << QStringList{"5:a.txt", "2:ro.txt"} << QStringList{} << quint64(15);
    }
    void deleteAnswers()
    {
        QFETCH(int, onDelete);
        QFETCH(int, onReadOnly);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, left);
        QFETCH(quint64, bytesDone);
        QVERIFY(makeDir(d("f")));
        QVERIFY(writeFile(d("f/a.txt"), "alpha"));
        QVERIFY(writeFile(d("f/ro.txt"), "ro"));
        QVERIFY(writeFile(d("f/z.txt"), "zulu-z"));
        setMode(d("f/ro.txt"), 0444);
        Run run;
        run.items = {item("a.txt", false, 5), item("ro.txt", false, 2), item("z.txt", false, 6)};
        run.asker.answers = {{ASK_DELETE, onDelete}, {ASK_DELETE_READ_ONLY, onReadOnly}};
        run.go(FILEOP_DELETE, d("f/"));
        if (onReadOnly == ANSWER_YES_TO_ALL)
            bytesDone = 13;
        QCOMPARE(run.asker.brief(), questions);
        QCOMPARE(entries(d("f")), left);
        QCOMPARE(run.engine.m_nBytesDone.load(), bytesDone);
        // A file that was kept must also have kept its mark, which shows that the mode is not
        // changed before the question is answered, or is put back.
        if (left.contains("ro.txt")) {
            QCOMPARE(readFile(d("f/ro.txt")), QByteArray("ro"));
            QCOMPARE(modeOf(d("f/ro.txt")), mode_t(0444));
        }
    }

    // Inside a folder the read-only mark is found as the file is deleted; after Yes to All on the
    // delete question it is still asked about, and No leaves the file as it was.
    void readOnlyInsideFolderIsAskedAfterYesToAll_data()
    {
        QTest::addColumn<int>("onReadOnly");
        QTest::newRow("no") << int(ANSWER_NO);
        QTest::newRow("yes") << int(ANSWER_YES);
    }
    void readOnlyInsideFolderIsAskedAfterYesToAll()
    {
        QFETCH(int, onReadOnly);
        QVERIFY(makeDir(d("f")));
        QVERIFY(writeFile(d("f/a.txt"), "alpha"));
        QVERIFY(writeFile(d("f/ro.txt"), "ro"));
        setMode(d("f/ro.txt"), 0444);
        Run run;
        run.items = {item("f", true)};
        // When ro.txt is kept, folder f cannot be removed and the engine asks about that error;
        // Ignore lets the run end there.
        run.asker.answers = {{ASK_DELETE, ANSWER_YES_TO_ALL}, {ASK_DELETE_READ_ONLY, onReadOnly},
                             {ASK_FILE_ERROR, ANSWER_IGNORE}};
        run.go(FILEOP_DELETE, d());
        const QStringList asked = run.asker.brief();
        // The order of a.txt and ro.txt inside the folder depends on the directory listing, so
        // either may be the file the delete question names. The questions are therefore counted by
        // kind and not compared as one list.
        QCOMPARE(asked.filter(QStringLiteral("5:")).size(), 1);
        QCOMPARE(asked.filter(QStringLiteral("2:")), QStringList({"2:ro.txt"}));
        if (onReadOnly == ANSWER_NO) {
            QCOMPARE(entries(d("f")), QStringList({"ro.txt"}));
            QCOMPARE(readFile(d("f/ro.txt")), QByteArray("ro"));
            QCOMPARE(modeOf(d("f/ro.txt")), mode_t(0444));
            // Only the 5 bytes of a.txt; with Yes the 2 bytes of ro.txt are added and make 7.
            QCOMPARE(run.engine.m_nBytesDone.load(), 5u);
        } else {
            QVERIFY(!QFileInfo::exists(d("f")));
            QCOMPARE(run.engine.m_nBytesDone.load(), 7u);
        }
    }

    void skippedFileKeepsFolder()
    {
        makeSource();
        Run run;
        // Only c.txt is refused. Errors are ignored and the read-only question for ro.txt gets
        // Yes, so everything that can go does go.
        run.asker.script = [](int kind, const QString &src) {
            if (kind == ASK_DELETE)
                return src.endsWith("c.txt") ? int(ANSWER_NO) : int(ANSWER_YES);
            return kind == ASK_FILE_ERROR ? int(ANSWER_IGNORE) : int(ANSWER_YES);
        };
        run.go(FILEOP_DELETE, d("src/"));
        QCOMPARE(readFile(d("src/sub/deep/c.txt")), QByteArray("charlie"));
        // deep/, sub/ and src/ cannot go: each asks with the not-empty error.
        QStringList errors;
        for (const auto &q : run.asker.log)
            if (q.kind == ASK_FILE_ERROR) {
                QCOMPARE(q.error, ENOTEMPTY);
                errors << q.source;
            }
        // The folders are tried from the inside out, and each one fails because the folder or file
        // inside it is still there.
        QCOMPARE(errors, QStringList({d("src/sub/deep/"), d("src/sub/"), d("src/")}));
        QCOMPARE(entries(d("src")), QStringList({"sub"}));

        // A move leaves the source folder of a skipped file without a question.
        Run move;
        QVERIFY(makeDir(d("dst")));
        move.items = {item("sub", true)};
        move.asker.answers = {{ASK_REPLACE, ANSWER_NO}};
        QVERIFY(writeFile(d("dst/sub/deep/c.txt"), "") || (makeDir(d("dst/sub")) && makeDir(d("dst/sub/deep"))
                                                            && writeFile(d("dst/sub/deep/c.txt"), "old")));
        move.go(FILEOP_MOVE, d("src/"), d("dst/"));
        // The replace question is the only one. Unlike in the delete above, the folders that stay
        // because of the skipped file cause no error question in a move.
        QCOMPARE(move.asker.brief(), QStringList({"3:c.txt"}));
        QCOMPARE(readFile(d("src/sub/deep/c.txt")), QByteArray("charlie"));
        QCOMPARE(readFile(d("dst/sub/deep/c.txt")), QByteArray("old"));
    }

    void lockedReadOnlyFileKeepsItsModeWhenDeleteFails()
    {
        QVERIFY(makeDir(d("f")));
        QVERIFY(writeFile(d("f/held"), "held"));
        setMode(d("f/held"), 0444);
        // The lock makes the removal itself fail, after the read-only question has already been
        // answered Yes. That is the point where the mode could be left changed.
        LockHolder holder(d("f/held"), "dovholder");
        QVERIFY(holder.ok());
        Run run;
        run.items = {item("held", false, 4)};
        int tries = 0;
        run.asker.script = [&](int kind, const QString &) {
            // The first error gets Retry and the second gets Ignore. The lock is held throughout,
            // so the retry fails in the same way, and the log shows that a retry repeats the error
            // question but not the delete and read-only questions before it.
            if (kind == ASK_FILE_ERROR)
                return ++tries < 2 ? int(ANSWER_RETRY) : int(ANSWER_IGNORE);
            return int(ANSWER_YES);
        };
        run.go(FILEOP_DELETE, d("f/"));
        QCOMPARE(run.asker.brief(), QStringList({"5:held", "2:held", "1:held", "1:held"}));
        QCOMPARE(run.asker.log.last().error, platform::kErrorInUse);
        QCOMPARE(readFile(d("f/held")), QByteArray("held"));
        // Two failed attempts must both leave the file as it was found, with its read-only mark.
        QCOMPARE(modeOf(d("f/held")), mode_t(0444));
        QCOMPARE(run.engine.m_nBytesDone.load(), 4u); // ignored counts as done
        QVERIFY(run.notices.isEmpty());
    }

    // The error question where a folder cannot be created, a file cannot be copied or moved, or a
    // folder cannot be removed, and what each answer does. Retry succeeds because the answerer mends
    // the cause first, as a user would before pressing it.
    void errorAnswers_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("questions");
        const int copy = FILEOP_COPY, move = FILEOP_MOVE, del = FILEOP_DELETE;
        for (int kind : {copy, move}) {
            const char *k = kind == copy ? "copy" : "move";
            // The target "t" is a file, so no folder can be made in it.
            QTest::addRow("%s, create folder: retry", k) << "create" << kind << int(ANSWER_RETRY) << QStringList{"1:f"};
            QTest::addRow("%s, create folder: abort", k) << "create" << kind << int(ANSWER_ABORT) << QStringList{"1:f"};
            // Ignore settles one failure only. Without the folder t/f the file x fails as well,
            // and y fails because t is no folder, which makes three questions.
            QTest::addRow("%s, create folder: ignore", k) << "create" << kind << int(ANSWER_IGNORE)
                                                          << QStringList{"1:f", "1:x", "1:y"};
            // Ignore All answers the failures that follow too, so only the first one, about f, is
            // asked.
            QTest::addRow("%s, create folder: ignore all", k) << "create" << kind << int(ANSWER_IGNORE_ALL)
                                                              << QStringList{"1:f"};
            // The target t/y exists and another process holds it locked.
            QTest::addRow("%s, file: retry", k) << "file" << kind << int(ANSWER_RETRY) << QStringList{"3:y", "1:y"};
            QTest::addRow("%s, file: abort", k) << "file" << kind << int(ANSWER_ABORT) << QStringList{"3:y", "1:y"};
            // The file y alone, to the folder t that a file stands in the place of.
            QTest::addRow("%s, file into no folder: retry", k) << "target" << kind << int(ANSWER_RETRY)
                                                               << QStringList{"1:y"};
        }
        // A file skipped with No keeps the read-only folder f from going.
        QTest::newRow("delete, remove folder: retry") << "remove" << del << int(ANSWER_RETRY)
                                                      << QStringList{"5:x", "1:f", "5:y"};
        QTest::newRow("delete, remove folder: abort") << "remove" << del << int(ANSWER_ABORT)
                                                      << QStringList{"5:x", "1:f"};
    }
    void errorAnswers()
    {
        QFETCH(QString, step);
        QFETCH(int, kind);
        QFETCH(int, answer);
        QFETCH(QStringList, questions);
        // The item f is a folder that holds x, and y is a plain file beside it. Each file has 4
        // bytes, so 4 done means one file and 8 means both.
        QVERIFY(makeDir(d("s")) && makeDir(d("s/f")));
        QVERIFY(writeFile(d("s/f/x"), "xray"));
        QVERIFY(writeFile(d("s/y"), "yank"));
        std::unique_ptr<LockHolder> holder;
        if (step == "create" || step == "target") {
            QVERIFY(writeFile(d("t"), "in the way"));
        } else if (step == "file") {
            QVERIFY(makeDir(d("t")));
            QVERIFY(writeFile(d("t/y"), "old y"));
            // Kept in a pointer so that the answerer can release the lock in the middle of the
            // run, between the error and the retry.
            holder = std::make_unique<LockHolder>(d("t/y"), "dovholder");
            QVERIFY(holder->ok());
        } else {
            setMode(d("s/f"), 0555);
        }
        Run run;
        run.items = {item("f", true), item("y", false, 4)};
        // With only the file y selected no folder has to be created, so the error comes from the
        // copy or move of the file itself.
        if (step == "target")
            run.items.removeFirst();
        bool mended = false;
        run.asker.script = [&](int asked, const QString &source) {
            if (asked == ASK_DELETE)
                return source.endsWith("/x") ? int(ANSWER_NO) : int(ANSWER_YES);
            if (asked == ASK_REPLACE)
                return int(ANSWER_YES);
            // The cause is removed once only. If the retry ran into the same error again, it would
            // appear as one more entry in the list of questions.
            if (asked == ASK_FILE_ERROR && answer == ANSWER_RETRY && !mended) {
                mended = true;
                if (step == "create" || step == "target") {
                    ::unlink(native(d("t")).constData());
                    makeDir(d("t"));
                } else if (step == "file") {
                    holder.reset();
                } else {
                    // The failed removal gave the folder its read-only mark back.
                    if (modeOf(d("s/f")) != 0555)
                        return int(ANSWER_ABORT);
                    ::unlink(native(d("s/f/x")).constData());
                }
            }
            return answer;
        };
        run.go(kind, d("s/"), kind == FILEOP_DELETE ? QString() : d("t/"));
        QCOMPARE(run.asker.brief(), questions);
        // The error code depends on the cause alone: a path through a file gives ENOTDIR, the held
        // lock gives the engine's own in-use code, and a folder that still has x in it gives
        // ENOTEMPTY.
        const int expectedError = step == "create" || step == "target" ? ENOTDIR : step == "file" ? platform::kErrorInUse : ENOTEMPTY;
        for (const auto &q : run.asker.log)
            if (q.kind == ASK_FILE_ERROR)
                QCOMPARE(q.error, expectedError);
        // Abort is the only answer that may set the flag; after Ignore, Ignore All and Retry the
        // run ends normally.
        QCOMPARE(run.engine.m_bAbort.load(), answer == ANSWER_ABORT);

        if (step == "remove") {
            if (answer == ANSWER_RETRY) {
                QVERIFY(!exists(d("s/f")));
                QVERIFY(run.notices.contains("removed " + d("s/f/")));
                QCOMPARE(entries(d("s")), QStringList());
            } else {
                QCOMPARE(readFile(d("s/f/x")), QByteArray("xray"));
                QCOMPARE(modeOf(d("s/f")), mode_t(0555));
                QCOMPARE(readFile(d("s/y")), QByteArray("yank"));
                // x was refused and y never reached, so no bytes are counted.
                QCOMPARE(run.engine.m_nBytesDone.load(), 0u);
            }
            return;
        }
        const bool moved = kind == FILEOP_MOVE;
        if (answer == ANSWER_RETRY) {
            QCOMPARE(readFile(d("t/y")), QByteArray("yank"));
            if (step == "create") {
                QCOMPARE(readFile(d("t/f/x")), QByteArray("xray"));
                QVERIFY(run.notices.contains("created " + d("t/f/")));
                QCOMPARE(entries(d("s")), moved ? QStringList() : QStringList({"f", "y"}));
                // Both files arrived, 4 + 4 bytes; the failed first attempt is not counted a
                // second time.
                QCOMPARE(run.engine.m_nBytesDone.load(), 8u);
            } else if (step == "file") {
                QCOMPARE(entries(d("t")), QStringList({"f", "y"}));
                QCOMPARE(entries(d("s")), moved ? QStringList() : QStringList({"f", "y"}));
            } else {
                QCOMPARE(entries(d("t")), QStringList({"y"}));
                // f was taken out of the selection for this step, so it stays in the source even
                // in a move.
                QCOMPARE(entries(d("s")), moved ? QStringList({"f"}) : QStringList({"f", "y"}));
                QCOMPARE(run.engine.m_nBytesDone.load(), 4u);
            }
        } else {
            // The failed file stays where it was, and nothing in the way was touched.
            QCOMPARE(readFile(d("s/y")), QByteArray("yank"));
            if (step == "create")
                QCOMPARE(readFile(d("t")), QByteArray("in the way"));
            else
                QCOMPARE(readFile(d("t/y")), QByteArray("old y"));
            // Ignored files count as done, aborted ones do not; the folder f went before y failed.
            if (step == "create") {
                QCOMPARE(readFile(d("s/f/x")), QByteArray("xray"));
                // An ignored failure is added to the bytes done, so progress still reaches the
                // full 8 bytes with nothing copied. An abort adds nothing.
                QCOMPARE(run.engine.m_nBytesDone.load(), answer == ANSWER_ABORT ? 0u : 8u);
                QVERIFY(!run.notices.contains("created " + d("t/f/")));
            } else {
                // f comes before y in the selection, so it was already finished, with the 4 bytes
                // of x, when y ran into the lock.
                QCOMPARE(readFile(d("t/f/x")), QByteArray("xray"));
                QCOMPARE(run.engine.m_nBytesDone.load(), 4u);
            }
        }
    }

    // A read-only folder is emptied and removed in a delete (its mark cleared only for the removal,
    // and set back when the removal fails); a move takes its files out and leaves it, marked, quietly.
    void readOnlyFolder()
    {
        auto makeTree = [&] {
            QVERIFY(makeDir(d("ro")) && makeDir(d("ro/in")));
            QVERIFY(writeFile(d("ro/a"), "alpha"));
            QVERIFY(writeFile(d("ro/in/b"), "bravo"));
            // The marks are set last, because an ordinary user cannot create entries in a folder
            // with mode 0555.
            setMode(d("ro/in"), 0555);
            setMode(d("ro"), 0555);
        };
        makeTree();
        // A file kept with No: both folders stay, each with its mark back.
        Run keep;
        keep.items = {item("ro", true)};
        // Any question other than delete or error gets Abort. A read-only question about one of
        // the folders would thus stop the run and show up in the checks that follow.
        keep.asker.script = [](int kind, const QString &source) {
            if (kind == ASK_DELETE)
                return source.endsWith("/b") ? int(ANSWER_NO) : int(ANSWER_YES);
            return kind == ASK_FILE_ERROR ? int(ANSWER_IGNORE) : int(ANSWER_ABORT);
        };
        keep.go(FILEOP_DELETE, d());
        // Keeping b makes in fail, and keeping in makes ro fail, so the errors come from the
        // inside out. The file a is gone all the same, although its folder is read-only.
        QCOMPARE(keep.asker.brief().filter(QStringLiteral("1:")), QStringList({"1:in", "1:ro"}));
        QCOMPARE(entries(d("ro")), QStringList({"in"}));
        QCOMPARE(readFile(d("ro/in/b")), QByteArray("bravo"));
        QCOMPARE(modeOf(d("ro/in")), mode_t(0555));
        QCOMPARE(modeOf(d("ro")), mode_t(0555));

        // Everything confirmed: the read-only folders go without a question of their own.
        Run all;
        all.items = {item("ro", true)};
        all.asker.answers = {{ASK_DELETE, ANSWER_YES_TO_ALL}};
        all.go(FILEOP_DELETE, d());
        // Works on what the first run left behind. The file a is already deleted, so b is the only
        // file and its question is the only one.
        QCOMPARE(all.asker.brief(), QStringList({"5:b"}));
        QVERIFY(!exists(d("ro")));
        QCOMPARE(all.notices.last(), "removed " + d("ro/"));

        // The tree has to be built anew, as the run before removed all of it.
        makeTree();
        QVERIFY(makeDir(d("dst")));
        Run move;
        move.items = {item("ro", true)};
        move.go(FILEOP_MOVE, d(), d("dst/"));
        QVERIFY(move.asker.log.isEmpty());
        QCOMPARE(readFile(d("dst/ro/a")), QByteArray("alpha"));
        QCOMPARE(readFile(d("dst/ro/in/b")), QByteArray("bravo"));
        // The folders remain, empty of files, with their marks. Taking files out of a read-only
        // folder must neither ask nor leave it writable.
        QCOMPARE(entries(d("ro")), QStringList({"in"}));
        QCOMPARE(entries(d("ro/in")), QStringList());
        QCOMPARE(modeOf(d("ro")), mode_t(0555));
        QCOMPARE(modeOf(d("ro/in")), mode_t(0555));
        QVERIFY(!move.notices.contains("removed " + d("ro/")));
    }

    // Names are bytes: one that is not valid UTF-8 and holds a newline, a backslash, quotes and a
    // leading '-' is copied, moved and deleted under exactly its own bytes, for a file and a folder.
    void oddNamesKeepTheirBytes()
    {
        // The bytes ff and fe cannot occur in UTF-8 at all. The folder name below has a
        // continuation byte with nothing before it and ends in the first byte of an unfinished
        // pair, so a detour through plain text decoding would change either name.
        const QByteArray fileName("-f\xff\xfe\n\\\"'name");
        const QByteArray folderName("-d\x80\n\\'\"\xc3");
        const QString file = platform::fromNativeName(fileName);
        const QString folder = platform::fromNativeName(folderName);
        QVERIFY(makeDir(d("s")) && makeDir(d("s/") + folder));
        QVERIFY(writeFile(d("s/") + file, "file bytes"));
        QVERIFY(writeFile(d("s/") + folder + '/' + file, "inner bytes"));
        QVERIFY(makeDir(d("t")) && makeDir(d("u")));
        // The folder comes first because "-d" sorts before "-f".
        const QList<QByteArray> both = {folderName, fileName};
        // Names are compared as raw bytes, since two different byte names might look the same
        // after conversion to text.
        auto checkTree = [&](const QString &where) {
            QCOMPARE(nativeEntries(where), both);
            QCOMPARE(nativeEntries(where + folder), QList<QByteArray>({fileName}));
            QCOMPARE(readFile(where + file), QByteArray("file bytes"));
            QCOMPARE(readFile(where + folder + '/' + file), QByteArray("inner bytes"));
        };
        auto run = [&](int kind, const QString &from, const QString &to) {
            Run r;
            r.items = {item(file, false, 10), item(folder, true)};
            r.asker.answers = {{ASK_DELETE, ANSWER_YES_TO_ALL}};
            r.go(kind, from, to);
            // The file is the first item, so the delete question names it, and Yes to All covers
            // the file inside the folder. Copy and move into an empty target ask nothing.
            QCOMPARE(r.asker.brief(), kind == FILEOP_DELETE ? QStringList({"5:" + file}) : QStringList());
            // "file bytes" has 10 bytes and "inner bytes" has 11, together 21.
            QCOMPARE(r.engine.m_nBytesDone.load(), 21u);
        };
        // The rounds build on each other: s is copied to t, t is moved to u, and u is deleted. At
        // the end s must still be whole, as it was only ever read.
        run(FILEOP_COPY, d("s/"), d("t/"));
        checkTree(d("s/"));
        checkTree(d("t/"));
        run(FILEOP_MOVE, d("t/"), d("u/"));
        QCOMPARE(nativeEntries(d("t")), QList<QByteArray>());
        checkTree(d("u/"));
        run(FILEOP_DELETE, d("u/"), QString());
        QCOMPARE(nativeEntries(d("u")), QList<QByteArray>());
        checkTree(d("s/"));
    }

    void linksAreNeverFollowed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("delete") << int(FILEOP_DELETE);
        QTest::newRow("copy") << int(FILEOP_COPY);
        QTest::newRow("move") << int(FILEOP_MOVE);
    }
    void linksAreNeverFollowed()
    {
        QFETCH(int, kind);
        QVERIFY(makeDir(d("outside")));
        QVERIFY(writeFile(d("outside/keep"), "keep me"));
        QVERIFY(makeDir(d("sel")));
        QVERIFY(makeDir(d("sel/inner")));
        QVERIFY(writeFile(d("sel/file"), "file"));
        QVERIFY(makeLink(d("outside"), d("sel/toOutside")));
        // Points from inner back to sel. An engine that entered it would meet the same folder
        // again and again.
        QVERIFY(makeLink("..", d("sel/inner/cycle")));
        QVERIFY(makeLink(d("outside"), d("selLink")));
        QVERIFY(makeDir(d("dst")));
        Run run;
        // The item says folder while the file system says link. The engine has to go by the
        // latter, or the delete would empty outside.
        run.items = {item("sel", true), item("selLink", true)}; // a panel shows a link to a folder as a folder
        run.asker.answers = {{ASK_DELETE, ANSWER_YES_TO_ALL}};
        run.go(kind, d(), kind == FILEOP_DELETE ? QString() : d("dst/"));
        QCOMPARE(run.asker.log.size(), kind == FILEOP_DELETE ? 1 : 0);
        // The plain file and the three links toOutside, cycle and selLink. The file keep is not
        // among them, which shows that the counting does not enter links either.
        QCOMPARE(run.engine.m_nFilesCounted.load(), 4u);
        QCOMPARE(entries(d("outside")), QStringList({"keep"}));
        QCOMPARE(readFile(d("outside/keep")), QByteArray("keep me"));
        if (kind == FILEOP_DELETE) {
            QCOMPARE(entries(d()), QStringList({"dst", "outside"}));
            return;
        }
        QCOMPARE(QFile::symLinkTarget(d("dst/sel/toOutside")), d("outside"));
        QCOMPARE(QFile::symLinkTarget(d("dst/selLink")), d("outside"));
        // symLinkTarget returns an absolute path even for a relative link, so here it is only
        // checked that the copy is still a link.
        QVERIFY(QFileInfo(d("dst/sel/inner/cycle")).isSymLink());
        QCOMPARE(readFile(d("dst/sel/file")), QByteArray("file"));
        // A copy leaves the selection in place and a move takes it away; outside stays in both
        // cases, though two links point to it.
        QCOMPARE(entries(d()), kind == FILEOP_MOVE ? QStringList({"dst", "outside"})
                                                   : QStringList({"dst", "outside", "sel", "selLink"}));
    }

    void currentFolderReachedThroughLinkIsTheLink()
    {
        QVERIFY(makeDir(d("real")));
        QVERIFY(writeFile(d("real/x"), "x"));
        QVERIFY(makeLink(d("real"), d("via")));
        Run run;
        run.asker.answers = {{ASK_DELETE, ANSWER_YES}};
        // The path ends in a slash, and a slash after a link makes the system resolve it to its
        // target. The engine has to act on the name without it, so the question names via, the
        // link goes and real keeps its file.
        run.go(FILEOP_DELETE, d("via/"));
        QCOMPARE(run.asker.brief(), QStringList({"5:via"}));
        QVERIFY(!exists(d("via")));
        QCOMPARE(readFile(d("real/x")), QByteArray("x"));
    }

    void destinationRules_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QStringList>("expect"); // paths under the temporary folder that must hold a copy of a.txt
        // A destination starting with "@" is passed on as the relative text after that mark; any
        // other is placed under the temporary folder. Backup does not exist and has no slash at
        // its end, so it becomes the front of the new name: Backup + a.txt.
        QTest::newRow("absolute prefix without slash") << QStringList{"a.txt"} << "Backup" << QStringList{"Backupa.txt"};
        // Same spelling as in the row above, but dst is an existing folder, so the file goes into
        // it.
        QTest::newRow("existing folder without slash") << QStringList{"a.txt"} << "dst" << QStringList{"dst/a.txt"};
        // For one item a relative text is its new name, beside the old one. With several items, as
        // in the next row, it names a new folder that receives them.
        QTest::newRow("relative one item") << QStringList{"a.txt"} << "@Copy of a.txt" << QStringList{"src/Copy of a.txt"};
        QTest::newRow("relative several") << QStringList{"a.txt", "sub"} << "@Archive"
                                          << QStringList{"src/Archive/a.txt", "src/Archive/sub/b.txt"};
        QTest::newRow("relative folder copies its tree") << QStringList{"sub"} << "@sub2"
                                                         << QStringList{"src/sub2/b.txt", "src/sub2/deep/c.txt"};
        // With no items the folder src itself is the thing copied, so its name appears inside dst.
        // For a relative name it is copied under the new name next to src, not inside it.
        QTest::newRow("no items into absolute") << QStringList{} << "dst/" << QStringList{"dst/src/a.txt", "dst/src/sub/deep/c.txt"};
        QTest::newRow("no items relative: beside itself") << QStringList{} << "@twin" << QStringList{"twin/a.txt", "twin/sub/b.txt"};
    }
    void destinationRules()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, dest);
        QFETCH(QStringList, expect);
        makeSource();
        QVERIFY(makeDir(d("dst")));
        for (int kind : {FILEOP_COPY, FILEOP_MOVE}) {
            Run run;
            for (const QString &n : items)
                run.items << item(n, n == "sub");
            run.asker.answers = {{ASK_DELETE, ANSWER_YES}};
            run.go(kind, d("src/"), dest.startsWith('@') ? dest.mid(1) : d(dest));
            // The scripted delete answer is not needed: a move does not ask before it takes away
            // the source, not even for the read-only file.
            QCOMPARE(run.asker.brief(), QStringList());
            for (const QString &path : expect) {
                const QByteArray want = path.endsWith("a.txt") ? "alpha" : path.endsWith("b.txt") ? "bravo!" : "charlie";
                QCOMPARE(readFile(d(path)), want);
            }
            // The move needs the same starting point as the copy, so what the copy made is removed
            // first. That is the first part of the path, or the first two when it lies in src:
            // "src/Archive/a.txt" removes src/Archive, "twin/a.txt" removes twin.
            if (kind == FILEOP_COPY) {
                checkSourceWhole();
                // Undo the copy for the move round.
                for (const QString &path : expect)
                    removeTree(d(path.section('/', 0, path.startsWith("src/") ? 1 : 0)));
                removeTree(d("dst"));
                QVERIFY(makeDir(d("dst")));
            } else {
                // For the rows with no items this loop has nothing to check.
                for (const QString &n : items)
                    QVERIFY(!exists(d("src/" + n)));
            }
        }
    }

    void noItemsCopyCreatesAndReportsTheFolder()
    {
        makeSource();
        QVERIFY(makeDir(d("dst")));
        Run run;
        run.go(FILEOP_COPY, d("src/"), d("dst/"));
        // A folder is reported before the folders inside it, the reverse of the order for
        // removals. Copied files are not reported at all.
        QCOMPARE(run.notices, QStringList({"created " + d("dst/src/"), "created " + d("dst/src/sub/"),
                                           "created " + d("dst/src/sub/deep/")}));
        QCOMPARE(run.engine.m_nBytesDone.load(), run.engine.m_nBytesCounted.load());
        // The copy takes the read-only mark along, which is only possible if it is set after the
        // data is written.
        QCOMPARE(modeOf(d("dst/src/ro.txt")), mode_t(0444));
    }

    void replaceAnswers_data()
    {
        QTest::addColumn<int>("onReplace");
        QTest::addColumn<int>("onReadOnly");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("replaced");
        // The read-only question follows only after a Yes to replacing. With No, r is asked about
        // once and its mark does not come up.
        QTest::newRow("no") << int(ANSWER_NO) << int(ANSWER_YES) << QStringList{"3:a", "3:b", "3:r"} << QStringList{};
        QTest::newRow("abort") << int(ANSWER_ABORT) << int(ANSWER_YES) << QStringList{"3:a"} << QStringList{};
        QTest::newRow("yes, read-only no") << int(ANSWER_YES) << int(ANSWER_NO)
                                           << QStringList{"3:a", "3:b", "3:r", "4:r"} << QStringList{"a", "b"};
        // Yes to All on the replace question does not cover read-only targets, so b is replaced
        // without a question and r is still asked about.
        QTest::newRow("yes to all still asks read-only") << int(ANSWER_YES_TO_ALL) << int(ANSWER_YES)
                                                         << QStringList{"3:a", "4:r"} << QStringList{"a", "b", "r"};
        QTest::newRow("read-only abort") << int(ANSWER_YES_TO_ALL) << int(ANSWER_ABORT)
                                         << QStringList{"3:a", "4:r"} << QStringList{"a", "b"};
    }
    void replaceAnswers()
    {
        QFETCH(int, onReplace);
        QFETCH(int, onReadOnly);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, replaced);
        for (int kind : {FILEOP_COPY, FILEOP_MOVE}) {
            // The move starts from fresh files, because the copy before it may have replaced
            // targets and left r with another mode.
            removeTree(d("s"));
            removeTree(d("t"));
            QVERIFY(makeDir(d("s")) && makeDir(d("t")));
            for (const char *n : {"a", "b", "r"}) {
                QVERIFY(writeFile(d("s/") + n, QByteArray("new ") + n));
                QVERIFY(writeFile(d("t/") + n, QByteArray("old ") + n));
            }
            setMode(d("t/r"), 0444);
            Run run;
            run.items = {item("a"), item("b"), item("r")};
            run.asker.answers = {{ASK_REPLACE, onReplace}, {ASK_REPLACE_READ_ONLY, onReadOnly}};
            run.go(kind, d("s/"), d("t/"));
            QCOMPARE(run.asker.brief(), questions);
            for (const char *n : {"a", "b", "r"}) {
                const bool done = replaced.contains(n);
                QCOMPARE(readFile(d("t/") + n), QByteArray(done ? "new " : "old ") + n);
                // A move takes away only the source files whose target was really replaced; a
                // refused file stays in s.
                if (kind == FILEOP_MOVE)
                    QCOMPARE(exists(d("s/") + n), !done);
                else
                    QCOMPARE(readFile(d("s/") + n), QByteArray("new ") + n);
            }
            if (!replaced.contains("r"))
                QCOMPARE(modeOf(d("t/r")), mode_t(0444));
            // No other name may be in the target folder, such as a half-written or set-aside file.
            QCOMPARE(entries(d("t")), QStringList({"a", "b", "r"}));
        }
    }

    void neverOntoItselfOrIntoOwnSubtree_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("dest");
        QTest::newRow("folder into its subtree") << QStringList{"sub"} << "src/sub/deep/";
        QTest::newRow("folder onto itself") << QStringList{"sub"} << "src/";
        // The link loop leads to src/sub, so this target is src/sub/deep under another spelling.
        // Comparing the two paths as text would not find that.
        QTest::newRow("through a link") << QStringList{"sub"} << "loop/deep/";
        QTest::newRow("folder itself into its subtree") << QStringList{} << "src/sub/";
        // The same folder spelled with "./", so here too equal places have unequal paths.
        QTest::newRow("file onto itself") << QStringList{"a.txt"} << "src/./";
        QTest::newRow("file onto itself, relative") << QStringList{"a.txt"} << "@a.txt";
    }
    void neverOntoItselfOrIntoOwnSubtree()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, dest);
        makeSource();
        QVERIFY(makeLink(d("src/sub"), d("loop")));
        for (int kind : {FILEOP_COPY, FILEOP_MOVE}) {
            Run run;
            for (const QString &n : items)
                run.items << item(n, n == "sub");
            // For a file that meets itself, a replace question may come before the error. It is
            // answered Yes, so that only the engine's own check stands between the file and its
            // loss.
            run.asker.answers = {{ASK_FILE_ERROR, ANSWER_IGNORE}, {ASK_REPLACE, ANSWER_YES}};
            run.go(kind, d("src/"), dest.startsWith('@') ? dest.mid(1) : d(dest));
            QVERIFY(!run.asker.log.isEmpty());
            QCOMPARE(run.asker.log.last().kind, int(ASK_FILE_ERROR));
            // The refusal is an ordinary error question with EINVAL, and it must be the last thing
            // asked.
            QCOMPARE(run.asker.log.last().error, EINVAL);
            checkSourceWhole();
            // The listings rule out folders that were created before the refusal, such as a new
            // sub inside deep.
            QCOMPARE(entries(d("src")), QStringList({"a.txt", "ro.txt", "sub"}));
            QCOMPARE(entries(d("src/sub")), QStringList({"b.txt", "deep"}));
            QCOMPARE(entries(d("src/sub/deep")), QStringList({"c.txt"}));
        }
    }

    void unlistableFolderIsAsked()
    {
        QVERIFY(makeDir(d("f")));
        Run run;
        // The folder was never created, as when it vanishes between the listing in the panel and
        // the operation. It must be asked about once and not passed over in silence.
        run.items = {item("gone", true)};
        run.asker.answers = {{ASK_FILE_ERROR, ANSWER_IGNORE}};
        run.go(FILEOP_DELETE, d("f/"));
        QCOMPARE(run.asker.brief(), QStringList({"1:gone"}));
        QCOMPARE(run.asker.log.at(0).error, ENOENT);
        Run copy;
        copy.items = {item("gone", true)};
        copy.asker.answers = {{ASK_FILE_ERROR, ANSWER_ABORT}};
        copy.go(FILEOP_COPY, d("f/"), d("f/out/"));
        QCOMPARE(copy.asker.brief(), QStringList({"1:gone"}));
        QVERIFY(copy.engine.m_bAbort);
    }

    // The counting pass shares the folders out among threads: every file of a wide and deep tree is
    // counted once, with its size, links as themselves and never entered.
    void countingPassCountsEachFileOnce()
    {
        QVERIFY(makeDir(d("wide")));
        uint32_t files = 0;
        uint64_t bytes = 0;
        // Folder i gets i % 3 + 1 files and its deeper folder the same again, with i + j bytes in
        // file j. That makes 2 * (14 * 1 + 13 * 2 + 13 * 3) = 158 files, among them empty ones,
        // which count as files too.
        for (int i = 0; i < 40; ++i) {
            const QString folder = d("wide/%1/").arg(i);
            QVERIFY(makeDir(folder) && makeDir(folder + "deeper"));
            for (int j = 0; j <= i % 3; ++j) {
                const QByteArray data(i + j, 'x');
                QVERIFY(writeFile(folder + QString::number(j), data) && writeFile(folder + "deeper/" + QString::number(j), data));
                files += 2;
                bytes += 2 * uint64_t(data.size());
            }
        }
        // This link leads back to the top of the tree. It counts as one file, and its size is the
        // length of the path it holds, as lstat reports it.
        QVERIFY(makeLink(d("wide"), d("wide/0/deeper/up")));
        files += 1;
        bytes += uint64_t(d("wide").size());
        Run run;
        // The run is aborted at the first delete question, yet the totals must be complete: the
        // counting has to be finished before anything is asked.
        run.asker.answers = {{ASK_DELETE, ANSWER_ABORT}};
        run.go(FILEOP_DELETE, d("wide/"));
        QCOMPARE(run.engine.m_nFilesCounted.load(), files);
        QCOMPARE(run.engine.m_nBytesCounted.load(), bytes);
        QCOMPARE(run.engine.m_nBytesDone.load(), 0u);
        // 38 % 3 is 2, so files 0, 1 and 2 exist there; the last of them stands for the untouched
        // tree.
        QVERIFY(exists(d("wide/38/deeper/2")));
    }

    // An Abort taken in the counting pass (here before it starts) leaves everything as it was: nothing
    // is asked, removed or made, not the folder of a relative destination of several items either.
    void abortBeforeWorkChangesNothing_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("dest");
        QTest::newRow("the folder itself") << QStringList{} << "dst/";
        QTest::newRow("the folder itself, relative") << QStringList{} << "@Archive";
        QTest::newRow("several items") << QStringList{"a.txt", "sub"} << "dst/";
        QTest::newRow("several items, relative") << QStringList{"a.txt", "sub"} << "@Archive";
        QTest::newRow("one item, relative") << QStringList{"sub"} << "@Archive";
    }
    void abortBeforeWorkChangesNothing()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, dest);
        makeSource();
        const QString destination = dest.startsWith('@') ? dest.mid(1) : d(dest);
        for (int kind : {FILEOP_DELETE, FILEOP_COPY, FILEOP_MOVE}) {
            Run run;
            for (const QString &name : items)
                run.items.append(item(name, name == "sub"));
            run.engine.Setup(kind, d("src/"), &run.items, destination);
            run.engine.Reset();
            run.engine.Abort();
            run.engine.WorkerThread();
            QVERIFY(run.asker.log.isEmpty());
            QVERIFY(run.notices.isEmpty());
            checkSourceWhole();
            QCOMPARE(entries(d()), QStringList({"src"}));
            QCOMPARE(entries(d("src")), QStringList({"a.txt", "ro.txt", "sub"}));
        }
    }

    // A mount point deleted or moved, as the panel's folder or selected in its parent, is emptied, and
    // kept: its question says so once its content is gone.
    void mountPointIsEmptiedButNotRemoved_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("selected");
        QTest::newRow("delete the folder itself") << int(FILEOP_DELETE) << false;
        QTest::newRow("delete it selected") << int(FILEOP_DELETE) << true;
        QTest::newRow("move the folder itself") << int(FILEOP_MOVE) << false;
        QTest::newRow("move it selected") << int(FILEOP_MOVE) << true;
    }
    void mountPointIsEmptiedButNotRemoved()
    {
        QFETCH(int, kind);
        QFETCH(bool, selected);
        Tmpfs fs;
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(writeFile(fs.path() + "x", "x"));
        QVERIFY(makeDir(d("dst")));
        const QString mount = platform::withoutTrailingSlash(fs.path());
        const QString name = mount.mid(mount.lastIndexOf('/') + 1);
        Run run;
        run.asker.answers = {{ASK_DELETE, ANSWER_YES_TO_ALL}, {ASK_FILE_ERROR, ANSWER_IGNORE}};
        if (selected)
            run.items = {item(name, true)};
        const bool move = kind == FILEOP_MOVE;
        run.go(kind, selected ? mount.left(mount.size() - name.size()) : fs.path(), move ? d("dst/") : QString());
        QCOMPARE(run.asker.brief(), move ? QStringList({"1:" + name}) : QStringList({"5:x", "1:" + name}));
        const ScriptedAsker::Question said = run.asker.log.last();
        QCOMPARE(said.error, platform::kErrorVolumeRoot);
        QCOMPARE(said.source, fs.path());
        if (move) {
            QCOMPARE(readFile(d("dst/") + name + "/x"), QByteArray("x"));
            QCOMPARE(run.notices, QStringList({"created " + d("dst/") + name + "/"}));
        } else {
            QCOMPARE(run.notices, QStringList({"removed " + fs.path() + "x"}));
        }
        QVERIFY(exists(fs.path()));
        QVERIFY(platform::isMountPoint(fs.path()));
        QCOMPARE(entries(fs.path()), QStringList());
    }

    void moveTreeToAnotherFileSystem()
    {
        Tmpfs fs;
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        makeSource();
        const QString odd = platform::fromNativeName(QByteArray("-odd\xff\n\\\"name"));
        QVERIFY(writeFile(d("src/sub/") + odd, "odd"));
        Run run;
        // A rename cannot cross file systems, so the move has to copy the data and then delete the
        // source. Names, contents and modes have to survive that route as well.
        run.go(FILEOP_MOVE, d("src/"), fs.path());
        QVERIFY(run.asker.log.isEmpty());
        QVERIFY(!exists(d("src")));
        QCOMPARE(readFile(fs.path() + "src/sub/deep/c.txt"), QByteArray("charlie"));
        QCOMPARE(readFile(fs.path() + "src/sub/" + odd), QByteArray("odd"));
        QCOMPARE(modeOf(fs.path() + "src/ro.txt"), mode_t(0444));
        QVERIFY(run.notices.contains("removed " + d("src/")));
    }

    // A log another program keeps open for writing, in a folder moved to another file system: the move
    // of the log asks the in-use question, and the log stays whole where it is until the program lets
    // go of it (Retry then moves it); nothing of its copy is left.
    void moveOfAFileStillWrittenAsksInUse_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("retry once the writer is gone") << int(ANSWER_RETRY);
        QTest::newRow("ignore") << int(ANSWER_IGNORE);
        QTest::newRow("abort") << int(ANSWER_ABORT);
    }
    void moveOfAFileStillWrittenAsksInUse()
    {
        QFETCH(int, answer);
        Tmpfs fs;
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(makeDir(d("f")));
        const QByteArray data = pattern(1 << 20);
        QVERIFY(writeFile(d("f/log"), data));
        auto writer = std::make_unique<LockHolder>(d("f/log"), "dovwriter", LockHolder::OpenForWriting);
        QVERIFY(writer->ok());
        Run run;
        run.items = {item("f", true)};
        QStringList targetAtQuestion;
        run.asker.script = [&](int kind, const QString &) {
            if (kind != ASK_FILE_ERROR)
                return int(ANSWER_ABORT);
            targetAtQuestion = entries(fs.path() + "f");
            writer.reset();
            return answer;
        };
        run.go(FILEOP_MOVE, d(), fs.path());
        QCOMPARE(run.asker.brief(), QStringList({"1:log"}));
        QCOMPARE(run.asker.log.first().error, platform::kErrorInUse);
        QCOMPARE(targetAtQuestion, QStringList());
        if (answer == ANSWER_RETRY) {
            QCOMPARE(readFile(fs.path() + "f/log"), data);
            QVERIFY(!exists(d("f")));
        } else {
            QCOMPARE(readFile(d("f/log")), data);
            QCOMPARE(entries(fs.path() + "f"), QStringList());
        }
    }

    void fullDiskAsksAndLeavesNothingPartial()
    {
        // With 1 MB of room the first file of 700 KB fits and the second does not, so exactly one
        // error is expected.
        Tmpfs fs("1m");
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(makeDir(d("s")));
        QVERIFY(writeFile(d("s/big1"), pattern(700 << 10, 1)));
        QVERIFY(writeFile(d("s/big2"), pattern(700 << 10, 2)));
        // Copy has to come before move: it leaves both sources in place for the second round,
        // while the move takes big1 away.
        for (int kind : {FILEOP_COPY, FILEOP_MOVE}) {
            removeTree(fs.path() + "t");
            QVERIFY(makeDir(fs.path() + "t"));
            Run run;
            run.items = {item("big1"), item("big2")};
            run.asker.answers = {{ASK_FILE_ERROR, ANSWER_IGNORE_ALL}};
            run.go(kind, d("s/"), fs.path() + "t/");
            QCOMPARE(run.asker.log.size(), 1);
            QCOMPARE(run.asker.log.at(0).error, ENOSPC);
            QCOMPARE(entries(fs.path() + "t").size(), 1); // one whole file, no partial one
            QCOMPARE(readFile(fs.path() + "t/big1"), pattern(700 << 10, 1));
            // The source of the failed file must be whole, above all in the move, where it would
            // otherwise be deleted.
            QCOMPARE(readFile(d("s/big2")), pattern(700 << 10, 2));
            QCOMPARE(entries(d("s")), kind == FILEOP_MOVE ? QStringList({"big2"}) : QStringList({"big1", "big2"}));
        }
    }

    // A folder swapped for a link to another tree while the engine waits on a question: the walk goes
    // on in the folders it opened and never follows the link, whatever the operation.
    void swappedFolderNeverLeadsOutside_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("delete") << int(FILEOP_DELETE);
        QTest::newRow("copy") << int(FILEOP_COPY);
        QTest::newRow("move") << int(FILEOP_MOVE);
    }
    void swappedFolderNeverLeadsOutside()
    {
        QFETCH(int, kind);
        QVERIFY(makeDir(d("p")) && makeDir(d("p/src")) && makeDir(d("p/src/sub")) && makeDir(d("dst")));
        QVERIFY(writeFile(d("p/src/f.txt"), "first") && writeFile(d("p/src/sub/c.txt"), "inside"));
        QVERIFY(makeDir(d("outside")) && makeDir(d("outside/sub")));
        QVERIFY(writeFile(d("outside/sub/c.txt"), "outside"));
        // f.txt is asked about first: on delete as always, on copy and move as it is in the way.
        QVERIFY(writeFile(d("dst/f.txt"), "old"));
        Run run;
        run.items = {item("f.txt"), item("sub", true)};
        bool swapped = false;
        run.asker.script = [&](int asked, const QString &) {
            if (!swapped) {
                swapped = true;
                ::rename(native(d("p/src")).constData(), native(d("p/away")).constData());
                makeLink(d("outside"), d("p/src"));
            }
            return asked == ASK_FILE_ERROR ? int(ANSWER_IGNORE) : int(ANSWER_YES_TO_ALL);
        };
        run.go(kind, d("p/src/"), d("dst/"));
        QVERIFY(swapped);
        QCOMPARE(readFile(d("outside/sub/c.txt")), QByteArray("outside"));
        if (kind != FILEOP_DELETE)
            QCOMPARE(readFile(d("dst/sub/c.txt")), QByteArray("inside"));
        QCOMPARE(exists(d("p/away/sub/c.txt")), kind == FILEOP_COPY);
    }

    // A target folder that a link or a file takes the place of while a question is open, at the top of
    // the target or below it, is never written through: its folder is asked about and left out, and a
    // move keeps its source.
    void targetFolderSwappedForLinkIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("swapped");
        QTest::addColumn<bool>("link");
        for (int kind : {FILEOP_COPY, FILEOP_MOVE}) {
            const char *k = kind == FILEOP_COPY ? "copy" : "move";
            QTest::addRow("%s, top folder for a link", k) << kind << "d" << true;
            QTest::addRow("%s, folder below for a link", k) << kind << "d/sub" << true;
            QTest::addRow("%s, folder below for a file", k) << kind << "d/sub" << false;
        }
    }
    void targetFolderSwappedForLinkIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, swapped);
        QFETCH(bool, link);
        QVERIFY(makeDir(d("src")) && makeDir(d("src/d")) && makeDir(d("src/d/sub")) && makeDir(d("outside")));
        QVERIFY(writeFile(d("src/f"), "new") && writeFile(d("src/d/sub/s"), "inside"));
        QVERIFY(makeDir(d("dst")) && makeDir(d("dst/d")) && makeDir(d("dst/d/sub")) && writeFile(d("dst/f"), "old"));
        Run run;
        run.items = {item("f"), item("d", true)};
        bool made = false;
        run.asker.script = [&](int asked, const QString &) {
            if (asked == ASK_REPLACE) {
                QDir(d("dst/") + swapped).removeRecursively();
                made = link ? makeLink(d("outside"), d("dst/") + swapped) : writeFile(d("dst/") + swapped, "file");
                return int(ANSWER_YES);
            }
            return int(ANSWER_IGNORE);
        };
        run.go(kind, d("src/"), d("dst/"));
        QVERIFY(made);
        QCOMPARE(entries(d("outside")), QStringList());
        QCOMPARE(run.asker.brief(), QStringList({"3:f", "1:" + swapped.mid(swapped.lastIndexOf('/') + 1)}));
        QCOMPARE(run.asker.log.at(1).error, platform::kErrorTargetNotFolder);
        // The question names the folder that was to fill it and the place the link or file holds.
        QCOMPARE(run.asker.log.at(1).source, d("src/") + swapped + "/");
        QCOMPARE(run.asker.log.at(1).dest, d("dst/") + swapped + "/");
        QCOMPARE(readFile(d("src/d/sub/s")), QByteArray("inside"));
        QCOMPARE(readFile(d("dst/f")), QByteArray("new"));
    }

    // A delete, and a move's removal half, leave a file system mounted inside the tree whole and say
    // why; a copy copies what it sees.
    void mountInsideTheTreeIsLeftWhole_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("bind");
        for (bool bind : {false, true}) {
            const char *how = bind ? "bind mount" : "tmpfs";
            QTest::addRow("delete, %s", how) << int(FILEOP_DELETE) << bind;
            QTest::addRow("move, %s", how) << int(FILEOP_MOVE) << bind;
            QTest::addRow("copy, %s", how) << int(FILEOP_COPY) << bind;
        }
    }
    void mountInsideTheTreeIsLeftWhole()
    {
        QFETCH(int, kind);
        QFETCH(bool, bind);
        makeSource();
        QVERIFY(makeDir(d("src/sub/mnt")) && makeDir(d("other")) && makeDir(d("dst")));
        MountAt mount(d("src/sub/mnt"), bind ? d("other") : QString());
        if (!mount.mounted())
            QSKIP("mounting is not allowed here");
        QVERIFY(makeDir(d("src/sub/mnt/in")));
        QVERIFY(writeFile(d("src/sub/mnt/in/m.txt"), "mounted"));
        Run run;
        run.asker.answers = {{ASK_DELETE, ANSWER_YES_TO_ALL}, {ASK_DELETE_READ_ONLY, ANSWER_YES_TO_ALL},
                             {ASK_FILE_ERROR, ANSWER_IGNORE}};
        run.go(kind, d("src/"), d("dst/"));
        QCOMPARE(readFile(d("src/sub/mnt/in/m.txt")), QByteArray("mounted"));
        // Nor is it counted, where it is left.
        QCOMPARE(run.engine.m_nFilesCounted.load(), kind == FILEOP_COPY ? 5u : 4u);
        if (kind == FILEOP_COPY) {
            QVERIFY(run.asker.log.isEmpty());
            QCOMPARE(readFile(d("dst/src/sub/mnt/in/m.txt")), QByteArray("mounted"));
            return;
        }
        QList<ScriptedAsker::Question> errors;
        for (const auto &q : run.asker.log)
            if (q.kind == ASK_FILE_ERROR)
                errors << q;
        // A delete then fails to remove the folders that hold the mount, as for any file kept.
        QCOMPARE(errors.size(), kind == FILEOP_DELETE ? 3 : 1);
        QCOMPARE(errors.at(0).error, platform::kErrorOtherFileSystem);
        QCOMPARE(errors.at(0).source, d("src/sub/mnt/"));
        // Everything else went as asked; the folders that hold the mount stay.
        QCOMPARE(entries(d("src")), QStringList({"sub"}));
        QCOMPARE(entries(d("src/sub")), QStringList({"mnt"}));
        QVERIFY(!exists(d("dst/src/sub/mnt/in")));
        if (kind == FILEOP_MOVE)
            QCOMPARE(readFile(d("dst/src/sub/deep/c.txt")), QByteArray("charlie"));
    }

    // A move to another file system keeps a source that was written to while it was copied, and asks:
    // Ignore leaves the copy beside it, Retry moves it again as if the first try had not been (no
    // question about the copy it left).
    void moveKeepsSourceChangedDuringCopy_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("ignore") << int(ANSWER_IGNORE);
        QTest::newRow("retry") << int(ANSWER_RETRY);
    }
    void moveKeepsSourceChangedDuringCopy()
    {
        QFETCH(int, answer);
        Tmpfs fs("256m");
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(makeDir(d("s")));
        const QByteArray data = pattern(qsizetype(64) << 20, 3);
        QVERIFY(writeFile(d("s/log"), data));
        std::atomic<bool> stop{false};
        std::atomic<qint64> appended{0};
        std::thread writer([&] {
            const int fd = ::open(native(d("s/log")).constData(), O_WRONLY | O_APPEND);
            while (!stop && fd >= 0) {
                if (::write(fd, "more", 4) == 4)
                    appended += 4;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            ::close(fd);
        });
        Run run;
        run.items = {item("log", false, data.size())};
        run.asker.script = [&](int, const QString &) {
            stop = true;
            if (writer.joinable())
                writer.join();
            return answer;
        };
        run.go(FILEOP_MOVE, d("s/"), fs.path());
        stop = true;
        if (writer.joinable())
            writer.join();
        QCOMPARE(run.asker.brief(), QStringList({"1:log"}));
        QCOMPARE(run.asker.log.at(0).error, platform::kErrorChangedWhileCopied);
        if (answer == ANSWER_RETRY) {
            QVERIFY(!exists(d("s/log")));
            QCOMPARE(QFileInfo(fs.path() + "log").size(), data.size() + appended.load());
            QVERIFY(readFile(fs.path() + "log").startsWith(data));
            QCOMPARE(entries(fs.path()), QStringList({"log"}));
            return;
        }
        const QByteArray kept = readFile(d("s/log"));
        QCOMPARE(kept.size(), data.size() + appended.load());
        QVERIFY(kept.startsWith(data));
        QVERIFY(readFile(fs.path() + "log").startsWith(data));
    }

    // Copied folders, and folders moved to another file system, keep their permission bits and sticky
    // bit (without set-group-id); while they fill they are their owner's alone.
    void folderModesAreCarried_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("carried");
        for (int kind : {FILEOP_COPY, FILEOP_MOVE}) {
            const char *k = kind == FILEOP_COPY ? "copy" : "move";
            QTest::addRow("%s 0700", k) << kind << 0700 << 0700;
            QTest::addRow("%s 0750", k) << kind << 0750 << 0750;
            QTest::addRow("%s 0555", k) << kind << 0555 << 0555;
            QTest::addRow("%s set-group-id 02775", k) << kind << 02775 << 0775;
            QTest::addRow("%s sticky 01777", k) << kind << 01777 << 01777;
        }
    }
    void folderModesAreCarried()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(int, carried);
        Tmpfs fs;
        if (kind == FILEOP_MOVE && !fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(makeDir(d("s")) && makeDir(d("s/f")));
        QVERIFY(writeFile(d("s/f/a"), "alpha"));
        // A fifo is refused, as what it is: its question comes while the new folder fills.
        QCOMPARE(::mkfifo(native(d("s/f/pipe")).constData(), 0644), 0);
        setMode(d("s/f"), mode_t(mode));
        const QString dest = kind == FILEOP_COPY ? d("dst/") : fs.path();
        QVERIFY(kind == FILEOP_MOVE || makeDir(d("dst")));
        const mode_t umask = ::umask(022);
        Run run;
        run.items = {item("f", true)};
        mode_t whileFilling = 0;
        run.asker.script = [&](int, const QString &) {
            whileFilling = modeOf(dest + "f");
            return int(ANSWER_IGNORE);
        };
        run.go(kind, d("s/"), dest);
        ::umask(umask);
        QCOMPARE(run.asker.brief(), QStringList({"1:pipe"}));
        QCOMPARE(run.asker.log.first().error, platform::kErrorNotRegularFile);
        QCOMPARE(whileFilling, mode_t(0700));
        QCOMPARE(modeOf(dest + "f"), mode_t(carried));
        QCOMPARE(readFile(dest + "f/a"), QByteArray("alpha"));
    }

    // Files copied ahead of the walk change nothing the counts and questions say: the questions come one
    // at a time in the listing's order, and at each, every file listed before it is done and counted,
    // and any after it that is there already is whole; after an Abort only those before it are there,
    // and nothing else is counted.
    void copyAheadKeepsTheWalksOrder_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("ignore") << int(ANSWER_IGNORE);
        QTest::newRow("abort") << int(ANSWER_ABORT);
    }
    void copyAheadKeepsTheWalksOrder()
    {
        QFETCH(int, answer);
        QVERIFY(makeDir(d("s")) && makeDir(d("s/f")) && makeDir(d("dst")));
        for (int i = 0; i < 120; ++i) {
            if (i % 37 == 5)
                QCOMPARE(::mkfifo(native(d("s/f/p%1").arg(i)).constData(), 0644), 0);
            else
                QVERIFY(writeFile(d("s/f/n%1").arg(i), pattern(10 + i, quint64(i))));
        }
        QList<platform::FileInfo> listed;
        QCOMPARE(platform::listFolder(d("s/f"), listed), 0);
        QStringList pipes;
        for (const platform::FileInfo &e : listed)
            if (e.name.startsWith('p'))
                pipes << "1:" + e.name;
        QCOMPARE(pipes.size(), 4);
        Run run;
        run.items = {item("f", true)};
        QStringList wrong;
        QStringList before;
        quint64 bytesBefore = 0;
        run.asker.script = [&](int, const QString &source) {
            bool reached = false;
            before.clear();
            bytesBefore = 0;
            for (const platform::FileInfo &e : listed) {
                if (source.endsWith("/" + e.name))
                    reached = true;
                else if (e.name.startsWith('n')) {
                    const bool there = exists(d("dst/f/") + e.name);
                    if (!reached && readFile(d("dst/f/") + e.name) != readFile(d("s/f/") + e.name))
                        wrong << "not done before " + e.name;
                    if (reached && there && readFile(d("dst/f/") + e.name) != readFile(d("s/f/") + e.name))
                        wrong << "not whole after " + e.name;
                    if (!reached) {
                        before << e.name;
                        bytesBefore += quint64(e.size);
                    }
                }
            }
            if (run.engine.m_nBytesDone.load() != bytesBefore)
                wrong << "bytes before " + source;
            return answer;
        };
        run.go(FILEOP_COPY, d("s/"), d("dst/"));
        QCOMPARE(wrong, QStringList());
        if (answer == ANSWER_ABORT) {
            QCOMPARE(run.asker.brief(), pipes.mid(0, 1));
            before.sort();
            QCOMPARE(entries(d("dst/f")), before);
            QCOMPARE(run.engine.m_nBytesDone.load(), bytesBefore);
            return;
        }
        QCOMPARE(run.asker.brief(), pipes);
        QCOMPARE(entries(d("dst/f")).size(), 116);
    }

    // Files the helpers copied ahead stand whole in the target while a question is open; one the user
    // edits in place meanwhile is theirs after an Abort, while the others ahead of the walk go.
    void editedAheadCopySurvivesAbort()
    {
        QVERIFY(makeDir(d("s")) && makeDir(d("s/f")) && makeDir(d("dst")));
        const struct timespec old[2] = {{1336145400, 0}, {1336145400, 0}};
        for (int i = 0; i < 120; ++i) {
            const QString name = d("s/f/%1%2").arg(i % 37 == 5 ? 'p' : 'n').arg(i);
            if (i % 37 == 5)
                QCOMPARE(::mkfifo(native(name).constData(), 0644), 0);
            else
                QVERIFY(writeFile(name, pattern(100, quint64(i))));
            QCOMPARE(::utimensat(AT_FDCWD, native(name).constData(), old, AT_SYMLINK_NOFOLLOW), 0);
        }
        QList<platform::FileInfo> listed;
        QCOMPARE(platform::listFolder(d("s/f"), listed), 0);
        Run run;
        run.items = {item("f", true)};
        QStringList before, after, edited;
        run.asker.script = [&](int, const QString &source) {
            bool reached = false;
            for (const platform::FileInfo &e : listed) {
                if (source.endsWith("/" + e.name))
                    reached = true;
                else if (e.name.startsWith('n'))
                    (reached ? after : before) << e.name;
            }
            // The helpers go on while the question is open: the next two files come whole.
            for (int tries = 0; tries < 500 && edited.isEmpty(); ++tries) {
                if (after.size() >= 2 && readFile(d("dst/f/") + after.at(0)) == readFile(d("s/f/") + after.at(0))
                    && readFile(d("dst/f/") + after.at(1)) == readFile(d("s/f/") + after.at(1)))
                    edited = after.mid(0, 2);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // One written over in place, one added to.
            for (int i = 0; i < edited.size(); ++i) {
                const int fd = ::open(native(d("dst/f/") + edited.at(i)).constData(), O_WRONLY);
                const bool written = fd >= 0 && ::pwrite(fd, "mine", 4, i == 0 ? 0 : 100) == 4;
                ::close(fd);
                if (!written)
                    edited.clear();
            }
            return int(ANSWER_ABORT);
        };
        run.go(FILEOP_COPY, d("s/"), d("dst/"));
        QCOMPARE(run.asker.log.size(), 1);
        QCOMPARE(edited.size(), 2);
        QStringList left = before + edited;
        left.sort();
        QCOMPARE(entries(d("dst/f")), left);
        QCOMPARE(readFile(d("dst/f/") + edited.at(0)), "mine" + pattern(100, edited.at(0).mid(1).toULongLong()).mid(4));
        QCOMPARE(readFile(d("dst/f/") + edited.at(1)), pattern(100, edited.at(1).mid(1).toULongLong()) + "mine");
    }

    // A full disk in a folder copied ahead of the walk: what lands is what a copy of one file after
    // the other gives, the files in the listing's order up to the first that does not fit.
    void fullDiskKeepsTheWalksOrder()
    {
        Tmpfs fs("1m");
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(makeDir(d("s")) && makeDir(d("s/f")));
        for (int i = 0; i < 60; ++i)
            QVERIFY(writeFile(d("s/f/n%1").arg(i), pattern(40 << 10, quint64(i))));
        QList<platform::FileInfo> listed;
        QCOMPARE(platform::listFolder(d("s/f"), listed), 0);
        Run run;
        run.items = {item("f", true)};
        run.asker.answers = {{ASK_FILE_ERROR, ANSWER_IGNORE}};
        run.go(FILEOP_COPY, d("s/"), fs.path());
        QStringList landed, failed;
        for (const platform::FileInfo &e : listed)
            (exists(fs.path() + "f/" + e.name) ? landed : failed) << e.name;
        QVERIFY(!landed.isEmpty() && !failed.isEmpty());
        QStringList asked;
        for (const ScriptedAsker::Question &q : run.asker.log) {
            QVERIFY(q.error == ENOSPC);
            asked << q.source.mid(q.source.lastIndexOf('/') + 1);
        }
        QCOMPARE(asked, failed);
        for (qsizetype i = 0; i < landed.size(); ++i)
            QCOMPARE(landed.at(i), listed.at(i).name);
        QCOMPARE(entries(fs.path() + "f").size(), landed.size());

        // A subfolder inside: the files listed after it must not take the space of those within it.
        // The source is on a tmpfs of its own, which lists in the order the names were made (or its
        // reverse): large files, the subfolder with a large one, small files.
        Tmpfs src("4m"), small("256k");
        if (!src.mounted() || !small.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        const QString t = src.path() + "t/";
        QVERIFY(makeDir(t));
        for (int i = 0; i < 5; ++i)
            QVERIFY(writeFile(t + QStringLiteral("z%1").arg(i), pattern(40 << 10, quint64(i))));
        QVERIFY(makeDir(t + "sub") && writeFile(t + "sub/s1", pattern(40 << 10, 99)));
        for (int i = 0; i < 14; ++i)
            QVERIFY(writeFile(t + QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')), pattern(4 << 10, quint64(i))));
        // The walk's order: the listing, the subfolder's content in its place.
        QStringList order;
        QList<platform::FileInfo> top;
        QCOMPARE(platform::listFolder(t, top), 0);
        for (const platform::FileInfo &e : top)
            order << (e.isDir ? QStringLiteral("sub/s1") : e.name);
        Run second;
        second.items = {item("t", true)};
        second.asker.answers = {{ASK_FILE_ERROR, ANSWER_IGNORE}};
        second.go(FILEOP_COPY, src.path(), small.path());
        QStringList copied;
        for (const QString &name : order)
            if (exists(small.path() + "t/" + name))
                copied << name;
        QVERIFY(!copied.isEmpty() && copied.size() < order.size());
        QCOMPARE(copied, order.mid(0, copied.size()));
    }

    // Leftovers of killed runs (ours by name, of a process that no longer runs, left alone for some
    // minutes) go when the engine next writes into their folder; anything else stays, and so does a
    // fresh one, which may be a live run's in another PID namespace or on another network client.
    void leftoverTemporaryFilesAreRemoved()
    {
        QVERIFY(makeDir(d("s")) && makeDir(d("dst")));
        QVERIFY(writeFile(d("s/a"), "alpha"));
        const QByteArray ended = QByteArray::number(endedProcessId());
        LockHolder living(d("s/a"), "dovliving");
        QVERIFY(living.ok());
        const QByteArray alive = QByteArray::number(living.pid());
        const QStringList gone = {".dovrane-" + ended + "-7.tmp", ".dovrane-" + ended + "-4242-7.tmp",
                                  // the id is used again by a process started at another time
                                  ".dovrane-" + alive + "-1-0.tmp"};
        const QStringList kept = {".dovrane-" + alive + "-3.tmp", ".dovrane-notes.tmp", "dovrane-" + ended + "-7.tmp",
                                  ".dovrane-" + ended + "-7.txt", "mine.tmp"};
        for (const QString &name : gone + kept)
            QVERIFY(writeFile(d("dst/") + name, "partial"));
        QVERIFY(makeDir(d("dst/.dovrane-" + ended + "-8.tmp")));
        QVERIFY(makeLink(d("s/a"), d("dst/.dovrane-" + ended + "-9.tmp")));
        Run run;
        run.items = {item("a", false, 5)};
        run.go(FILEOP_COPY, d("s/"), d("dst/"));
        QStringList left = kept + gone;
        left << "a" << ".dovrane-" + ended + "-8.tmp" << ".dovrane-" + ended + "-9.tmp";
        left.sort();
        QCOMPARE(entries(d("dst")), left);
        QCOMPARE(readFile(d("s/a")), QByteArray("alpha"));
        // Once they have been left alone long enough (here: at once), only those of ended runs go.
        platform::Folder dst;
        QCOMPARE(dst.open(d("dst"), false), 0);
        dst.removeLeftovers(0);
        left = kept;
        left << "a" << ".dovrane-" + ended + "-8.tmp";
        left.sort();
        QCOMPARE(entries(d("dst")), left);
    }

    // A volume root, a plain folder or a link to one (as DOVRANE_VOLUMES gives them), is emptied by a
    // delete and a move, never removed, renamed or moved, and says so once it is empty; with nothing
    // selected its content goes into the destination itself, and a relative destination lies within
    // it, so a copy or move there is refused as the root's own. A link the volume list gives, selected
    // in its folder, goes as a link met in a tree does: a copy recreates the link, a delete or move
    // keeps it and says so, and what it leads to is left whole.
    void volumeRootIsNeverRemovedOrRenamed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("landed");
        QTest::addColumn<bool>("emptied");
        QTest::addColumn<int>("refused");
        for (bool linked : {false, true}) {
            const char *how = linked ? ", a link" : "";
            const QString root = linked ? "vlink" : "vol";
            auto row = [&](const char *name, int kind, bool selected, const QString &dest, const QString &landed,
                           bool emptied, int refused) {
                QTest::addRow("%s%s", name, how) << kind << selected << dest << landed << emptied << refused;
            };
            row("delete the root itself", FILEOP_DELETE, false, QString(), QString(), true, platform::kErrorVolumeRoot);
            row("delete it selected", FILEOP_DELETE, true, QString(), QString(), !linked, platform::kErrorVolumeRoot);
            // Landed without a final '/': the link itself, made again.
            row("copy the root itself", FILEOP_COPY, false, "dst/", "dst/", false, 0);
            row("copy it selected", FILEOP_COPY, true, "dst/", linked ? "dst/vlink" : "dst/vol/", false, 0);
            row("move the root itself", FILEOP_MOVE, false, "dst/", "dst/", true, platform::kErrorVolumeRoot);
            row("move it selected", FILEOP_MOVE, true, "dst/", linked ? QString() : "dst/vol/", !linked,
                platform::kErrorVolumeRoot);
            row("rename the root itself", FILEOP_MOVE, false, "renamed", QString(), false, platform::kErrorVolumeRoot);
            row("rename it selected", FILEOP_MOVE, true, "renamed", QString(), false, platform::kErrorVolumeRoot);
            row("copy the root itself beside it", FILEOP_COPY, false, "copied", QString(), false,
                platform::kErrorVolumeRoot);
        }
    }
    void volumeRootIsNeverRemovedOrRenamed()
    {
        QFETCH(int, kind);
        QFETCH(bool, selected);
        QFETCH(QString, dest);
        QFETCH(QString, landed);
        QFETCH(bool, emptied);
        QFETCH(int, refused);
        const bool linked = QByteArray(QTest::currentDataTag()).endsWith("a link");
        const QString root = linked ? "vlink" : "vol";
        QVERIFY(makeDir(d("vol")) && makeDir(d("vol/sub")) && makeDir(d("dst")));
        QVERIFY(writeFile(d("vol/a"), "alpha") && writeFile(d("vol/sub/b"), "bravo"));
        QVERIFY(!linked || makeLink(d("vol"), d("vlink")));
        const QByteArray before = qgetenv("DOVRANE_VOLUMES");
        qputenv("DOVRANE_VOLUMES", native(d(root)));
        Run run;
        if (selected)
            run.items = {item(root, true)};
        run.asker.answers = {{ASK_DELETE, ANSWER_YES_TO_ALL}, {ASK_FILE_ERROR, ANSWER_IGNORE}};
        const bool absolute = dest.startsWith("dst");
        run.go(kind, selected ? d() : d(root + "/"), absolute ? d(dest) : dest);
        qputenv("DOVRANE_VOLUMES", before);
        QVERIFY(QFileInfo(d("vol")).isDir() && !QFileInfo(d("vol")).isSymLink());
        QVERIFY(!linked || QFileInfo(d("vlink")).isSymLink());
        QVERIFY(!run.notices.contains("removed " + d(root + "/")) && !run.notices.contains("removed " + d(root)));
        // Counted as walked: the root's two files, a root given as a link included, but for a selected
        // link, which counts as itself.
        if (linked && selected) {
            QCOMPARE(run.engine.m_nFilesCounted.load(), 1u);
        } else if (!landed.isEmpty() || kind == FILEOP_DELETE) {
            QCOMPARE(run.engine.m_nFilesCounted.load(), 2u);
            QCOMPARE(run.engine.m_nBytesCounted.load(), 10u);
        }
        if (landed.endsWith('/')) {
            QCOMPARE(readFile(d(landed + "sub/b")), QByteArray("bravo"));
            QCOMPARE(readFile(d(landed + "a")), QByteArray("alpha"));
            QVERIFY(!QFileInfo(d(landed)).isSymLink());
        } else if (!landed.isEmpty()) {
            QCOMPARE(QFileInfo(d(landed)).symLinkTarget(), d("vol"));
            QCOMPARE(entries(d("dst")), QStringList({"vlink"}));
        } else if (absolute) {
            QCOMPARE(entries(d("dst")), QStringList());
        }
        QCOMPARE(entries(d("vol")), emptied ? QStringList() : QStringList({"a", "sub"}));
        if (!emptied)
            QCOMPARE(readFile(d("vol/sub/b")), QByteArray("bravo"));
        if (refused) {
            // Kept, and it says so, once, last; a rename or a copy beside it makes nothing, in the root
            // or beside it.
            QVERIFY(!run.asker.log.isEmpty());
            const ScriptedAsker::Question said = run.asker.log.last();
            QCOMPARE(said.kind, int(ASK_FILE_ERROR));
            QCOMPARE(said.error, refused);
            QCOMPARE(platform::withoutTrailingSlash(said.source), d(root));
            QCOMPARE(run.asker.log.size(), kind == FILEOP_DELETE ? 2 : 1);
            QVERIFY(absolute || dest.isEmpty() || (!exists(d(dest)) && !exists(d("vol/") + dest)));
        }
    }

    // The home folder given as a link (HOME, with the usual volume list) is a volume root by that path:
    // selected in its parent and moved, it stays the link it is and says so, and nothing of the home
    // goes; a copy makes the link again.
    void homeGivenAsALinkIsNeverMovedOut_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("move") << int(FILEOP_MOVE);
        QTest::newRow("copy") << int(FILEOP_COPY);
    }
    void homeGivenAsALinkIsNeverMovedOut()
    {
        QFETCH(int, kind);
        QVERIFY(makeDir(d("realhome")) && makeDir(d("realhome/.config")) && makeDir(d("dst")));
        QVERIFY(writeFile(d("realhome/.config/Dovrane.conf"), "settings"));
        QVERIFY(makeLink(d("realhome"), d("homelink")));
        const QByteArray volumes = qgetenv("DOVRANE_VOLUMES"), home = qgetenv("HOME");
        qunsetenv("DOVRANE_VOLUMES");
        qputenv("HOME", native(d("homelink")));
        Run run;
        run.items = {item("homelink", true)};
        run.asker.answers = {{ASK_FILE_ERROR, ANSWER_IGNORE}};
        run.go(kind, d(), d("dst/"));
        qputenv("HOME", home);
        if (!volumes.isNull())
            qputenv("DOVRANE_VOLUMES", volumes);
        QCOMPARE(readFile(d("realhome/.config/Dovrane.conf")), QByteArray("settings"));
        QCOMPARE(QFileInfo(d("homelink")).symLinkTarget(), d("realhome"));
        if (kind == FILEOP_MOVE) {
            QCOMPARE(run.asker.brief(), QStringList({"1:homelink"}));
            QCOMPARE(run.asker.log.first().error, platform::kErrorVolumeRoot);
            QCOMPARE(entries(d("dst")), QStringList());
        } else {
            QCOMPARE(run.asker.brief(), QStringList());
            QCOMPARE(QFileInfo(d("dst/homelink")).symLinkTarget(), d("realhome"));
        }
    }

    // Abort during one large file is taken within the file: the copy is dropped, the original stays,
    // and a move keeps its source.
    void abortCutsOffALargeFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("inFolder");
        QTest::newRow("copy") << int(FILEOP_COPY) << false;
        QTest::newRow("copy within a folder it makes") << int(FILEOP_COPY) << true;
        QTest::newRow("move to another file system") << int(FILEOP_MOVE) << false;
    }
    void abortCutsOffALargeFile()
    {
        QFETCH(int, kind);
        QFETCH(bool, inFolder);
        Tmpfs fs("3g");
        if (kind == FILEOP_MOVE && !fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        const QString dest = kind == FILEOP_COPY ? d("dst/") : fs.path();
        QVERIFY(kind == FILEOP_MOVE || makeDir(d("dst")));
        QVERIFY(makeDir(d("s")));
        // Files before and after the large one, in the folder the copy makes: those before it may be
        // done, none is left half-made.
        for (int i = 0; inFolder && i < 40; ++i)
            QVERIFY(writeFile(d("s/small%1").arg(i), pattern(100, quint64(i))));
        // 2 GiB, which take a second or more to copy, with marked ends around a hole that costs no disk.
        const qint64 size = qint64(2) << 30;
        const QByteArray head = pattern(4096, 5), tail = pattern(4096, 6);
        {
            QFile f(d("s/big"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(head) == head.size() && f.resize(size - tail.size()) && f.seek(size - tail.size()));
            QVERIFY(f.write(tail) == tail.size());
        }
        Run run;
        if (!inFolder)
            run.items = {item("big", false, size)};
        std::atomic<bool> done{false};
        bool abortedPartWay = false;
        std::thread aborter([&] {
            while (!done) {
                if (copyUnderWay(dest)) {
                    abortedPartWay = true;
                    run.engine.Abort();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        run.go(kind, d("s/"), dest);
        done = true;
        aborter.join();
        if (!abortedPartWay)
            QSKIP("this file system copied the whole file before an abort could be taken");
        QVERIFY(run.asker.log.isEmpty());
        if (inFolder) {
            // Only whole small files, each counted as done.
            quint64 bytes = 0;
            for (const QString &name : entries(dest + "s")) {
                QVERIFY(name.startsWith("small"));
                QCOMPARE(readFile(dest + "s/" + name), pattern(100, name.mid(5).toULongLong()));
                bytes += 100;
            }
            QCOMPARE(run.engine.m_nBytesDone.load(), bytes);
        } else {
            QCOMPARE(entries(dest), QStringList());
            QCOMPARE(run.engine.m_nBytesDone.load(), 0u);
        }
        QCOMPARE(QFileInfo(d("s/big")).size(), size);
        QFile f(d("s/big"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(head.size()), head);
        QVERIFY(f.seek(size - tail.size()));
        QCOMPARE(f.read(tail.size()), tail);
    }

    // An Abort while a move to another file system has its copy flushed to the drive (a second or more
    // on some drives, for a large file) is taken at once, without waiting for the flush: the move stops
    // there, the source stays as it was and nothing of the copy is left. So does one that comes while
    // the target folder is flushed (as slow), the copy named; a copy that took the place of a file stays.
    void abortDuringTheFinalFlushKeepsTheSource_data()
    {
        QTest::addColumn<bool>("folderFlush");
        QTest::addColumn<bool>("replacing");
        QTest::newRow("the copy's flush") << false << false;
        QTest::newRow("the copy's flush, replacing a file") << false << true;
        QTest::newRow("the folder's flush") << true << false;
        QTest::newRow("the folder's flush, replacing a file") << true << true;
    }
    void abortDuringTheFinalFlushKeepsTheSource()
    {
        QFETCH(bool, folderFlush);
        QFETCH(bool, replacing);
        Tmpfs fs("256m");
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(makeDir(d("s")));
        const QByteArray data = pattern(qsizetype(64) << 20, 9);
        QVERIFY(writeFile(d("s/big"), data));
        QVERIFY(!replacing || writeFile(fs.path() + "big", "old"));
        struct stat target;
        QCOMPARE(::stat(native(fs.path()).constData(), &target), 0);
        Run run;
        run.items = {item("big", false, data.size())};
        run.asker.answers = {{ASK_REPLACE, ANSWER_YES}};
        bool flushed = false;
        g_slowFlush.arm(
            [&](const struct stat &st) {
                return folderFlush ? S_ISDIR(st.st_mode) && st.st_dev == target.st_dev
                                   : S_ISREG(st.st_mode) && st.st_size == data.size();
            },
            true, [&] {
                flushed = true;
                run.engine.Abort();
            });
        run.go(FILEOP_MOVE, d("s/"), fs.path());
        // The move did not wait for the flush it was in to end.
        const bool stillFlushing = g_slowFlush.release();
        QVERIFY(flushed);
        QVERIFY(stillFlushing);
        QCOMPARE(run.asker.brief(), replacing ? QStringList({"3:big"}) : QStringList());
        QCOMPARE(readFile(d("s/big")), data);
        QCOMPARE(run.engine.m_nBytesDone.load(), 0u);
        if (!replacing)
            QCOMPARE(entries(fs.path()), QStringList());
        else
            QCOMPARE(readFile(fs.path() + "big"), folderFlush ? data : QByteArray("old"));
    }

    // While a question 1,800 levels down a deep walk is open, the tree is reorganised: the folder 1,000
    // levels down is taken out to a place of its own, and the one 300 levels down is swapped for a link
    // to a decoy. Coming back up out of the part taken out, the walk cannot open its folders farther up
    // again: it asks once, about the folder swapped, and leaves what lies under it as a skipped folder,
    // without a question for each level; above it the walk goes on. The decoy is never touched.
    void folderSwappedFarUpIsAskedAboutOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("delete") << int(FILEOP_DELETE);
        QTest::newRow("copy") << int(FILEOP_COPY);
    }
    void folderSwappedFarUpIsAskedAboutOnce()
    {
        QFETCH(int, kind);
        const int levels = 2000, asked = 1800, takenOut = 1000, swapped = 300;
        QVERIFY(makeDir(d("s")) && makeDir(d("dst")) && makeDir(d("decoy")) && writeFile(d("decoy/keep"), "keep"));
        QVERIFY(makeDeepTree(d("s/t"), levels));
        // The question: a read-only file to delete, a named pipe that is not copied.
        const int at = openDeepLevel(d("s/t"), asked);
        QVERIFY(at >= 0);
        QVERIFY(kind == FILEOP_DELETE ? ::fchmodat(at, "f", 0444, 0) == 0
                                      : ::unlinkat(at, "f", 0) == 0 && ::mkfifoat(at, "f", 0644) == 0);
        ::close(at);
        const QString swappedPath = d("s/t/") + QString("d/").repeated(swapped);
        bool reorganised = false;
        Run run;
        run.items = {item("t", true)};
        run.asker.script = [&](int question, const QString &) {
            if (question == ASK_DELETE)
                return int(ANSWER_YES_TO_ALL);
            if (!reorganised) {
                reorganised = true;
                const int above = openDeepLevel(d("s/t"), takenOut - 1);
                reorganised = above >= 0 && ::renameat(above, "d", AT_FDCWD, native(d("out")).constData()) == 0;
                ::close(above);
                const int parent = openDeepLevel(d("s/t"), swapped - 1);
                reorganised = reorganised && parent >= 0
                    && ::renameat(parent, "d", AT_FDCWD, native(d("aside")).constData()) == 0
                    && ::symlinkat(native(d("decoy")).constData(), parent, "d") == 0;
                ::close(parent);
            }
            if (question == ASK_DELETE_READ_ONLY)
                return int(ANSWER_YES);
            // The pipe and the swapped folder are skipped; the folders above, which the link keeps, are
            // let be after the first.
            return int(run.engine.m_dwLastError == ENOTEMPTY ? ANSWER_IGNORE_ALL : ANSWER_IGNORE);
        };
        run.go(kind, d("s/"), kind == FILEOP_COPY ? d("dst/") : QString());
        QVERIFY(reorganised);
        QCOMPARE(entries(d("decoy")), QStringList({"keep"}));
        // A delete asks first about the file it meets first, answered Yes to All.
        QStringList questions = run.asker.brief();
        if (kind == FILEOP_DELETE) {
            QVERIFY(questions.value(0).startsWith("5:"));
            questions.removeFirst();
        }
        QCOMPARE(questions, kind == FILEOP_DELETE ? QStringList({"2:f", "1:d", "1:d"}) : QStringList({"1:f", "1:d"}));
        const ScriptedAsker::Question said = run.asker.log.at(kind == FILEOP_DELETE ? 2 : 1);
        QCOMPARE(said.error, platform::kErrorFolderReplaced);
        QCOMPARE(said.source, swappedPath);
        QCOMPARE(said.dest, kind == FILEOP_COPY ? d("dst/t/") + QString("d/").repeated(swapped) : QString());
        if (kind == FILEOP_DELETE) {
            // The folder above the swapped one stays, the link in it.
            QCOMPARE(run.asker.log.last().error, ENOTEMPTY);
            QCOMPARE(run.asker.log.last().source, d("s/t/") + QString("d/").repeated(swapped - 1));
        }
    }

    // The counting pass keeps a folder open while a subfolder found in it waits to be counted. In a tree
    // 2,000 levels deep with a folder beside the way down at every level, counted on one thread under a
    // limit of 256 open files, it counts the oldest folders it found first once many are open, and so
    // counts every file.
    void countingPassKeepsFewFoldersOpenInADeepTree()
    {
        const int levels = 2000;
        QVERIFY(makeDeepTree(d("s"), levels, true));
        struct rlimit was;
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &was), 0);
        struct rlimit low = was;
        low.rlim_cur = std::min<rlim_t>(256, was.rlim_max);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        Run run;
        run.items = {item("s", true)};
        // Counted only: the first question, to delete the first file, is answered Abort.
        g_noThreads = true;
        run.go(FILEOP_DELETE, d());
        g_noThreads = false;
        ::setrlimit(RLIMIT_NOFILE, &was);
        QCOMPARE(run.asker.brief().size(), 1);
        QCOMPARE(run.engine.m_nFilesCounted.load(), uint32_t(2 * levels));
        QVERIFY(exists(d("s/f")));
    }

    // A tree 3,000 levels deep is copied, moved and deleted whole under a limit of 256 open files:
    // the walks keep only a few of its folders open at once, and the counting pass too.
    void deepTreeUnderALowLimitOfOpenFiles()
    {
        const int levels = 3000;
        QVERIFY(makeDir(d("s")) && makeDir(d("dst")) && makeDir(d("moved")));
        QVERIFY(makeDeepTree(d("s/t"), levels));
        struct rlimit was;
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &was), 0);
        struct rlimit low = was;
        low.rlim_cur = std::min<rlim_t>(256, was.rlim_max);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        const auto go = [&](int kind, const QString &folder, const QString &dest) {
            Run run;
            run.items = {item("t", true)};
            run.asker.answers = {{ASK_DELETE, ANSWER_YES_TO_ALL}};
            run.go(kind, folder, dest);
            return std::make_pair(run.asker.brief(), run.engine.m_nFilesCounted.load());
        };
        const auto copied = go(FILEOP_COPY, d("s/"), d("dst/"));
        const int copy = deepTreeDiffers(d("dst/t"), levels), source = deepTreeDiffers(d("s/t"), levels);
        const auto moved = go(FILEOP_MOVE, d("dst/"), d("moved/"));
        const int move = deepTreeDiffers(d("moved/t"), levels);
        const bool moveLeft = exists(d("dst/t"));
        const auto deleted = go(FILEOP_DELETE, d("moved/"), QString());
        ::setrlimit(RLIMIT_NOFILE, &was);
        QCOMPARE(copied, std::make_pair(QStringList(), uint32_t(2 * levels)));
        QCOMPARE(copy, -1);
        QCOMPARE(source, -1);
        QCOMPARE(moved, std::make_pair(QStringList(), uint32_t(2 * levels)));
        QCOMPARE(move, -1);
        QVERIFY(!moveLeft);
        // Only the first file is asked about, answered Yes to All.
        QCOMPARE(deleted.first.size(), 1);
        QVERIFY(deleted.first.at(0).startsWith("5:"));
        QCOMPARE(deleted.second, uint32_t(2 * levels));
        QCOMPARE(entries(d("moved")), QStringList());
    }
};

// No application object and no event loop are needed, because the worker is called directly and
// the connected lambdas run as plain calls.
QTEST_APPLESS_MAIN(tst_FileOpEngine)
#include "tst_fileopengine.moc"
