// CShellContextMenu: the desktop's own menu for one file or folder (Open, Open With, Cut, Copy,
// Move to Trash, Properties; a volume root or a mount point, and a folder that holds one, has no Cut
// or Move to Trash, as a drive has neither). One object for each right click: SetPaths, TrackMenu,
// destroy.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class QMenu;
class QWidget;

class CShellContextMenu
{
public:
    CShellContextMenu();
    virtual ~CShellContextMenu();

    // Binds the items; the menu is built for the first one's folder. A path that does not exist
    // leaves the object unbound, and TrackMenu then shows nothing.
    void SetPaths(const QStringList &paths);
    // Shows the menu at point (screen coordinates) and carries out the chosen verb. 0 for a
    // dismissed menu or a verb carried out.
    int TrackMenu(QWidget *owner, QPoint point);

    // The menu TrackMenu shows, built anew; owned by this object. Null while unbound.
    QMenu *BuildMenu(QWidget *owner);
    // Carries out command id k (verb k - 1); ids outside the menu's range do nothing.
    void InvokeCommand(int id);
    // The number of ids given so far: the fixed verbs, and the applications once Open With opened.
    int CommandCount() const { return int(m_Verbs.size()); }

private:
    enum class VerbKind { Open, Cut, Copy, Trash, Properties, OpenWith };
    struct Verb
    {
        VerbKind kind;
        QString applicationId; // for OpenWith
    };

    void FillOpenWith(QMenu *submenu);
    int AddVerb(VerbKind kind, const QString &applicationId = QString());

    int m_nItems = 0;
    QStringList m_Paths;
    bool m_bKeptFolder = false; // a path is a volume root or a mount point, or holds one
    std::unique_ptr<QMenu> m_pMenu;
    QList<Verb> m_Verbs;
};
