/*
 * Shows which file is about to be deleted and offers four answers. The public constructor hands
 * its layout to the protected one, which makes the buttons; OnInitDialog later replaces the
 * placeholder texts.
 */
#include "fileops/cfiledelete.h"

#include "fileops/cfileopengine.h"
#include "fileops/fileoptypes.h"

CFileDelete::CFileDelete(QWidget *parent)
    : CFileDelete(parent, QStringLiteral("Confirm Delete File?"), 75, 53, 91, 176)
{
    AddText(ID_CONFIRM_QUESTION, QStringLiteral("1"), 8, 8, 119);
    AddText(ID_CONFIRM_PATH, QStringLiteral("2"), 8, 27, 304);
}

// The four answer buttons, shared with the replace question, whose buttons sit lower.
CFileDelete::CFileDelete(QWidget *parent, const QString &caption, int cy, int buttonY, int yesToAllX, int noX)
    : CConflictDlg(parent, caption, 320, cy)
{
    AddButton(ID_CONFIRM_YES, QStringLiteral("Yes"), 8, buttonY, ANSWER_YES, true);
    AddButton(ID_CONFIRM_YES_TO_ALL, QStringLiteral("Yes to All"), yesToAllX, buttonY, ANSWER_YES_TO_ALL);
    AddButton(ID_CONFIRM_NO, QStringLiteral("No"), noX, buttonY, ANSWER_NO);
    AddButton(ID_CONFIRM_ABORT, QStringLiteral("Abort"), 262, buttonY, ANSWER_ABORT);
}

void CFileDelete::reject()
{
    // Abort stops the engine's whole operation, where No would only skip this file.
    done(ANSWER_ABORT);
}

void CFileDelete::OnInitDialog()
{
    SetText(ID_CONFIRM_QUESTION, m_strText);
    // Without an owner the path is empty.
    SetPathText(ID_CONFIRM_PATH, m_pOwner ? m_pOwner->CurrentSource() : QString());
}
