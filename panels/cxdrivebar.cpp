#include "panels/cxdrivebar.h"

#include "panels/cpropertysheet.h"
#include "panels/cxbutton.h"
#include "panels/cxxdialog.h"

#include "platform/freespacequery.h"
#include "platform/launcher.h"
#include "platform/volumes.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

CXDriveBar::CXDriveBar(QWidget *parent)
    : CXToolBar(parent)
{
    setObjectName(QStringLiteral("XDriveBar"));
    setAccessibleName(QStringLiteral("Volumes"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CXDriveBar::paintEvent(QPaintEvent *)
{
    // The desktop's button face, taken anew at every paint so that it follows a change of palette
    // or style, and in the active colours that the captions are drawn in.
    QPainter(this).fillRect(rect(), palette().color(QPalette::Active, QPalette::Button));
}

QString CXDriveBar::GetDriveDisplayName(const QString &root)
{
    for (const platform::Volume &v : platform::volumes())
        if (v.root == root)
            return GetDriveDisplayName(v);
    return platform::volumeCaption(root);
}

QString CXDriveBar::GetDriveDisplayName(const platform::Volume &volume)
{
    const QString label = platform::volumeLabel(volume);
    return label.isEmpty() ? volume.caption : label;
}

QIcon CXDriveBar::DriveIcon(const platform::Volume &volume)
{
    const QIcon themed = platform::volumeThemeIcon(volume);
    if (!themed.isNull())
        return themed;
    switch (volume.kind) {
    case platform::VolumeKind::Removable:
    case platform::VolumeKind::Card: return QIcon(QStringLiteral(":/drive-removable.svg"));
    case platform::VolumeKind::Optical: return QIcon(QStringLiteral(":/drive-optical.svg"));
    case platform::VolumeKind::Network: return QIcon(QStringLiteral(":/drive-remote.svg"));
    case platform::VolumeKind::Home: return QIcon(QStringLiteral(":/drive-home.svg"));
    case platform::VolumeKind::Fixed: break;
    }
    return QIcon(QStringLiteral(":/drive.svg"));
}

bool CXDriveBar::FillDrives()
{
    const QList<platform::Volume> list = platform::volumes();
    // Every local volume is asked at once and the bar waits for them together, once: a stalled one
    // is shown usable and set right when its answer comes. Remote volumes are not asked at all.
    std::vector<std::optional<platform::FreeSpaceQuery>> queries(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        if (!list[i].remote)
            queries[size_t(i)].emplace(list[i].root);
    const auto deadline = std::chrono::steady_clock::now() + platform::kFreeSpaceWait;

    int id = ID_DRIVE_BUTTON_FIRST;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const platform::Volume &v = list[i];
        const QString name = GetDriveDisplayName(v);
        CXButton *button = AddButton(id, v.caption);
        // A failed query leaves the second line empty and the volume unusable.
        const auto apply = [button, name, fsType = v.fsType](const platform::FreeSpace &space) {
            button->SetTooltipText(QStringLiteral("%1\n%2").arg(name, space.ok ? fsType : QString()));
            button->setEnabled(space.ok);
        };
        const std::optional<platform::FreeSpaceQuery> &query = queries[size_t(i)];
        if (!query) {
            button->SetTooltipText(name);
        } else if (query->waitUntil(deadline)) {
            apply(query->result());
        } else {
            button->SetTooltipText(QStringLiteral("%1\n%2").arg(name, v.fsType));
            query->whenDone(button, apply);
        }
        button->setIcon(DriveIcon(v));
        button->setAccessibleName(v.caption + u' ' + v.root);
        m_Roots.append(v.root);
        ++id;
    }
    return true;
}

void CXDriveBar::OnButton(int id)
{
    // Id 1002 gives 2, the third root. An id below the first wraps round to a huge unsigned value,
    // so the one comparison rejects both ends of the range.
    const unsigned k = unsigned(id - ID_DRIVE_BUTTON_FIRST);
    if (k <= 1026) {
        if (k < unsigned(m_Roots.size()))
            if (auto *panel = qobject_cast<CxxDialog *>(parentWidget()))
                panel->OnDriveSelected(m_Roots[int(k)]);
        return;
    }
    if (m_strRightClickDrive.isEmpty())
        return;
    if (id == ID_DRIVE_EXPLORE)
        platform::openFolder(m_strRightClickDrive);
    else if (id == ID_DRIVE_PROPERTIES)
        CPropertySheet::Show(m_strRightClickDrive, window());
}

QMenu *CXDriveBar::BuildPopup()
{
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("Explore"))->setData(int(ID_DRIVE_EXPLORE));
    menu->addAction(QStringLiteral("Properties"))->setData(int(ID_DRIVE_PROPERTIES));
    return menu;
}

bool CXDriveBar::RebuildAfterPopup()
{
    if (m_bPopupOpen)
        m_bRebuildWanted = true;
    return m_bPopupOpen;
}

void CXDriveBar::OnRButtonUp(const QPoint &globalPos)
{
    const int i = ButtonIndexAt(m_Buttons, globalPos);
    if (i < 0)
        return;
    m_strRightClickDrive = m_Roots.value(i);
    // The popup runs a loop of its own, in which anything may happen to the panel.
    const QPointer<CXDriveBar> self(this);
    m_bPopupOpen = true;
    const int command = RunButtonPopup(BuildPopup(), m_Buttons[i]);
    if (!self)
        return;
    m_bPopupOpen = false;
    const bool volumesChanged = std::exchange(m_bRebuildWanted, false);
    // After a change of volumes the choice is still for the volume that was right-clicked, and for
    // nothing once that volume is gone.
    const auto listed = [](const QString &root) {
        const QList<platform::Volume> now = platform::volumes();
        return std::any_of(now.cbegin(), now.cend(), [&root](const platform::Volume &v) { return v.root == root; });
    };
    if (command && (!volumesChanged || listed(m_strRightClickDrive)))
        OnButton(command);
    // Queued: the bar is still on the stack of the right click that opened the popup.
    if (volumesChanged)
        if (auto *panel = qobject_cast<CxxDialog *>(parentWidget()))
            QMetaObject::invokeMethod(panel, [panel] { panel->CreateDriveBar(); }, Qt::QueuedConnection);
}

void CXDriveBar::mouseReleaseEvent(QMouseEvent *event)
{
    // A button passes the right click on to its bar.
    const QPointer<CXDriveBar> self(this);
    if (event->button() == Qt::RightButton)
        OnRButtonUp(event->globalPosition().toPoint());
    if (self)
        CXToolBar::mouseReleaseEvent(event);
}
