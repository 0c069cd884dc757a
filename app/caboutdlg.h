// CAboutDlg: the About box of Help > About Dovrane..., built from dialog template 100: the program's
// icon, its product line, its version line and a copyright line, all in the frame's dialogs font.
#pragma once

#include <QDialog>
#include <QString>

extern const QString g_ProductText;
extern const QString g_VersionText;
extern const QString g_CopyrightText;

// Control ids of template 100.
enum AboutControlId : int {
    IDC_ABOUT_ICON = -1,
    IDC_ABOUT_PRODUCT = 1053,
    IDC_ABOUT_VERSION = 1054,
    IDC_ABOUT_COPYRIGHT = 1055,
    IDC_ABOUT_OK = 1, // IDOK
};

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    // The parent is the main window, which owns every dialog of the program.
    explicit CAboutDlg(QWidget *parent);

    bool OnInitDialog();
};
