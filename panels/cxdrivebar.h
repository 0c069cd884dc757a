// CXDriveBar: one button a volume across the top of a panel. A click roots the panel at that
// volume; a right click offers "Explore" and "Properties" for it.
#pragma once

#include "panels/cxtoolbar.h"

#include <QIcon>
#include <QStringList>

class QMenu;
namespace platform { struct Volume; }

class CXDriveBar : public CXToolBar
{
    Q_OBJECT
public:
    explicit CXDriveBar(QWidget *parent = nullptr);

    enum : int { ID_DRIVE_BUTTON_FIRST = 1000, ID_DRIVE_EXPLORE = 32771, ID_DRIVE_PROPERTIES = 32772 };

    // One button for each volume of the current list; TRUE always.
    bool FillDrives();
    // The name shown first in a volume's tooltip: its label where the system has one, else its caption.
    static QString GetDriveDisplayName(const QString &root);
    static QString GetDriveDisplayName(const platform::Volume &volume);
    // The small picture of the volume's kind: the desktop icon theme's, else our own.
    static QIcon DriveIcon(const platform::Volume &volume);
    void OnButton(int id) override;
    void OnRButtonUp(const QPoint &globalPos);
    // The popup of a right click, built for the tests and for OnRButtonUp; the caller owns it.
    QMenu *BuildPopup();
    // The panel asks before it replaces the bar. While the bar's popup is open the bar stays, for the
    // popup is its own: TRUE, and the bar asks the panel for its rebuild once the popup has closed
    // and its choice has run.
    bool RebuildAfterPopup();

    // The volume roots, parallel to the buttons.
    QStringList m_Roots;
    QString m_strRightClickDrive;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_bPopupOpen = false;
    bool m_bRebuildWanted = false;
};
