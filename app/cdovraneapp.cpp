#include "app/cdovraneapp.h"

#include "app/caboutdlg.h"
#include "app/cmainframe.h"
#include "core/settings.h"
#include "platform/registry.h"
#include "platform/singleinstance.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QWindow>

QPointer<CMainFrame> g_MainFrame;

CDovraneApp::CDovraneApp() = default;

CDovraneApp::~CDovraneApp() = default;

void CDovraneApp::SetIdentity()
{
    QApplication::setOrganizationName(QLatin1String(platform::kProfileCompany));
    QApplication::setApplicationName(QLatin1String(platform::kProfileApplication));
    QApplication::setApplicationVersion(QStringLiteral(DOVRANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brenwick.dovrane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dovrane.svg")));
}

bool CDovraneApp::FirstInstance()
{
    return !platform::activateRunningInstance();
}

bool CDovraneApp::InitInstance()
{
    // Before anything is read or written: a second start only brings the first to the front.
    if (!FirstInstance())
        return false;

    LoadSettings();

    g_MainFrame = new CMainFrame;
    connect(g_MainFrame->commandAction(ID_APP_ABOUT), &QAction::triggered, this, &CDovraneApp::OnAppAbout);
    connect(qApp, &QApplication::focusWindowChanged, this, [this] {
        if (QWidget *w = QApplication::activeWindow())
            m_pLastActive = w;
    });
    // The first show restores the placement and layout and roots the panels.
    g_MainFrame->show();

    // Listen once the main window exists, as a later start looks for that window.
    m_pInstanceServer = std::make_unique<platform::SingleInstanceServer>([this] { BringToFront(); });
    m_pInstanceServer->listen();
    return true;
}

int CDovraneApp::ExitInstance(int exitCode)
{
    // Stops listening and removes the socket, only when this instance had it.
    m_pInstanceServer.reset();
    return exitCode;
}

void CDovraneApp::OnAppAbout()
{
    CAboutDlg dlg(g_MainFrame);
    dlg.exec();
}

void CDovraneApp::BringToFront()
{
    if (!g_MainFrame)
        return;
    if (g_MainFrame->isMinimized())
        g_MainFrame->setWindowState(g_MainFrame->windowState() & ~Qt::WindowMinimized);
    QWidget *target = QApplication::activeModalWidget();
    if (!target)
        target = m_pLastActive;
    if (!target || !target->isVisible())
        target = g_MainFrame;
    target->raise();
    target->activateWindow();
}
