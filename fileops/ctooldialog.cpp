/*
 * Turns the result of exec into IDOK or IDCANCEL and has the first show event fill the controls
 * before they appear.
 */
#include "fileops/ctooldialog.h"

#include "core/framefonts.h"
#include "platform/messagebox.h"

CToolDialog::CToolDialog()
    : QDialog(FrameWindow())
{
}

int CToolDialog::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CToolDialog::showEvent(QShowEvent *event)
{
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}
