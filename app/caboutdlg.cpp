#include "app/caboutdlg.h"

#include "core/framefonts.h"
#include "platform/dialogtemplate.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

const QString g_ProductText = QStringLiteral("Dovrane64");
// The one version of the program: the build's project version.
const QString g_VersionText = QStringLiteral("Version " DOVRANE_VERSION);
const QString g_CopyrightText = QStringLiteral("Copyright (C) 2026 Brenwick");

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Dovrane"));
    // A caption and a close box; no help or resize.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    platform::DialogTemplate tpl(this, TemplateFont());
    tpl.setClientSize(246, 76);

    // Controls in template (tab) order.
    auto *icon = tpl.place(new QLabel(this), IDC_ABOUT_ICON, 9, 19, 18, 17);
    // An icon static takes the size of its icon, whatever the template says.
    icon->setPixmap(QIcon(QStringLiteral(":/dovrane.svg")).pixmap(32, 32));
    icon->resize(32, 32);
    auto *product = tpl.place(new QLabel(this), IDC_ABOUT_PRODUCT, 42, 7, 198, 15);
    product->setTextFormat(Qt::PlainText); // no prefix (&) processing, no markup
    tpl.place(new QLabel(this), IDC_ABOUT_COPYRIGHT, 42, 39, 198, 15)->setTextFormat(Qt::PlainText);
    tpl.place(new QLabel(this), IDC_ABOUT_VERSION, 42, 23, 198, 15)->setTextFormat(Qt::PlainText);
    auto *ok = tpl.place(new QPushButton(QStringLiteral("OK"), this), IDC_ABOUT_OK, 190, 55, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    OnInitDialog();
}

bool CAboutDlg::OnInitDialog()
{
    // Every control, the OK button included, uses the dialogs font instead of the template's.
    const QFont font = FrameFont(FONT_DIALOGS);
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        platform::setControlFont(child, font);
    platform::findControlAs<QLabel>(this, IDC_ABOUT_PRODUCT)->setText(g_ProductText);
    platform::findControlAs<QLabel>(this, IDC_ABOUT_VERSION)->setText(g_VersionText);
    platform::findControlAs<QLabel>(this, IDC_ABOUT_COPYRIGHT)->setText(g_CopyrightText);
    // No focus set here: the default button takes it.
    return false;
}
