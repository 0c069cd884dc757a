/*
 * Reports a failed step of the engine and lets the user choose how to go on. The engine records
 * the error and both paths before it asks; OnInitDialog reads them back through m_pOwner and
 * builds the message from them.
 */
#include "fileops/cfileerror.h"

#include "core/texthelpers.h"
#include "fileops/cfileopengine.h"
#include "fileops/fileoptypes.h"
#include "platform/fileio.h"
#include "platform/lockholders.h"

#include <QPushButton>

CFileError::CFileError(QWidget *parent)
    : CConflictDlg(parent, QStringLiteral("Error with file..."), 320, 75)
{
    AddButton(ID_ERROR_RETRY, QStringLiteral("Retry"), 8, 54, ANSWER_RETRY, true);
    AddButton(ID_ERROR_IGNORE, QStringLiteral("Ignore"), 92, 54, ANSWER_IGNORE);
    AddButton(ID_ERROR_IGNORE_ALL, QStringLiteral("Ignore All"), 177, 54, ANSWER_IGNORE_ALL);
    AddButton(ID_ERROR_ABORT, QStringLiteral("Abort"), 262, 55, ANSWER_ABORT);
    AddText(ID_ERROR_TEXT, QStringLiteral("Static"), 8, 8, 304);
    AddText(ID_ERROR_SOURCE, QStringLiteral("Static"), 8, 24, 304);
    AddText(ID_ERROR_DEST, QStringLiteral("Static"), 8, 40, 304);
}

// Closing the box skips nothing: the engine tries the step again, and asks again if it still
// fails.
void CFileError::reject()
{
    // The cancel code of a dialog is the value of Retry.
    done(ANSWER_RETRY);
}

// With holders cp and vim the text becomes "Error: File in use by cp vim "; with none it is
// unchanged.
void CFileError::AppendLockingApps(const QString &path)
{
    for (const QString &name : platform::lockHolders(path))
        m_strText += name + QLatin1Char(' ');
}

void CFileError::OnInitDialog()
{
    const int error = m_pOwner ? m_pOwner->m_dwLastError.load() : 0;
    // The holder lookup takes the full paths; only the display is cut.
    const QString source = m_pOwner ? m_pOwner->CurrentSource() : QString();
    // Empty for a delete, which has no target.
    const QString dest = m_pOwner ? m_pOwner->CurrentDest() : QString();
    // Replaces whatever m_strText held, so a text set earlier by the caller is not shown.
    m_strText = QStringLiteral("Error: ") + ErrorText(error);
    if (error == platform::kErrorInUse) {
        m_strText = QStringLiteral("Error: File in use by ");
        AppendLockingApps(source);
        AppendLockingApps(dest);
    }
    SetText(ID_ERROR_TEXT, m_strText);
    SetPathText(ID_ERROR_SOURCE, source);
    SetPathText(ID_ERROR_DEST, dest);
    if (QWidget *retry = platform::findControl(this, ID_ERROR_RETRY))
        retry->setFocus();
}
