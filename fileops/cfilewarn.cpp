/*
 * Lays out the labels of the replace question in the constructor and fills them from the engine in
 * OnInitDialog: the target's path and facts on top, those of the source that would replace it
 * below.
 */
#include "fileops/cfilewarn.h"

#include "core/texthelpers.h"
#include "fileops/cfileopengine.h"

CFileWarn::CFileWarn(QWidget *parent)
    : CFileDelete(parent, QStringLiteral("Confirm Replace File?"), 86, 65, 92, 177)
{
    AddText(ID_CONFIRM_QUESTION, QStringLiteral("1"), 10, 8, 83);
    AddText(ID_CONFIRM_PATH, QStringLiteral("2"), 91, 8, 218);
    AddText(ID_CONFIRM_PATH_FACTS, QStringLiteral("3"), 91, 22, 218);
    AddText(ID_CONFIRM_WITH_FILE, QStringLiteral("With File:"), 9, 38, 72);
    AddText(ID_CONFIRM_SOURCE, QStringLiteral("5"), 91, 38, 218);
    AddText(ID_CONFIRM_SOURCE_FACTS, QStringLiteral("6"), 91, 50, 218);
}

QString CFileWarn::Facts(const platform::FileInfo &info)
{
    return FormatInt64(info.size) + QStringLiteral(" bytes, ") + FormatFileTime(info.lastWrite);
}

void CFileWarn::OnInitDialog()
{
    SetText(ID_CONFIRM_QUESTION, m_strText);
    // Without an engine there are no paths or facts to fetch, so only the question is set.
    if (!m_pOwner)
        return;
    SetPathText(ID_CONFIRM_PATH, m_pOwner->CurrentDest());
    SetText(ID_CONFIRM_PATH_FACTS, Facts(m_pOwner->TargetFind()));
    SetPathText(ID_CONFIRM_SOURCE, m_pOwner->CurrentSource());
    SetText(ID_CONFIRM_SOURCE_FACTS, Facts(m_pOwner->SourceFind()));
}
