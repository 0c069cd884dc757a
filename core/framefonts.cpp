#include "core/framefonts.h"

#include "core/settings.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <climits>
#include <cstdint>
#include <mutex>

namespace {

QFont g_Fonts[5];
bool g_FontsSet = false;
QPointer<QWidget> g_Frame;

int logicalDpiY()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 96;
}

int settingFor(int index)
{
    switch (index) {
    case FONT_DRIVEBAR: return g_SettingsDriveBarFont;
    case FONT_NAVBAR: return g_SettingsNavBarFont;
    case FONT_TREELIST: return g_SettingsTreeListFont;
    case FONT_STATUSBAR: return g_SettingsStatusBarFont;
    default: return g_SettingsDialogsFont;
    }
}

} // namespace

void UseFaceSubstitutes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The Windows faces that the templates and the settings name are not on a Debian desktop, and
        // fontconfig's own pick for an unknown name is a much wider face. These packaged faces come
        // closest in width: Open Sans is the humanist face that the open Segoe UI clone was drawn from,
        // with the same dialog base width at 9 point; Liberation Mono has Lucida Console's advance of
        // 1229/2048 em for every character.
        QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Open Sans"));
        QFont::insertSubstitution(QStringLiteral("Lucida Console"), QStringLiteral("Liberation Mono"));
    });
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t product = int64_t(a) * int64_t(b);
    // Round half away from zero, as Windows does.
    const bool negative = (product < 0) != (c < 0);
    const int64_t absProduct = product < 0 ? -product : product;
    const int64_t absC = c < 0 ? -int64_t(c) : int64_t(c);
    int64_t q = (absProduct + absC / 2) / absC;
    if (negative)
        q = -q;
    if (q > INT_MAX)
        return INT_MAX;
    if (q < INT_MIN)
        return INT_MIN;
    return int(q);
}

QFont MakePointFont(int tenthsOfPoint)
{
    UseFaceSubstitutes();
    QFont font(g_SettingsFontFace.left(31));
    // A height of 0 asks for the default size (the desktop's) and a weight of 0 for the normal
    // weight, as the fonts of the program's first system make them; a size too small to show rounds
    // to 0 too.
    const int h = MulDiv(logicalDpiY(), tenthsOfPoint, 720);
    if (h != 0) {
        font.setPixelSize(std::abs(h));
    } else {
        const QFont desktop = QGuiApplication::font();
        if (desktop.pixelSize() > 0)
            font.setPixelSize(desktop.pixelSize());
        else
            font.setPointSizeF(desktop.pointSizeF());
    }
    font.setWeight(g_SettingsFontWeight == 0 ? QFont::Normal : QFont::Weight(std::clamp(g_SettingsFontWeight, 1, 1000)));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont TemplateFont()
{
    UseFaceSubstitutes();
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(std::max(1, MulDiv(logicalDpiY(), 90, 720)));
    return font;
}

void SetFrameFonts(const QFont fonts[5])
{
    for (int i = 0; i < 5; ++i)
        g_Fonts[i] = fonts[i];
    g_FontsSet = true;
}

QFont FrameFont(int index)
{
    index = std::clamp(index, 0, 4);
    if (g_FontsSet)
        return g_Fonts[index];
    return MakePointFont(settingFor(index));
}

void SetFrameWindow(QWidget *frame)
{
    g_Frame = frame;
}

QWidget *FrameWindow()
{
    return g_Frame.data();
}
