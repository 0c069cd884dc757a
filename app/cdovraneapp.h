// CDovraneApp: start-up and exit of the program. It makes sure one instance runs, reads the settings,
// creates and shows the main window, and answers the Help menu's About command.
// @see CMainFrame, platform::SingleInstanceServer
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class CMainFrame;
class QWidget;
namespace platform {
class SingleInstanceServer;
class TerminationSignals;
} // namespace platform

// The main window; null before start-up creates it and after it is gone.
extern QPointer<CMainFrame> g_MainFrame;

class CDovraneApp : public QObject
{
    Q_OBJECT
public:
    CDovraneApp();
    ~CDovraneApp() override;

    // The names the desktop and the profile know the program by: the organisation and application
    // names of the registry profile, the version the About box shows, the desktop entry's file name
    // (so that Wayland and the task bar match windows to com.brenwick.dovrane.desktop), and the
    // window icon.
    static void SetIdentity();

    // The start-up steps; false ends the program at once (another instance runs).
    bool InitInstance();
    // The exit steps; returns the program's exit code, the one the event loop gave.
    int ExitInstance(int exitCode);
    // True when no other instance runs, and this one now listens for later starts; false after
    // asking the running one to come to the front.
    bool FirstInstance();
    void OnAppAbout();

    // What a later start asks of this one: its last active window (the main window or the dialog
    // shown over it) comes to the front, the main window restored first when it is minimised. Before
    // the main window exists, a notice shown meanwhile comes to the front, or else the main window
    // does as soon as it is there.
    void BringToFront();

    // A request to end from outside (kill, a logout, the terminal): as File > Exit, the main window
    // closes and saves its placement, and the exit removes the socket. Over a dialog or a menu the
    // process ends at once, through the exit hook.
    void OnTerminate();
    // How OnTerminate ends the process over a dialog: std::_Exit unless a test catches it here. An
    // empty function puts std::_Exit back.
    static void SetExitHook(std::function<void(int)> hook);

private:
    // Made by FirstInstance; in the first instance it listens from then on.
    std::unique_ptr<platform::SingleInstanceServer> m_pInstanceServer;
    std::unique_ptr<platform::TerminationSignals> m_pTerminationSignals;
    QPointer<QWidget> m_pLastActive;
    // A later start asked before the main window existed.
    bool m_bActivatePending = false;
};
