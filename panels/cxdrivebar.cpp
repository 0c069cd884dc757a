/*
 * Fills a bar with a button for each volume and acts on clicks. Button ids, m_Roots and the button
 * list run in the same order, so an id or a button's position leads to its root. Left clicks and
 * popup commands both end in OnButton, which tells them apart by id range. The popup commands also
 * need m_strRightClickDrive, set by the right click before the popup runs.
 */
#include "panels/cxdrivebar.h"

#include "panels/cpropertysheet.h"
#include "panels/cxbutton.h"
#include "panels/cxxdialog.h"

#include "platform/launcher.h"
#include "platform/volumes.h"

#include <QIcon>
#include <QMenu>
#include <QMouseEvent>

CXDriveBar::CXDriveBar(QWidget *parent)
    : CXToolBar(parent)
{
    setObjectName(QStringLiteral("XDriveBar"));
    setAccessibleName(QStringLiteral("Volumes"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
}

QString CXDriveBar::GetDriveDisplayName(const QString &root)
{
    return root;
}

bool CXDriveBar::FillDrives()
{
    int id = ID_DRIVE_BUTTON_FIRST;
    for (const platform::Volume &v : platform::volumes()) {
        QString tooltip = GetDriveDisplayName(v.root);
        bool usable = true;
        // A share whose server does not answer would stall the bar: remote volumes are not asked.
        if (!v.remote) {
            // A local volume that gives no free space keeps its button, but disabled.
            usable = platform::freeSpace(v.root).ok;
            tooltip = QStringLiteral("%1\n%2").arg(tooltip, v.fsType);
        }
        CXButton *button = AddButton(id, v.caption);
        button->SetTooltipText(tooltip);
        const QString icon = v.remote ? QStringLiteral(":/drive-remote.svg")
                                      : (v.caption == u"~" ? QStringLiteral(":/drive-home.svg") : QStringLiteral(":/drive.svg"));
        button->setIcon(QIcon(icon));
        button->setIconSize(QSize(16, 16));
        button->setAccessibleName(v.caption + u' ' + v.root);
        if (!usable)
            button->setEnabled(false);
        // Disabled volumes are added too, as a gap would shift the roots of all later buttons.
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

void CXDriveBar::OnRButtonUp(const QPoint &globalPos)
{
    const int i = ButtonIndexAt(m_Buttons, globalPos);
    if (i < 0)
        return;
    // Stored before the popup runs, because OnButton gets only the command id and reads the volume
    // from here. An index without a root gives an empty string, on which OnButton does nothing.
    m_strRightClickDrive = m_Roots.value(i);
    if (const int command = RunButtonPopup(BuildPopup(), m_Buttons[i]))
        OnButton(command);
}

void CXDriveBar::mouseReleaseEvent(QMouseEvent *event)
{
    // A button passes the right click on to its bar.
    if (event->button() == Qt::RightButton)
        OnRButtonUp(event->globalPosition().toPoint());
    CXToolBar::mouseReleaseEvent(event);
}
