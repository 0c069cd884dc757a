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
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

class tst_CDovraneApp : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("run"))));
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("run")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        QDir::setCurrent(m_dir.path());
        // The missing settings file is reported; nobody is there to press OK.
        platform::setMessageBoxHook([](const QString &, unsigned) { return int(platform::IDOK); });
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
        QVERIFY(callOnOtherThread([] { return CDovraneApp().FirstInstance(); }));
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
};

QTEST_MAIN(tst_CDovraneApp)
#include "tst_cdovraneapp.moc"
