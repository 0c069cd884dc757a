#include "platform/singleinstance.h"

#include "common/testutil.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <unistd.h>

using namespace platform;

// The second start's side runs on a thread of its own: it blocks while the server, on this thread,
// must keep answering; the client gives up by itself after its timeouts.
static bool activateFromThread(const QString &name)
{
    return callOnOtherThread([&] { return activateRunningInstance(name, 5000); });
}

class tst_SingleInstance : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString name(const char *n) const { return m_dir.filePath(QString::fromLatin1(n)); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void nameIsPerUserInTheRuntimeFolder()
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
        QCOMPARE(singleInstanceServerName(), m_dir.path() + QStringLiteral("/DovraneClass-%1").arg(getuid()));
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(singleInstanceServerName(), QStringLiteral("DovraneClass-%1").arg(getuid()));
        qputenv("XDG_RUNTIME_DIR", saved);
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

        // A third process starting at the same time finds the name taken by a live instance and
        // leaves it alone.
        SingleInstanceServer racer([] {}, n);
        QVERIFY(!racer.listen());
        QVERIFY(activateFromThread(n));
        QCOMPARE(activations, 3);

        first.close();
        QVERIFY(!QFileInfo::exists(n));
        QVERIFY(!activateFromThread(n));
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

        // A new start sees no instance, and may listen in its place.
        QVERIFY(!activateFromThread(n));
        int activations = 0;
        SingleInstanceServer next([&] { ++activations; }, n);
        QVERIFY(next.listen());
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
    tst_SingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
