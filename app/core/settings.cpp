/*
 * Holds the program's settings as plain globals, which start at their defaults before main runs
 * and which ResetSettings puts back to the same values. Each default is therefore written twice,
 * at the definition and in the reset, and the two must change together.
 */
#include "app/core/settings.h"

#include <QDir>

namespace {

QString homeRoot()
{
    QString home = QDir::homePath();
    // Ends the path in exactly one slash: "/home/ann" becomes "/home/ann/", while a home of "/"
    // stays as it is.
    return home.endsWith(u'/') ? home : home + u'/';
}

} // namespace

QString g_SettingsFontFace;
int g_SettingsFontWeight = 400;
int g_SettingsDriveBarFont = 80;
int g_SettingsNavBarFont = 90;
int g_SettingsTreeListFont = 90;
int g_SettingsStatusBarFont = 90;
int g_SettingsDialogsFont = 100;
int g_SettingsCustomContextMenu = 0;
QString g_SettingsLeftPanel = QStringLiteral("/");
QString g_SettingsRightPanel = homeRoot();
COLORREF g_SettingsBackColor = 0xFFFFFF;
COLORREF g_SettingsForeColor = 0;
QString g_SettingsRawFiles;
int g_SettingsImageSize = 500;

QList<tagLSMENUITEM> g_MenuItems;
// All twenty entries are spelled out because a shorter list would set the rest to 0, not to
// FKEY_UNBOUND.
int g_SettingsFKeyItems[20] = {FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND,
                               FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND,
                               FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND,
                               FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND, FKEY_UNBOUND};

// Changes only the variables: fonts the main window has already made from the sizes stay as they
// are.
void ResetSettings()
{
    g_SettingsFontFace.clear();
    g_SettingsFontWeight = 400;
    g_SettingsDriveBarFont = 80;
    g_SettingsNavBarFont = 90;
    g_SettingsTreeListFont = 90;
    g_SettingsStatusBarFont = 90;
    g_SettingsDialogsFont = 100;
    g_SettingsCustomContextMenu = 0;
    g_SettingsLeftPanel = QStringLiteral("/");
    g_SettingsRightPanel = homeRoot();
    g_SettingsBackColor = 0xFFFFFF;
    g_SettingsForeColor = 0;
    g_SettingsRawFiles.clear();
    g_SettingsImageSize = 500;
    g_MenuItems.clear();
    for (int &k : g_SettingsFKeyItems)
        k = FKEY_UNBOUND;
}
