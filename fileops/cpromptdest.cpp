#include "fileops/cpromptdest.h"

#include "core/framefonts.h"
#include "core/texthelpers.h"
#include "platform/dialogtemplate.h"
#include "platform/messagebox.h"
#include "platform/names.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CPromptDest::CPromptDest()
{
    setWindowTitle(QStringLiteral("Set Destination for "));
    platform::DialogTemplate t(this, TemplateFont());
    t.setClientSize(320, 73);
    // Template order is the tab order.
    m_pEdit = t.place(new QLineEdit(this), ID_DEST_EDIT, 8, 24, 243, 14);
    auto *browse = t.place(new QPushButton(QStringLiteral("Browse"), this), ID_DEST_BROWSE, 262, 25, 50, 14);
    auto *ok = t.place(new QPushButton(QStringLiteral("OK"), this), platform::IDOK, 202, 51, 50, 14);
    auto *cancel = t.place(new QPushButton(QStringLiteral("Cancel"), this), platform::IDCANCEL, 262, 51, 50, 14);
    auto *label = t.place(new QLabel(QStringLiteral("Enter Destinaton:"), this), -1, 8, 8, 304, 14);
    label->setObjectName(QString());
    // All three are auto-default, as every push button of a dialog is: Enter presses the focused
    // button, and OK while the focus is in the edit.
    ok->setDefault(true);
    connect(browse, &QPushButton::clicked, this, &CPromptDest::OnBrowse);
    connect(ok, &QPushButton::clicked, this, &CPromptDest::OnOkButton);
    connect(cancel, &QPushButton::clicked, this, &CPromptDest::OnCancelButton);
}

CPromptDest::~CPromptDest() = default;

void CPromptDest::OnInitDialog()
{
    setWindowTitle(windowTitle() + m_strSuffix);
    platform::setControlFont(m_pEdit, FrameFont(FONT_DIALOGS));
    m_pEdit->setFocus();
}

void CPromptDest::OnBrowse()
{
    const QString chosen = BrowseForFolder(this, QStringLiteral("Browse for Folder:"), QStringLiteral("/"));
    // A cancelled picker leaves what was typed: a lone separator in its place would be the root
    // folder, and OK would then copy or move into it.
    if (chosen.isEmpty())
        return;
    // This stays set even if the dialog is then cancelled, so the answer of DoModal decides
    // whether the result counts.
    m_strResult = chosen;
    m_pEdit->setText(platform::withTrailingSlash(chosen));
}

void CPromptDest::OnOkButton()
{
    // Replaces what Browse stored, so the result carries the trailing slash shown in the field and
    // any edits made after picking.
    m_strResult = m_pEdit->text();
    accept();
}

void CPromptDest::OnCancelButton()
{
    reject();
}
