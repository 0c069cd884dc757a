// The settings file Dovrane64.ini and the settings globals it fills, read once at start-up.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>

// Action codes shared by the settings file, the panel keys, the custom context menu and the dispatcher.
enum MenuAction : int {
    MENU_ACTION_SEPARATOR = 0,
    MENU_ACTION_OPEN = 1,
    MENU_ACTION_PROPERTIES = 2,
    MENU_ACTION_EXPLORER = 3,
    MENU_ACTION_CREATE_FOLDER = 4,
    MENU_ACTION_RENAME = 5,
    MENU_ACTION_COPY = 6,
    MENU_ACTION_MOVE = 7,
    MENU_ACTION_COPY_CLIP = 8,
    MENU_ACTION_DELETE = 9,
    MENU_ACTION_TOTAL_SIZE = 10,
    MENU_ACTION_OPEN_WITH = 11,
    MENU_ACTION_OPEN_DUAL_PANE = 12,
    MENU_ACTION_ADD_NETWORK = 13,
    MENU_ACTION_CONTROL_PANEL = 14,
    MENU_ACTION_REFRESH = 15,
    MENU_ACTION_CHECKSUM = 16,
    MENU_ACTION_VIEW = 17,
};

// One entry of the custom context menu; an empty text makes the entry a separator line.
struct tagLSMENUITEM
{
    QString strText;
    int nAction = MENU_ACTION_SEPARATOR;
    QString strProgram; // for MENU_ACTION_OPEN_WITH and MENU_ACTION_OPEN_DUAL_PANE
};

// A COLORREF: red | green << 8 | blue << 16.
using COLORREF = uint32_t;

extern QString g_SettingsFontFace;
extern int g_SettingsFontWeight;
extern int g_SettingsDriveBarFont;  // tenths of a point
extern int g_SettingsNavBarFont;
extern int g_SettingsTreeListFont;
extern int g_SettingsStatusBarFont;
extern int g_SettingsDialogsFont;
extern int g_SettingsCustomContextMenu;
extern QString g_SettingsLeftPanel;  // a volume root, ending with '/'
extern QString g_SettingsRightPanel;
extern COLORREF g_SettingsBackColor;
extern COLORREF g_SettingsForeColor;
extern QString g_SettingsRawFiles;   // ".cr2.nef.dng", whole entries (ExtensionInList)
extern int g_SettingsImageSize;

extern QList<tagLSMENUITEM> g_MenuItems;

// Function-key bindings: element n (1..19) holds the g_MenuItems index bound to Fn, or
// FKEY_UNBOUND when no settings line binds that key. Element 0 is never used.
constexpr int FKEY_UNBOUND = -1;
extern int g_SettingsFKeyItems[20];

// Sets the defaults, reads the settings file (the current folder, then
// $XDG_CONFIG_HOME/Dovrane/Dovrane64.ini) and fills the globals above. Shows
// "Failed to find/open Dovrane.ini" when neither can be opened.
void LoadSettings();

// The line reader and splitter of the settings format, on an open file or none (nullptr).
// Both return the end flag.
bool ReadSettingsLine(FILE *file, QString &line);
bool SplitSettingsLine(FILE *file, QString &keyword, QString &value1, QString &value2, QString &value3);

// Applies one already split line to the globals (what LoadSettings does for each line).
void ApplySettingsLine(const QString &keyword, const QString &value1, const QString &value2, const QString &value3);
// Splits and applies every line of an open settings file (or of none), as LoadSettings does once it
// has opened the file; the defaults are not set again.
void ApplySettingsFile(FILE *file);
// Resets every global to its value at program start (tests use it between cases).
void ResetSettings();
