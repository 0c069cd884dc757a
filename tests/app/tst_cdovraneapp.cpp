#include "app/cdovraneapp.h"

#include "app/caboutdlg.h"
#include "app/cmainframe.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/singleinstance.h"

#include "common/testutil.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

class tst_CDovraneApp : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // The exits OnTerminate took, which a test must expect: the real one would end this test
    // program at once, as if it had passed.
    QList<int> m_exits;
    int m_exitsExpected = 0;

    static void answerNotices()
    {
        // The missing settings file is reported; nobody is there to press OK.
        platform::setMessageBoxHook([](const QString &, unsigned) { return int(platform::IDOK); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("run"))));
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("run")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        QDir::setCurrent(m_dir.path());
        answerNotices();
        CDovraneApp::SetExitHook([this](int code) { m_exits << code; });
    }
    void cleanup()
    {
        answerNotices();
        QCOMPARE(m_exits.size(), m_exitsExpected);
        m_exits.clear();
        m_exitsExpected = 0;
    }

    void identityMatchesTheProfileTheDesktopEntryAndTheAboutBox()
    {
        CDovraneApp::SetIdentity();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("com.brenwick.dovrane")); // res/com.brenwick.dovrane.desktop
        QVERIFY(platform::profilePath().endsWith(u'/' + QCoreApplication::organizationName() + u'/' +
                                                 QCoreApplication::applicationName() + QStringLiteral(".conf")));
        QCOMPARE(QStringLiteral("Version ") + QCoreApplication::applicationVersion(), g_VersionText);
        QVERIFY(!QGuiApplication::windowIcon().isNull());
    }

    void startRunsAsOneInstanceAndExitSaves()
    {
        const QString socket = platform::singleInstanceServerName();
        CDovraneApp app;
        QVERIFY(app.InitInstance());
        QVERIFY(g_MainFrame);
        QVERIFY(g_MainFrame->isVisible());
        QVERIFY(QFileInfo::exists(socket));

        // A second start finds this one, asks it to come to the front, and touches nothing.
        g_MainFrame->showMinimized();
        QTRY_VERIFY(g_MainFrame->isMinimized());
        QVERIFY(!callOnOtherThread([] { return CDovraneApp().FirstInstance(); }));
        QTRY_VERIFY(!g_MainFrame->isMinimized());
        QVERIFY2(!QFileInfo::exists(platform::profilePath()), "nothing is written before exit");

        g_MainFrame->close();
        QTRY_VERIFY(g_MainFrame.isNull());
        QCOMPARE(app.ExitInstance(3), 3);
        QVERIFY(QFileInfo::exists(platform::profilePath()));
        QVERIFY2(!QFileInfo::exists(socket), "exit stops listening");

        // With the first gone, the next start is the first instance again.
        CDovraneApp next;
        QVERIFY(next.FirstInstance());
    }

    // A start while the first still shows its notice about the missing settings file finds it at
    // once and ends; the notice comes to the front. The first listens before it reads the settings.
    void startWhileTheFirstShowsItsNoticeEnds()
    {
        const QString socket = platform::singleInstanceServerName();
        bool found = false, listened = false, noticeActive = false;
        QWidget other;
        platform::setMessageBoxHook([&](const QString &, unsigned) {
            listened = QFileInfo(socket).exists() && !g_MainFrame;
            // The notice, and another window in front of it.
            QMessageBox notice;
            notice.setWindowModality(Qt::ApplicationModal);
            notice.show();
            other.show();
            other.activateWindow();
            if (QTest::qWaitForWindowActive(&other)) {
                found = !callOnOtherThread([] { return CDovraneApp().FirstInstance(); });
                noticeActive = QTest::qWaitForWindowActive(&notice);
            }
            return int(platform::IDOK);
        });
        CDovraneApp app;
        QVERIFY(app.InitInstance());
        QVERIFY2(listened, "the first must listen before it reads its settings");
        QVERIFY2(found, "the start while the notice is up must find the first");
        QVERIFY2(noticeActive, "the notice must come to the front");
        g_MainFrame->close();
        QTRY_VERIFY(g_MainFrame.isNull());
        app.ExitInstance(0);
    }

    // kill, a logout or the terminal asks the program to end: it ends as File > Exit does, the
    // placement saved and the socket gone.
    void terminationSignalEndsAsExitDoes()
    {
        QFile::remove(platform::profilePath());
        const QString socket = platform::singleInstanceServerName();
        CDovraneApp app;
        QVERIFY(app.InitInstance());
        QVERIFY(QFileInfo::exists(socket));
        QVERIFY(kill(getpid(), SIGTERM) == 0);
        QTRY_VERIFY(g_MainFrame.isNull());
        QVERIFY(!platform::GetProfileBinary(QStringLiteral("Dovrane"), QStringLiteral("WP")).isEmpty());
        QCOMPARE(app.ExitInstance(0), 0);
        QVERIFY(!QFileInfo::exists(socket));
    }

    // Over a dialog the process ends at once, once the placement is saved and the socket removed.
    void terminationSignalOverADialogEndsAtOnce()
    {
        QFile::remove(platform::profilePath());
        const QString socket = platform::singleInstanceServerName();
        CDovraneApp app;
        QVERIFY(app.InitInstance());
        bool saved = false, removed = false;
        // Sent while the About box runs its own loop; the box is closed once the exit was taken.
        QTimer::singleShot(0, this, [] { kill(getpid(), SIGTERM); });
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (m_exits.isEmpty())
                return;
            watch.stop();
            saved = !platform::GetProfileBinary(QStringLiteral("Dovrane"), QStringLiteral("WP")).isEmpty();
            removed = !QFileInfo::exists(socket);
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        watch.start(10);
        app.OnAppAbout();
        m_exitsExpected = 1;
        QCOMPARE(m_exits, QList<int>{0});
        QVERIFY(saved);
        QVERIFY(removed);
        g_MainFrame->close();
        QTRY_VERIFY(g_MainFrame.isNull());
        app.ExitInstance(0);
    }
};

QTEST_MAIN(tst_CDovraneApp)
#include "tst_cdovraneapp.moc"
