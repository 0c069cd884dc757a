// The colours of the tree and the list: the settings' colours, and the frame drawn around the
// selected and drop-target items; the colours of the path bar's texts with the face they need; and
// the text colour that reads on a face the desktop gives.
#pragma once

#include "core/settings.h"

#include <QColor>

#include <cmath>

inline QColor ColorFromRef(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline QColor PanelBackColor() { return ColorFromRef(g_SettingsBackColor); }
inline QColor PanelForeColor() { return ColorFromRef(g_SettingsForeColor); }
inline QColor PanelFrameColor() { return QColor(0, 0, 255); }

// The path bar's texts: blue, and red under the mouse, whatever the desktop's colours.
inline QColor PathTextColor() { return QColor(0, 0, 255); }
inline QColor PathHoverTextColor() { return QColor(255, 0, 0); }
// The light button face those colours were chosen for.
inline QColor LightFaceColor() { return QColor(0xF0, 0xF0, 0xF0); }

// The contrast of two colours as the accessibility guidelines reckon it: 1 for none, 21 for black
// on white.
inline double ContrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of a text the panel paints on a face the desktop gives it: the desktop's own text
// colour for that face where it reads there (4.5 to 1), else black or white, whichever stands out
// more. Some desktops pair a light highlight with white text.
inline QColor ReadableTextColor(const QColor &face, const QColor &desktopText)
{
    if (ContrastRatio(face, desktopText) >= 4.5)
        return desktopText;
    const QColor black(0, 0, 0), white(255, 255, 255);
    return ContrastRatio(face, black) >= ContrastRatio(face, white) ? black : white;
}
