#include "app/cdovraneapp.h"

#include "app/caboutdlg.h"
#include "app/cmainframe.h"
#include "core/settings.h"
#include "platform/registry.h"
#include "platform/singleinstance.h"
#include "platform/terminationsignals.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QWindow>

#include <cstdlib>

QPointer<CMainFrame> g_MainFrame;

namespace {

void exitAtOnce(int code)
{
    std::_Exit(code);
}

std::function<void(int)> &exitHook()
{
    static std::function<void(int)> hook = exitAtOnce;
    return hook;
}

} // namespace

void CDovraneApp::SetExitHook(std::function<void(int)> hook)
{
    exitHook() = hook ? std::move(hook) : exitAtOnce;
}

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
    m_pInstanceServer = std::make_unique<platform::SingleInstanceServer>([this] { BringToFront(); });
    return !m_pInstanceServer->activateRunningOrListen();
}

bool CDovraneApp::InitInstance()
{
    // Before anything is read or written: a second start only brings the first to the front. The
    // first listens from here on, so that a start while it is still starting (a notice about the
    // settings in front of it, say) finds it and ends at once.
    if (!FirstInstance())
        return false;
    m_pTerminationSignals = std::make_unique<platform::TerminationSignals>();
    connect(m_pTerminationSignals.get(), &platform::TerminationSignals::received, this, &CDovraneApp::OnTerminate);

    LoadSettings();

    g_MainFrame = new CMainFrame;
    connect(g_MainFrame->commandAction(ID_APP_ABOUT), &QAction::triggered, this, &CDovraneApp::OnAppAbout);
    connect(qApp, &QApplication::focusWindowChanged, this, [this] {
        if (QWidget *w = QApplication::activeWindow())
            m_pLastActive = w;
    });
    // The first show restores the placement and layout and roots the panels.
    g_MainFrame->show();
    if (m_bActivatePending)
        BringToFront();
    return true;
}

int CDovraneApp::ExitInstance(int exitCode)
{
    // Stops listening and removes the socket, only when this instance had it.
    m_pInstanceServer.reset();
    m_pTerminationSignals.reset();
    return exitCode;
}

void CDovraneApp::OnTerminate()
{
    if (g_MainFrame && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
        g_MainFrame->close();
        return;
    }
    // A dialog or a menu runs its own loop over the main window (a file operation's worker may be
    // at work behind it), which must not be taken from under it: the process ends here, as it would
    // have without a handler, once the placement is saved and the socket removed.
    if (g_MainFrame)
        g_MainFrame->DestroyWindow();
    m_pInstanceServer.reset();
    exitHook()(0);
}

void CDovraneApp::OnAppAbout()
{
    CAboutDlg dlg(g_MainFrame);
    dlg.exec();
}

void CDovraneApp::BringToFront()
{
    if (!g_MainFrame) {
        // Still starting: a notice over the start comes to the front; otherwise the main window
        // does, once it exists.
        if (QWidget *notice = QApplication::activeModalWidget()) {
            notice->raise();
            notice->activateWindow();
        } else {
            m_bActivatePending = true;
        }
        return;
    }
    m_bActivatePending = false;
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
