// The colours of the tree and the list: the settings' colours, and the frame drawn around the
// selected and drop-target items.
#pragma once

#include "core/settings.h"

#include <QColor>

inline QColor ColorFromRef(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline QColor PanelBackColor() { return ColorFromRef(g_SettingsBackColor); }
inline QColor PanelForeColor() { return ColorFromRef(g_SettingsForeColor); }
inline QColor PanelFrameColor() { return QColor(0, 0, 255); }
