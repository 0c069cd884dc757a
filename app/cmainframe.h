// CMainFrame: the program's one top-level window. Its menu runs the File, Window and Help commands;
// its client area holds the two file panels in one of three layouts. It owns the five frame fonts,
// keeps its placement and layout in the registry profile between runs and rebuilds the drive bars
// when drives come and go.
// @see CxxDialog (the panels), CDovraneApp (creates it), LayoutFrame (the layout geometry)
#pragma once

#include "platform/registry.h"

#include <QFont>
#include <QMainWindow>
#include <QMap>
#include <cstdint>

class QAction;
class QProgressBar;
namespace platform { class DeviceNotifier; }

// Command ids of menu 128.
enum CommandId : int {
    ID_FILE_ADD_NETWORK_DRIVE = 32771,
    ID_FILE_CONTROL_PANEL = 32772,
    ID_FILE_COMPUTER = 32773,
    ID_FILE_REFRESH = 32774,
    ID_WINDOW_TILE_VERTICALLY = 32775,
    ID_WINDOW_SINGLE_PANEL = 32776,
    ID_WINDOW_TILE_HORIZONTALLY = 32777,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
};

// Device-change events, with their Windows values.
enum DeviceEvent : unsigned {
    DBT_DEVICEARRIVAL = 0x8000,
    DBT_DEVICEREMOVECOMPLETE = 0x8004,
};

// 0 Tile Vertically, 1 Single Panel, 2 Tile Horizontally; the one ticked in the Window menu.
extern int g_Layout;
// True until the main window has been shown once.
extern bool g_FirstShow;

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // The menu command with this id (its action's object name is the id), or null.
    QAction *commandAction(int id) const;
    // The accelerator of this command id (ID_EDIT_COPY and the others of accelerator table 128), or null.
    QAction *acceleratorAction(int id) const;

    void OnShowWindow(bool bShow);
    void OnSize(int nType, int cx, int cy);
    long OnDeviceChange(unsigned event, intptr_t data);
    void ApplyLayout(int id);
    // Saves "WP" and "Layout"; runs once, when the window closes.
    bool DestroyWindow();
    // The placement as Windows' GetWindowPlacement reports it.
    platform::WindowPlacement GetWindowPlacement() const;

    void OnAddNetworkDrive();
    void OnControlPanel();
    void OnComputer();
    void OnRefresh();
    void OnTileVertically();
    void OnSinglePanel();
    void OnTileHorizontally();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnCreate();
    void CreateMenu();
    void CreateAccelerators();
    QAction *AddCommand(QMenu *menu, int id, const QString &text);
    void RestorePlacement();
    // Once the window is on the screen with its frame: the saved placement again, with that frame.
    void FitFrame();
    // The window frame's margins, as far as the window system has told them (none before the
    // window is first on the screen under X11).
    QMargins FrameMargins() const;
    // The smallest size of the window in this layout: its minimum size, and the smallest a saved
    // placement may give it (a smaller one is damaged).
    QSize UsableSize(int layout) const;

    QFont m_Fonts[5];
    QProgressBar *m_pDivider = nullptr;
    QWidget *m_pClient = nullptr; // the client area below the menu bar
    platform::DeviceNotifier *m_pDeviceNotifier = nullptr;
    QMap<int, QAction *> m_Commands;
    QMap<int, QAction *> m_Accelerators;
    bool m_bDestroyed = false;
    // The saved normal rectangle and the size of a window with none saved, for FitFrame.
    QRect m_rectSaved;
    QSize m_sizeUnsaved;
};
