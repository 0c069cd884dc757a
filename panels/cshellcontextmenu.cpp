/*
 * Builds a context menu for a set of paths and carries out the verb chosen from it. SetPaths must
 * come first: it checks and stores the paths. BuildMenu then fills the menu and m_Verbs side by
 * side, giving each action its verb's position as its id. TrackMenu shows the menu and hands the
 * chosen id to InvokeCommand, which looks the verb up again. Both SetPaths and BuildMenu clear
 * m_Verbs, so ids from an earlier menu no longer hold.
 */
#include "panels/cshellcontextmenu.h"

#include "panels/cpropertysheet.h"

#include "core/framefonts.h"
#include "core/texthelpers.h"
#include "fileops/cvolumeroots.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"
#include "platform/shellitems.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>

#include <algorithm>

CShellContextMenu::CShellContextMenu() = default;

// Defined here because the header only forward-declares QMenu, and unique_ptr needs the complete
// type to delete it.
CShellContextMenu::~CShellContextMenu() = default;

void CShellContextMenu::SetPaths(const QStringList &paths)
{
    m_Paths.clear();
    m_nItems = 0;
    m_bKeptFolder = false;
    m_Verbs.clear();
    m_pMenu.reset();
    // One missing path unbinds the whole selection; the old state is already cleared, so no
    // earlier paths linger.
    for (const QString &p : paths)
        if (!platform::itemExists(p))
            return;
    m_Paths = paths;
    m_nItems = int(paths.size());
    // The file operations never take a volume root or a mount point away; neither does this menu, nor
    // a folder that holds one, which a cut or the trash would carry along.
    CVolumeRoots roots;
    roots.Load();
    m_bKeptFolder = std::any_of(paths.begin(), paths.end(),
                                [&](const QString &p) { return roots.IsKeptPath(p) || roots.HoldsRoot(p); });
}

// Returns the size after appending, so 0 stays free to mean that nothing was chosen.
int CShellContextMenu::AddVerb(VerbKind kind, const QString &applicationId)
{
    m_Verbs.append({kind, applicationId});
    return int(m_Verbs.size()); // command ids start at 1
}

QMenu *CShellContextMenu::BuildMenu(QWidget *owner)
{
    m_Verbs.clear();
    m_pMenu.reset();
    if (m_nItems == 0)
        return nullptr;
    m_pMenu = std::make_unique<QMenu>(owner);
    QMenu *menu = m_pMenu.get();
    auto add = [this](QMenu *m, const QString &text, VerbKind kind) {
        m->addAction(text)->setData(AddVerb(kind));
    };
    add(menu, QStringLiteral("&Open"), VerbKind::Open);
    // The applications are asked for only when the submenu opens, as they can take a moment.
    QMenu *openWith = menu->addMenu(QStringLiteral("Open &With"));
    QObject::connect(openWith, &QMenu::aboutToShow, openWith, [this, openWith] { FillOpenWith(openWith); });
    menu->addSeparator();
    // A cut is a move for whichever program pastes it.
    if (!m_bKeptFolder)
        add(menu, QStringLiteral("Cu&t"), VerbKind::Cut);
    add(menu, QStringLiteral("&Copy"), VerbKind::Copy);
    menu->addSeparator();
    // Leaving verbs out shifts the later ids: Properties is 5 in the full menu but 3 for a kept
    // folder, after Open 1 and Copy 2.
    if (!m_bKeptFolder) {
        add(menu, QStringLiteral("Move to T&rash"), VerbKind::Trash);
        menu->addSeparator();
    }
    add(menu, QStringLiteral("&Properties"), VerbKind::Properties);
    return menu;
}

void CShellContextMenu::FillOpenWith(QMenu *submenu)
{
    // The submenu can open repeatedly; whatever the first opening added, even "(none)", stops a
    // second fill and duplicate ids.
    if (!submenu->actions().isEmpty() || m_Paths.isEmpty())
        return;
    const QList<platform::ApplicationEntry> apps = platform::applicationProvider().applicationsFor(m_Paths.first());
    for (const platform::ApplicationEntry &app : apps) {
        QAction *action = submenu->addAction(QIcon::fromTheme(app.iconName), app.name);
        action->setData(AddVerb(VerbKind::OpenWith, app.id));
    }
    if (apps.isEmpty())
        submenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

int CShellContextMenu::TrackMenu(QWidget *owner, QPoint point)
{
    QMenu *menu = BuildMenu(owner);
    if (!menu)
        return 0;
    QAction *chosen = menu->exec(point);
    const int id = chosen ? chosen->data().toInt() : 0;
    // The count is read after exec, since opening the submenu may have appended application verbs
    // meanwhile.
    if (id >= 1 && id <= CommandCount()) {
        InvokeCommand(id);
        return 0;
    }
    return id;
}

void CShellContextMenu::InvokeCommand(int id)
{
    if (id < 1 || id > CommandCount() || m_Paths.isEmpty())
        return;
    // A copy, so the verb stays intact even if m_Verbs changes while it runs.
    const Verb verb = m_Verbs[id - 1];
    platform::ApplicationProvider &provider = platform::applicationProvider();
    switch (verb.kind) {
    case VerbKind::Open:
        for (const QString &p : m_Paths)
            platform::openWithDefaultApp(p);
        break;
    case VerbKind::OpenWith:
        provider.launch(verb.applicationId, m_Paths);
        break;
    case VerbKind::Cut:
    case VerbKind::Copy:
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setMimeData(platform::fileListMimeData(m_Paths, verb.kind == VerbKind::Cut));
        break;
    case VerbKind::Trash:
        for (const QString &p : m_Paths) {
            QString error;
            // The first failure ends the loop; paths already moved stay in the trash and later
            // ones are not tried.
            if (!provider.moveToTrash(p, error)) {
                platform::messageBox(QStringLiteral("Error moving to trash: ") + error, platform::MB_ICONHAND);
                break;
            }
        }
        break;
    case VerbKind::Properties:
        if (!m_Paths.isEmpty())
            CPropertySheet::Show(m_Paths.first(), FrameWindow());
        break;
    }
}
