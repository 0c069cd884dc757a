#include "platform/singleinstance.h"

#include "common/testutil.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <QDir>
#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

// The second start's side runs on a thread of its own: it blocks while the server, on this thread,
// must keep answering; the client gives up by itself after its timeouts.
static bool activateFromThread(const QString &name, int timeoutMs = 5000)
{
    return callOnOtherThread([&] { return activateRunningInstance(name, timeoutMs); });
}

// A client that connects and never says a word: its socket, or -1 with errno (EAGAIN: the server's
// queue is full).
static int rawConnect(const QString &name)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(name).constData(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

// A socket bound at the name: one that listens stands for another process's instance; one that does
// not is what an instance killed outright leaves. The caller closes it.
static int bindAt(const QString &name, bool listening)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(name).constData(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        (listening && ::listen(fd, 5) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class tst_SingleInstance : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString name(const char *n) const { return m_dir.filePath(QString::fromLatin1(n)); }

    static int openSockets()
    {
        int count = 0;
        for (const QFileInfo &fd : QDir(u"/proc/self/fd"_qs).entryInfoList(QDir::Files | QDir::System))
            count += fd.symLinkTarget().contains(u"socket:"_qs);
        return count;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The socket lives in a folder of the user's own, made 0700: in the runtime folder, or in the
    // cache folder when there is none (never in the shared temporary folder, where any user could
    // take the name first). A folder that is a link or not the user's is not used at all.
    void nameIsInAPrivateFolder()
    {
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedCache = qgetenv("XDG_CACHE_HOME");
        const QString runtime = m_dir.filePath(u"run"_qs), cache = m_dir.filePath(u"cache"_qs);
        QVERIFY(QDir().mkpath(runtime));
        const auto mode = [](const QString &path) {
            struct stat st;
            return lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == getuid() ? int(st.st_mode & 07777) : -1;
        };

        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        QCOMPARE(singleInstanceServerName(), runtime + u"/Dovrane/DovraneClass"_qs);
        QCOMPARE(mode(runtime + u"/Dovrane"_qs), 0700);

        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", cache.toUtf8());
        QCOMPARE(singleInstanceServerName(), cache + u"/Dovrane/DovraneClass"_qs);
        QCOMPARE(mode(cache + u"/Dovrane"_qs), 0700);
        // An existing folder of the user's that others could enter is closed to them.
        QVERIFY(chmod(QFile::encodeName(cache + u"/Dovrane"_qs).constData(), 0755) == 0);
        QCOMPARE(singleInstanceServerName(), cache + u"/Dovrane/DovraneClass"_qs);
        QCOMPARE(mode(cache + u"/Dovrane"_qs), 0700);

        // A link in the folder's place (to a folder someone else chose) is not followed.
        QVERIFY(QDir().mkpath(m_dir.filePath(u"elsewhere"_qs)));
        QVERIFY(QDir(cache + u"/Dovrane"_qs).removeRecursively());
        QVERIFY(QFile::link(m_dir.filePath(u"elsewhere"_qs), cache + u"/Dovrane"_qs));
        QCOMPARE(singleInstanceServerName(), QString());
        QVERIFY(!activateRunningInstance(QString()));
        SingleInstanceServer none([] {}, QString());
        QVERIFY(!none.listen());

        // A folder of another user: only root can make one here.
        if (geteuid() == 0) {
            QVERIFY(QFile::remove(cache + u"/Dovrane"_qs));
            QVERIFY(QDir().mkpath(cache + u"/Dovrane"_qs));
            QVERIFY(chown(QFile::encodeName(cache + u"/Dovrane"_qs).constData(), 65534, 65534) == 0);
            QCOMPARE(singleInstanceServerName(), QString());
        }
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("XDG_CACHE_HOME", savedCache);
        if (savedCache.isNull())
            qunsetenv("XDG_CACHE_HOME");
    }

    // A runtime folder that is there but in which our folder cannot be made or written does not
    // turn the single instance off: the cache folder takes its place. Root writes through modes, so
    // a read-only mount (in a mount namespace of a child's own) stands for a folder it cannot write
    // where that can be had, and a file in our folder's place for one it cannot make.
    void unusableRuntimeFolderFallsBackToTheCache()
    {
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedCache = qgetenv("XDG_CACHE_HOME");
        const QString runtime = m_dir.filePath(u"run-unusable"_qs), cache = m_dir.filePath(u"cache-unusable"_qs);
        const QString expected = cache + u"/Dovrane/DovraneClass"_qs;
        QVERIFY(QDir().mkpath(runtime));
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        qputenv("XDG_CACHE_HOME", cache.toUtf8());

        // A file where our folder should be.
        QFile file(runtime + u"/Dovrane"_qs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(singleInstanceServerName(), expected);
        QVERIFY(file.remove());

        // Our folder there already, the runtime folder read-only.
        QCOMPARE(singleInstanceServerName(), runtime + u"/Dovrane/DovraneClass"_qs);
        if (geteuid() != 0) {
            QVERIFY(chmod(QFile::encodeName(runtime + u"/Dovrane"_qs).constData(), 0500) == 0);
            QCOMPARE(singleInstanceServerName(), expected);
            QVERIFY(chmod(QFile::encodeName(runtime + u"/Dovrane"_qs).constData(), 0700) == 0);
        } else {
            QProcess child;
            child.start(u"unshare"_qs, {u"-m"_qs, u"sh"_qs, u"-c"_qs, u"mount --bind -o ro \"$1\" \"$1\" && exec \"$2\" --name"_qs,
                                        u"sh"_qs, runtime, QCoreApplication::applicationFilePath()});
            QVERIFY(child.waitForFinished(15000));
            if (child.exitCode() == 0)
                QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed(), expected);
            else
                qInfo("no private read-only mount here: %s", child.readAllStandardError().constData());
        }
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("XDG_CACHE_HOME", savedCache);
        if (savedCache.isNull())
            qunsetenv("XDG_CACHE_HOME");
        if (savedRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
    }

    void secondStartActivatesTheFirst()
    {
        const QString n = name("live");
        QVERIFY(!activateFromThread(n)); // nobody there yet

        int activations = 0;
        SingleInstanceServer first([&] { ++activations; }, n);
        QVERIFY(first.listen());
        QVERIFY(activateFromThread(n));
        QCOMPARE(activations, 1);
        QVERIFY(activateFromThread(n));
        QCOMPARE(activations, 2);

        first.close();
        QVERIFY(!QFileInfo::exists(n));
        QVERIFY(!activateFromThread(n));
    }

    // An instance that runs without listening (it found the name taken) tries again, and can be
    // reached once the one that listened has ended.
    void instanceThatCouldNotListenTakesOver()
    {
        const QString n = name("takeover");
        int firstActivations = 0, secondActivations = 0;
        SingleInstanceServer first([&] { ++firstActivations; }, n);
        SingleInstanceServer second([&] { ++secondActivations; }, n);
        QVERIFY(first.listen());
        QVERIFY(!second.listen());
        QVERIFY(activateFromThread(n));
        QCOMPARE(firstActivations, 1);
        QTest::qWait(SingleInstanceServer::kRetryMs + 200);
        QVERIFY2(!second.isListening(), "it must leave the name to a live instance");

        first.close();
        QTRY_VERIFY_WITH_TIMEOUT(second.isListening(), 2 * SingleInstanceServer::kRetryMs + 1000);
        QVERIFY(activateFromThread(n));
        QCOMPARE(secondActivations, 1);
        QCOMPARE(firstActivations, 1);
    }

    // Starts at once, a socket left by an instance that was killed: one finds no instance and
    // listens, the others find it and ask it, so that one instance runs and no start removes the
    // socket of another. Also where no start can have the lock (a folder that holds something at its
    // name): there a start removes only a socket it proved dead, and one that finds the name bound
    // by another first asks it.
    void startsAtOnceMakeOneInstance_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("rounds");
        QTest::newRow("two, with the lock") << true << 2 << 5;
        QTest::newRow("three, without a lock") << false << 3 << 15;
    }
    void startsAtOnceMakeOneInstance()
    {
        QFETCH(bool, locked);
        QFETCH(int, starts);
        QFETCH(int, rounds);
        const QString folder = name(locked ? "together" : "together-unlocked");
        const QString n = folder + u"/DovraneClass"_qs;
        QVERIFY(QDir().mkpath(locked ? folder : n + u".lock/kept"_qs));
        for (int round = 0; round < rounds; ++round) {
            const int stale = bindAt(n, false);
            QVERIFY(stale >= 0);
            ::close(stale);
            std::atomic<int> activated = 0, listened = 0, served = 0;
            const auto start = [&] {
                SingleInstanceServer self([&] { ++served; }, n);
                if (self.activateRunningOrListen()) {
                    ++activated;
                    return;
                }
                if (!self.isListening())
                    return;
                ++listened;
                QThread::msleep(300); // its settings, its main window
                QElapsedTimer t;
                t.start();
                while (activated < starts - 1 && t.elapsed() < 15000)
                    QTest::qWait(10);
            };
            std::vector<std::unique_ptr<QThread>> threads;
            for (int i = 0; i < starts; ++i)
                threads.emplace_back(QThread::create(start));
            for (auto &t : threads)
                t->start();
            for (auto &t : threads)
                QVERIFY(t->wait(30000));
            QCOMPARE(listened.load(), 1);
            QCOMPARE(activated.load(), starts - 1);
            QCOMPARE(served.load(), starts - 1);
            QVERIFY2(!QFileInfo::exists(n), "the one that listened removes its socket as it ends");
        }
    }

    // The first start listens as soon as it has found no one, and holds the lock only for that
    // step: a start while it still starts (its thread reads the settings, or shows a notice about
    // them) finds it at once, and its request is served as soon as the first's thread runs.
    void startWhileTheFirstStillStartsFindsIt()
    {
        const QString n = name("starting");
        int activations = 0;
        SingleInstanceServer first([&] { ++activations; }, n);
        QVERIFY(!first.activateRunningOrListen());
        QVERIFY(first.isListening());
        const int lock = ::open(QFile::encodeName(n + u".lock"_qs).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(lock >= 0);
        QVERIFY2(flock(lock, LOCK_EX | LOCK_NB) == 0, "the first instance must not keep the lock");
        ::close(lock);
        QVERIFY(callOnOtherThread([&] { return SingleInstanceServer([] {}, n).activateRunningOrListen(); }));
        QCOMPARE(activations, 1);
    }

    // Where the lock file cannot be made or locked, a start does not wait for a lock nobody can
    // have: it looks and listens without it, and a later start finds it. An empty folder at the
    // lock's name goes, as one at the socket's name does.
    void startWithoutALockDoesNotWait_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("listens");
        QTest::addColumn<bool>("locks"); // the lock file is made after all
        const auto setUp = [this](const char *row, const std::function<bool(const QString &lock)> &make,
                                  bool listens, bool locks) {
            const QString folder = name(row);
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(make(folder + u"/DovraneClass.lock"_qs));
            QTest::newRow(row) << folder << listens << locks;
        };
        setUp("full folder at the lock's name", [](const QString &lock) { return QDir().mkpath(lock + u"/kept"_qs); },
              true, false);
        // What stands at the lock's name in our own folder and is no regular file goes (a link is
        // not followed: what it points at stays), and the lock is made afresh.
        setUp("dangling link at the lock's name", [](const QString &lock) { return QFile::link(lock + u".gone"_qs, lock); },
              true, true);
        setUp("link to a file at the lock's name", [](const QString &lock) {
            QFile target(lock + u".target"_qs);
            return target.open(QIODevice::WriteOnly) && target.write("kept") == 4 && QFile::link(target.fileName(), lock);
        }, true, true);
        setUp("pipe at the lock's name", [](const QString &lock) { return mkfifo(QFile::encodeName(lock).constData(), 0600) == 0; },
              true, true);
        setUp("empty folder at the lock's name", [](const QString &lock) { return QDir().mkpath(lock); }, true, true);
        // Root may write anywhere: only another user meets a folder it cannot write.
        if (geteuid() != 0) {
            setUp("folder closed to writing", [](const QString &lock) {
                return chmod(QFile::encodeName(QFileInfo(lock).path()).constData(), 0500) == 0;
            }, false, false);
        }
    }
    void startWithoutALockDoesNotWait()
    {
        QFETCH(QString, folder);
        QFETCH(bool, listens);
        QFETCH(bool, locks);
        const QString n = folder + u"/DovraneClass"_qs;
        int activations = 0;
        SingleInstanceServer first([&] { ++activations; }, n);
        QElapsedTimer t;
        t.start();
        QVERIFY(!first.activateRunningOrListen());
        QVERIFY2(t.elapsed() < SingleInstanceServer::kStartWaitMs, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(first.isListening(), listens);
        QCOMPARE(callOnOtherThread([&] { return activateRunningInstance(n); }), listens);
        QCOMPARE(activations, listens ? 1 : 0);
        QCOMPARE(QFileInfo(n + u".lock"_qs).isFile() && !QFileInfo(n + u".lock"_qs).isSymLink(), locks);
        if (QFileInfo::exists(n + u".lock.target"_qs)) {
            QFile target(n + u".lock.target"_qs);
            QVERIFY(target.open(QIODevice::ReadOnly));
            QCOMPARE(target.readAll(), QByteArray("kept"));
        }
        chmod(QFile::encodeName(folder).constData(), 0700);
    }

    // An instance that ends while a start asks it leaves the start to run as the first.
    void startWhoseInstanceEndsAsItAsksRunsAsTheFirst()
    {
        const QString n = name("ending");
        const int ending = bindAt(n, true);
        QVERIFY(ending >= 0);
        std::atomic<bool> listened = false;
        std::unique_ptr<QThread> start(QThread::create([&] {
            SingleInstanceServer self([] {}, n);
            listened = !self.activateRunningOrListen() && self.isListening();
        }));
        start->start();
        // It takes the connection, and ends without an answer.
        const int taken = ::accept(ending, nullptr, nullptr);
        QVERIFY(taken >= 0);
        QVERIFY(QFile::remove(n));
        ::close(ending);
        ::close(taken);
        QVERIFY(start->wait(30000));
        QVERIFY(listened);
    }

    // The name is removed at close only while it is this server's socket: one that another process
    // put in its place stays, and so do the starts' way to it.
    void closeLeavesASocketThatReplacedItsOwn()
    {
        const QString n = name("replaced");
        SingleInstanceServer first([] {}, n);
        QVERIFY(first.listen());
        QVERIFY(QFile::remove(n));
        const int other = bindAt(n, true);
        QVERIFY(other >= 0);
        first.close();
        QVERIFY(QFileInfo::exists(n));
        const int fd = rawConnect(n);
        QVERIFY(fd >= 0);
        ::close(fd);
        ::close(other);
    }

    // A folder made by hand at the name: an empty one goes, one that holds anything stays, and then
    // the instance runs without listening.
    void folderAtTheNameGoesOnlyWhenEmpty()
    {
        const QString n = name("folder");
        QVERIFY(QDir().mkpath(n));
        {
            SingleInstanceServer first([] {}, n);
            QVERIFY(first.listen());
        }
        QVERIFY(!QFileInfo::exists(n));
        QVERIFY(QDir().mkpath(n + u"/kept"_qs));
        SingleInstanceServer second([] {}, n);
        QVERIFY(!second.listen());
        QVERIFY(QFileInfo(n + u"/kept"_qs).isDir());
    }

    void otherRequestsActivateNothing()
    {
        const QString n = name("stray");
        int activations = 0;
        SingleInstanceServer first([&] { ++activations; }, n);
        QVERIFY(first.listen());
        callOnOtherThread([&] {
            QLocalSocket s;
            s.connectToServer(n);
            if (s.waitForConnected(5000)) {
                s.write("something else\n");
                s.waitForBytesWritten(5000);
                s.waitForDisconnected(5000);
            }
            return true;
        });
        QCOMPARE(activations, 0);
    }

    // Only connections of the allowed user are served: another user's request activates nothing.
    void otherUsersAreRefused()
    {
        const QString n = name("peer");
        int activations = 0;
        SingleInstanceServer first([&] { ++activations; }, n);
        first.setAllowedUser(getuid() + 1);
        QVERIFY(first.listen());
        activateFromThread(n);
        QCOMPARE(activations, 0);
        QTRY_COMPARE(first.openConnections(), 0);
    }

    // A client that connects and sends nothing is closed after about a second.
    void idleConnectionIsClosed()
    {
        const QString n = name("idle");
        int activations = 0;
        SingleInstanceServer first([&] { ++activations; }, n);
        QVERIFY(first.listen());
        QLocalSocket idle;
        QElapsedTimer t;
        t.start();
        idle.connectToServer(n);
        QTRY_COMPARE(first.openConnections(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(idle.state(), QLocalSocket::UnconnectedState, 5000);
        QVERIFY(t.elapsed() >= SingleInstanceServer::kRequestTimeoutMs / 2);
        QTRY_COMPARE(first.openConnections(), 0);
        QCOMPARE(activations, 0);
    }

    // Hundreds of idle clients (another process) fill the queue and take only a few of the server's
    // file handles. A start meanwhile gets a place in the queue (idle ones are closed after a second,
    // so a place comes free within its wait) and leaves its request there: that request, already
    // waiting when the server reaches its connection, is served once the idle ones ahead are gone.
    void fewConnectionsAtOnceAndAQueuedRequestIsServed()
    {
        const QString n = name("many");
        int activations = 0;
        SingleInstanceServer first([&] { ++activations; }, n);
        QVERIFY(first.listen());
        const int before = openSockets();
        QProcess flood;
        flood.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--idle"), n});
        QVERIFY(flood.waitForReadyRead(15000));
        QCOMPARE(flood.readLine().trimmed(), QByteArray("ready"));
        int most = 0;
        for (int i = 0; i < 30; ++i) {
            QTest::qWait(20);
            most = std::max(most, openSockets() - before);
            QVERIFY(first.openConnections() <= SingleInstanceServer::kMaxConnections);
        }
        // Those being served, and the few the server takes from the queue ahead of them.
        QVERIFY2(most <= 2 * SingleInstanceServer::kMaxConnections + 2, qPrintable(QString::number(most)));
        QVERIFY(activateFromThread(n, 3000));
        QCOMPARE(activations, 0);
        flood.kill();
        QVERIFY(flood.waitForFinished(15000));
        QTRY_COMPARE(activations, 1);
        QVERIFY(activateFromThread(n));
        QCOMPARE(activations, 2);
    }

    // The first instance's thread is busy (a hung share, a long decode; stopped, in the field):
    // starts meanwhile find it whatever they meet, its queue taking them or full, and none of them
    // takes its name. When it runs again it serves each request that waited, though their clients
    // have given up and gone, and a new start reaches it.
    void busyInstanceIsFoundAndServedLater()
    {
        const QString n = name("busy");
        int activations = 0;
        SingleInstanceServer first([&] { ++activations; }, n);
        QVERIFY(first.listen());
        // No event of this thread runs until the end: the server does not take a connection.
        std::vector<std::thread> starts;
        std::atomic<int> found = 0;
        const auto start = [&n](int timeoutMs) {
            SingleInstanceServer self([] {}, n);
            return self.activateRunningOrListen(SingleInstanceServer::kStartWaitMs, timeoutMs) && !self.isListening();
        };
        for (int i = 0; i < 8; ++i)
            starts.emplace_back([&] { found += start(300); });
        for (std::thread &t : starts)
            t.join();
        QCOMPARE(found.load(), 8);

        // The queue full as well: a start still finds the instance, and so does a bare request; one
        // that would listen leaves the name alone.
        std::vector<int> waiting;
        for (int i = 0; i < 100000; ++i) {
            const int fd = rawConnect(n);
            if (fd < 0)
                break;
            waiting.push_back(fd);
        }
        QVERIFY(errno == EAGAIN);
        QVERIFY(start(200));
        QVERIFY(activateRunningInstance(n, 200));
        SingleInstanceServer racer([] {}, n);
        QVERIFY(!racer.listen());
        QVERIFY(!racer.isListening());
        for (int fd : waiting)
            ::close(fd);

        QCOMPARE(activations, 0);
        QTRY_COMPARE(activations, 8);
        QVERIFY(activateFromThread(n));
        QCOMPARE(activations, 9);
        QTRY_COMPARE(first.openConnections(), 0);
    }

    void socketLeftByACrashIsReplaced()
    {
        const QString n = name("stale");
        QProcess crashed;
        crashed.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), n});
        QVERIFY(crashed.waitForReadyRead(15000));
        QCOMPARE(crashed.readLine().trimmed(), QByteArray("ready"));
        QVERIFY(activateFromThread(n)); // the child answers while it lives
        crashed.kill(); // SIGKILL: no chance to remove its socket file
        QVERIFY(crashed.waitForFinished(15000));
        QVERIFY(QFileInfo::exists(n));

        // A new start sees no instance, and listens in its place.
        QVERIFY(!activateFromThread(n));
        int activations = 0;
        SingleInstanceServer next([&] { ++activations; }, n);
        QVERIFY(!next.activateRunningOrListen());
        QVERIFY(next.isListening());
        QVERIFY(activateFromThread(n));
        QCOMPARE(activations, 1);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--serve") == 0) {
        // The child of socketLeftByACrashIsReplaced: an instance that listens until it is killed.
        SingleInstanceServer server([] {}, QString::fromLocal8Bit(argv[2]));
        if (!server.listen())
            return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (argc == 2 && qstrcmp(argv[1], "--name") == 0) {
        // The child of unusableRuntimeFolderFallsBackToTheCache, in a mount namespace of its own.
        std::printf("%s\n", qPrintable(singleInstanceServerName()));
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[1], "--idle") == 0) {
        // The child of fewConnectionsAtOnceAndAQueuedRequestIsServed: connects again and again, never says a word, keeps
        // every socket open.
        for (int i = 0; i < 300; ++i)
            rawConnect(QString::fromLocal8Bit(argv[2]));
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            pause();
    }
    tst_SingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
