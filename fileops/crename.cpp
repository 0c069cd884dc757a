/*
 * Builds the rename dialog, fills it from the caller's folder and old name when first shown, and
 * hands the edited text back in m_strNewName. The caller sets the two input fields before DoModal
 * and reads m_strNewName after IDOK. The text comes back exactly as typed, so checking it is left
 * to the caller.
 */
#include "fileops/crename.h"

#include "core/framefonts.h"
#include "platform/dialogtemplate.h"
#include "platform/messagebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CRename::CRename()
{
    setWindowTitle(QStringLiteral("Rename"));
    platform::DialogTemplate t(this, TemplateFont());
    t.setClientSize(320, 114);
    auto unnamed = [](QWidget *w) { w->setObjectName(QString()); return w; };
    unnamed(t.place(new QLabel(QStringLiteral("Current Folder:"), this), -1, 8, 3, 63, 14));
    m_pFolder = t.place(new QLabel(QStringLiteral("."), this), 1024, 8, 14, 302, 14);
    unnamed(t.place(new QLabel(QStringLiteral("Rename:"), this), -1, 7, 30, 177, 14));
    m_pOldName = t.place(new QLineEdit(this), 1025, 7, 40, 306, 14);
    m_pOldName->setReadOnly(true);
    // Tab skips the read-only old name, while a click can still focus it to select and copy the
    // text.
    m_pOldName->setFocusPolicy(Qt::ClickFocus);
    unnamed(t.place(new QLabel(QStringLiteral("To:"), this), -1, 7, 59, 140, 14));
    m_pNewName = t.place(new QLineEdit(this), 1026, 7, 69, 306, 14);
    auto *ok = t.place(new QPushButton(QStringLiteral("OK"), this), platform::IDOK, 209, 91, 50, 14);
    auto *cancel = t.place(new QPushButton(QStringLiteral("Cancel"), this), platform::IDCANCEL, 263, 91, 50, 14);
    // Both are auto-default, as every push button of a dialog is: Enter presses the focused button,
    // and OK while the focus is elsewhere.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CRename::accept);
    connect(cancel, &QPushButton::clicked, this, &CRename::reject);
}

CRename::~CRename() = default;

void CRename::OnInitDialog()
{
    const QFont font = FrameFont(FONT_DIALOGS);
    platform::setControlFont(m_pOldName, font);
    platform::setControlFont(m_pNewName, font);
    platform::setControlFont(m_pFolder, font);
    m_pFolder->setText(m_strFolder);
    m_pOldName->setText(m_strOldName);
    // A new name set by the caller beforehand is overwritten here, and after Cancel the field
    // still holds the old name.
    m_strNewName = m_strOldName;
    m_pNewName->setText(m_strNewName);
    m_pNewName->setFocus();
}

void CRename::accept()
{
    m_strNewName = m_pNewName->text();
    QDialog::accept();
}
