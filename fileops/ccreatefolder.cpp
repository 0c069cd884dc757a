/*
 * Asks for the name of a new subfolder and keeps it for the caller; no folder is made here. The
 * caller sets m_strFolder before the dialog initialises, OnInitDialog shows it, and accept()
 * stores the typed text in m_strNewName.
 */
#include "fileops/ccreatefolder.h"

#include "core/framefonts.h"
#include "platform/dialogtemplate.h"
#include "platform/messagebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CCreateFolder::CCreateFolder()
{
    setWindowTitle(QStringLiteral("Create Folder"));
    platform::DialogTemplate t(this, TemplateFont());
    t.setClientSize(320, 102);
    m_pNewName = t.place(new QLineEdit(this), 1008, 8, 55, 303, 14);
    auto *ok = t.place(new QPushButton(QStringLiteral("OK"), this), platform::IDOK, 209, 80, 50, 14);
    auto *cancel = t.place(new QPushButton(QStringLiteral("Cancel"), this), platform::IDCANCEL, 262, 80, 50, 14);
    m_pFolder = t.place(new QLabel(QStringLiteral("."), this), 1006, 8, 20, 303, 14);
    t.place(new QLabel(QStringLiteral("New SubFolder:"), this), 1007, 8, 41, 303, 14);
    t.place(new QLabel(QStringLiteral("Current Folder:"), this), -1, 8, 8, 303, 14)->setObjectName(QString());
    // Both are auto-default, as every push button of a dialog is: Enter presses the focused button,
    // and OK while the focus is elsewhere.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CCreateFolder::accept);
    // Cancel does not pass through accept(), so m_strNewName keeps its earlier value.
    connect(cancel, &QPushButton::clicked, this, &CCreateFolder::reject);
}

CCreateFolder::~CCreateFolder() = default;

void CCreateFolder::OnInitDialog()
{
    platform::setControlFont(m_pNewName, FrameFont(FONT_DIALOGS));
    m_pFolder->setText(m_strFolder);
    m_pNewName->setFocus();
}

void CCreateFolder::accept()
{
    // Stored before the base class closes the dialog, so a handler of its finished signal can
    // already read it. The text is taken as typed, even when empty.
    m_strNewName = m_pNewName->text();
    QDialog::accept();
}
