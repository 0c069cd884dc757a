#include "app/cmainframe.h"

#include "core/framefonts.h"
#include "core/settings.h"
#include "app/framelayout.h"
#include "panels/cpanelkeys.h"
#include "panels/cxlistview.h"
#include "panels/cxsplitter.h"
#include "panels/cxxdialog.h"
#include "platform/devicenotifier.h"
#include "platform/launcher.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

int g_Layout = LAYOUT_TILE_VERTICALLY;
bool g_FirstShow = true;

namespace {

const QString kSection = QStringLiteral("Dovrane");
const QString kPlacementEntry = QStringLiteral("WP");
const QString kLayoutEntry = QStringLiteral("Layout");

// A window move as MoveWindow does it: nothing when the window does not exist.
void moveWindow(QWidget *w, const QRect &r)
{
    if (w)
        w->setGeometry(r);
}

// The available area leaves out task bars and docks, so a placement fitted to these rectangles
// does not end up under one.
QList<QRect> screenRects()
{
    QList<QRect> rects;
    for (const QScreen *s : QGuiApplication::screens())
        rects << s->availableGeometry();
    return rects;
}

} // namespace

CMainFrame::CMainFrame()
{
    setObjectName(QStringLiteral("DovraneClass"));
    setWindowTitle(QStringLiteral("Dovrane"));
    // Qt deletes the window once a close is accepted, so it must be created with new, and nothing
    // may use a plain pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    OnCreate();
}

CMainFrame::~CMainFrame()
{
    // Deleting a child takes it off its parent's list, so Qt does not delete it again with the
    // client area. The pointers are nulled because the refresh, device and sizing code tests them
    // before use.
    delete g_LeftPanel;
    g_LeftPanel = nullptr;
    delete g_RightPanel;
    g_RightPanel = nullptr;
    delete m_pDivider;
    m_pDivider = nullptr;
    // A different window registered in the meantime stays registered.
    if (FrameWindow() == this)
        SetFrameWindow(nullptr);
}

void CMainFrame::OnCreate()
{
    static const int *const sizes[5] = {&g_SettingsDriveBarFont, &g_SettingsNavBarFont, &g_SettingsTreeListFont,
                                        &g_SettingsStatusBarFont, &g_SettingsDialogsFont};
    for (int i = 0; i < 5; ++i)
        m_Fonts[i] = MakePointFont(*sizes[i]);
    SetFrameFonts(m_Fonts);
    SetFrameWindow(this);

    CreateMenu();
    CreateAccelerators();

    m_pClient = new QWidget(this);
    m_pClient->setObjectName(QStringLiteral("client"));
    m_pClient->installEventFilter(this);
    setCentralWidget(m_pClient);

    g_LeftPanel = new CxxDialog(m_pClient);
    g_LeftPanel->setObjectName(QStringLiteral("leftPanel"));
    g_LeftPanel->show();
    g_RightPanel = new CxxDialog(m_pClient);
    g_RightPanel->setObjectName(QStringLiteral("rightPanel"));
    g_RightPanel->show();

    if (!m_pDivider) {
        // Only a strip between stacked panels: it is never given a range or a value.
        m_pDivider = new QProgressBar(m_pClient);
        m_pDivider->setObjectName(QStringLiteral("divider"));
        m_pDivider->setTextVisible(false);
        m_pDivider->setGeometry(0, 0, 0, 0);
        m_pDivider->show();
    }

    m_pDeviceNotifier = new platform::DeviceNotifier(this);
    connect(m_pDeviceNotifier, &platform::DeviceNotifier::arrival, this,
            [this] { OnDeviceChange(DBT_DEVICEARRIVAL, 0); });
    connect(m_pDeviceNotifier, &platform::DeviceNotifier::removal, this,
            [this] { OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, 0); });

    // The size the window has when no placement was saved: the system's choice on Windows.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 3 / 4);
}

// Registers the action under its id, which is how commandAction finds it later, and returns it so
// that the caller can connect it or make it checkable.
QAction *CMainFrame::AddCommand(QMenu *menu, int id, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QString::number(id));
    action->setData(id);
    m_Commands.insert(id, action);
    return action;
}

void CMainFrame::CreateMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    connect(AddCommand(file, ID_FILE_ADD_NETWORK_DRIVE, QStringLiteral("Add Network Drive")), &QAction::triggered,
            this, &CMainFrame::OnAddNetworkDrive);
    connect(AddCommand(file, ID_FILE_CONTROL_PANEL, QStringLiteral("Control Panel")), &QAction::triggered, this,
            &CMainFrame::OnControlPanel);
    connect(AddCommand(file, ID_FILE_COMPUTER, QStringLiteral("Computer")), &QAction::triggered, this,
            &CMainFrame::OnComputer);
    // "F5" is only a label: the panels handle the key themselves.
    connect(AddCommand(file, ID_FILE_REFRESH, QStringLiteral("Refresh\tF5")), &QAction::triggered, this,
            &CMainFrame::OnRefresh);
    // Exit takes the same route as the close box, so closeEvent saves the placement and layout
    // here too.
    connect(AddCommand(file, ID_APP_EXIT, QStringLiteral("E&xit")), &QAction::triggered, this, &QWidget::close);

    QMenu *window = menuBar()->addMenu(QStringLiteral("&Window"));
    QAction *vertical = AddCommand(window, ID_WINDOW_TILE_VERTICALLY, QStringLiteral("Tile Vertically"));
    QAction *single = AddCommand(window, ID_WINDOW_SINGLE_PANEL, QStringLiteral("Single Panel"));
    QAction *horizontal = AddCommand(window, ID_WINDOW_TILE_HORIZONTALLY, QStringLiteral("Tile Horizontally"));
    for (QAction *a : {vertical, single, horizontal})
        a->setCheckable(true);
    connect(vertical, &QAction::triggered, this, &CMainFrame::OnTileVertically);
    connect(single, &QAction::triggered, this, &CMainFrame::OnSinglePanel);
    connect(horizontal, &QAction::triggered, this, &CMainFrame::OnTileHorizontally);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    // The application object answers this one.
    AddCommand(help, ID_APP_ABOUT, QStringLiteral("&About Dovrane..."));
}

QAction *CMainFrame::commandAction(int id) const
{
    return m_Commands.value(id, nullptr);
}

void CMainFrame::CreateAccelerators()
{
    // No handler takes these commands: a key that reaches one of them is used up and does nothing,
    // so that it never becomes the copy, paste or select-all of whatever widget has the focus.
    for (const FrameAccelerator &a : CPanelKeys::FrameAccelerators()) {
        QAction *&action = m_Accelerators[a.id];
        if (!action) {
            action = new QAction(this);
            action->setObjectName(QString::number(a.id));
            action->setData(a.id);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
        }
        action->setShortcuts(action->shortcuts() << QKeySequence(QKeyCombination(a.modifiers, Qt::Key(a.key))));
    }
}

QAction *CMainFrame::acceleratorAction(int id) const
{
    return m_Accelerators.value(id, nullptr);
}

void CMainFrame::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window coming back from the task bar is not shown anew.
    if (!event->spontaneous())
        OnShowWindow(true);
}

void CMainFrame::OnShowWindow(bool bShow)
{
    if (!bShow)
        return;
    if (g_FirstShow) {
        g_FirstShow = false;
        // The layout first: what size of the placement is of use depends on it.
        g_Layout = platform::GetProfileInt(kSection, kLayoutEntry, LAYOUT_TILE_VERTICALLY);
        if (g_Layout < LAYOUT_TILE_VERTICALLY || g_Layout > LAYOUT_TILE_HORIZONTALLY)
            g_Layout = LAYOUT_TILE_VERTICALLY;
        RestorePlacement();
        ApplyLayout(ID_WINDOW_TILE_VERTICALLY + g_Layout);
    }
    if (g_LeftPanel)
        g_LeftPanel->SetRoot(g_SettingsLeftPanel);
    if (g_RightPanel)
        g_RightPanel->SetRoot(g_SettingsRightPanel);
    if (g_LeftPanel)
        g_LeftPanel->FocusTree();
}

void CMainFrame::RestorePlacement()
{
    platform::WindowPlacement wp;
    if (!wp.decode(platform::GetProfileBinary(kSection, kPlacementEntry)))
        return;
    if (wp.flags == platform::WPF_RESTORETOMAXIMIZED) {
        // The saved normal rectangle is not applied: restoring gives the default one.
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // Without a usable saved size the window takes the one it was made with.
    m_rectSaved = wp.normalRect();
    m_sizeUnsaved = size();
    const QRect placed = PlaceOnScreens(m_rectSaved, UsableSize(g_Layout), m_sizeUnsaved, screenRects(), FrameMargins());
    setGeometry(placed);
    // Under X11 the window manager's frame is known only once the window is on the screen: the rule
    // runs again then, with the frame, so that a window that fits the screens only without it is cut
    // and its title bar is on a screen. One that fits with its frame stays exactly as it is.
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

QMargins CMainFrame::FrameMargins() const
{
    const QWindow *window = windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void CMainFrame::FitFrame()
{
    const QRect placed = PlaceOnScreens(m_rectSaved, UsableSize(g_Layout), m_sizeUnsaved, screenRects(), FrameMargins());
    if (placed != geometry())
        setGeometry(placed);
}

QSize CMainFrame::UsableSize(int layout) const
{
    if (!g_LeftPanel)
        return minimumSizeHint();
    // What keeps a panel of use: its drive and path bars above the splitter, the header, a row or two
    // and the scroll bar of its tree and list, and below them the strip of its filter box and
    // status line, which keep their distance from the panel's bottom edge; as wide as a few drive
    // buttons and the list's first column (the filter box may then be cut at its left). The layout
    // sets the panels side by side, alone or stacked with the strip between. Any smaller size is
    // one the user cannot make.
    // Stacked panels share the height: one row each.
    static constexpr int kPanelWidth = 150;
    const int rows = layout == LAYOUT_TILE_HORIZONTALLY ? 1 : 2;
    const CxxDialog &panel = *g_LeftPanel;
    const CXListView &list = *panel.m_pListView;
    const int lists = list.horizontalHeader()->sizeHint().height() + rows * list.verticalHeader()->defaultSectionSize() +
                      list.horizontalScrollBar()->sizeHint().height();
    QSize one(kPanelWidth, panel.m_pSplitter->y() + lists + (panel.height() - panel.m_pFilterEdit->y()));
    if (layout == LAYOUT_TILE_VERTICALLY)
        one.rwidth() *= 2;
    else if (layout == LAYOUT_TILE_HORIZONTALLY)
        one.rheight() = 2 * one.height() + LayoutFrame(layout, 0, 0).divider.height();
    return QSize(one.width(), menuBar()->sizeHint().height() + one.height()).expandedTo(minimumSizeHint());
}

platform::WindowPlacement CMainFrame::GetWindowPlacement() const
{
    platform::WindowPlacement wp;
    const Qt::WindowStates state = windowState();
    // Minimised is tested first because Qt can report both states together. Such a window is saved
    // as SW_SHOWMINIMIZED, while flags still records that it was maximised.
    if (state & Qt::WindowMinimized)
        wp.showCmd = platform::SW_SHOWMINIMIZED;
    else if (state & Qt::WindowMaximized)
        wp.showCmd = platform::SW_SHOWMAXIMIZED;
    else
        wp.showCmd = platform::SW_SHOWNORMAL;
    // A maximised window, or a minimised one that was maximised, opens maximised next time.
    wp.flags = (state & Qt::WindowMaximized) ? platform::WPF_RESTORETOMAXIMIZED : 0;
    // The window's own rectangle inside the window manager's frame, as Qt places it, so that it
    // comes back the same whatever frame the desktop draws.
    wp.setNormalRect(normalGeometry().isValid() ? normalGeometry() : geometry());
    return wp;
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        FitFrame();
    }
    if (watched == m_pClient && event->type() == QEvent::Resize)
        OnSize(0, m_pClient->width(), m_pClient->height());
    return QMainWindow::eventFilter(watched, event);
}

// Takes the layout from g_Layout, so a caller changing the layout must set that first. The first
// parameter is ignored.
void CMainFrame::OnSize(int, int cx, int cy)
{
    const FrameLayoutRects r = LayoutFrame(g_Layout, cx, cy);
    moveWindow(g_LeftPanel, r.left);
    moveWindow(g_RightPanel, r.right);
    moveWindow(m_pDivider, r.divider);
}

void CMainFrame::ApplyLayout(int id)
{
    for (int cmd : {ID_WINDOW_TILE_VERTICALLY, ID_WINDOW_SINGLE_PANEL, ID_WINDOW_TILE_HORIZONTALLY})
        if (QAction *a = commandAction(cmd))
            a->setChecked(cmd == id);
    // The smallest window the user can make is the smallest a saved placement may give: so every
    // size the user made comes back as it was.
    setMinimumSize(UsableSize(id - ID_WINDOW_TILE_VERTICALLY));
    OnSize(0, m_pClient->width(), m_pClient->height());
}

void CMainFrame::OnTileVertically()
{
    g_Layout = LAYOUT_TILE_VERTICALLY;
    ApplyLayout(ID_WINDOW_TILE_VERTICALLY);
}

void CMainFrame::OnSinglePanel()
{
    g_Layout = LAYOUT_SINGLE_PANEL;
    ApplyLayout(ID_WINDOW_SINGLE_PANEL);
}

void CMainFrame::OnTileHorizontally()
{
    g_Layout = LAYOUT_TILE_HORIZONTALLY;
    ApplyLayout(ID_WINDOW_TILE_HORIZONTALLY);
}

void CMainFrame::OnAddNetworkDrive()
{
    platform::openNetworkLocation();
}

void CMainFrame::OnControlPanel()
{
    platform::openControlPanel();
}

void CMainFrame::OnComputer()
{
    // The whole machine: the file manager at the root that every volume lies under.
    platform::openFolder(QStringLiteral("/"));
}

void CMainFrame::OnRefresh()
{
    // The left panel's refresh refreshes both panels.
    if (g_LeftPanel)
        g_LeftPanel->RunCommand(MENU_ACTION_REFRESH, 0);
}

// Arrival and removal are treated alike, with both panels renewing their drive bars; other events
// are ignored.
long CMainFrame::OnDeviceChange(unsigned event, intptr_t)
{
    if (event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE) {
        if (g_LeftPanel)
            g_LeftPanel->CreateDriveBar();
        if (g_RightPanel)
            g_RightPanel->CreateDriveBar();
    }
    return 0;
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // Saving comes first, while the window still has the state and geometry to be recorded.
    DestroyWindow();
    QMainWindow::closeEvent(event);
}

// Despite the name, this only saves; the deletion follows from WA_DeleteOnClose. The flag makes a
// repeated call return without writing again.
bool CMainFrame::DestroyWindow()
{
    if (m_bDestroyed)
        return true;
    m_bDestroyed = true;
    platform::WriteProfileBinary(kSection, kPlacementEntry, GetWindowPlacement().encode());
    platform::WriteProfileInt(kSection, kLayoutEntry, g_Layout);
    return true;
}
