// The five frame fonts that every window of the program uses, and the main window as the owner and
// the rectangle of the program's dialogs.
#pragma once

#include <QFont>

class QWidget;

enum FrameFontIndex : int {
    FONT_DRIVEBAR = 0,  // drive bar
    FONT_NAVBAR = 1,    // path bar
    FONT_TREELIST = 2,  // folder tree and file list
    FONT_STATUSBAR = 3, // panel status bars
    FONT_DIALOGS = 4,   // About box, tool dialogs, viewer texts
};

// Windows' MulDiv: a * b / c rounded to the nearest integer (halves away from zero), computed with a
// 64-bit intermediate; -1 when c is 0; saturates at the 32-bit limits.
int MulDiv(int a, int b, int c);

// Makes Qt ask fontconfig for the packaged faces chosen in place of "Segoe UI" and "Lucida Console".
// Runs once; the font makers below call it, so every font of the program gets it.
void UseFaceSubstitutes();

// A font of the settings' face (its first 31 characters) and weight, with the pixel height
// MulDiv(logical DPI, tenths, 720).
QFont MakePointFont(int tenthsOfPoint);
// The template font of the program's dialogs: "Segoe UI" 9 point.
QFont TemplateFont();

// The frame fonts, made once by the main window when it is created.
void SetFrameFonts(const QFont fonts[5]);
QFont FrameFont(int index);

// The main window: owner of every tool dialog and the rectangle the viewer covers. Null before the
// main window exists and after it is gone.
void SetFrameWindow(QWidget *frame);
QWidget *FrameWindow();
