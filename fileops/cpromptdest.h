// CPromptDest: asks for the destination folder of a copy or move.
#pragma once

#include "fileops/ctooldialog.h"

#include <QString>

class QLineEdit;

constexpr int ID_DEST_EDIT = 1056;
constexpr int ID_DEST_BROWSE = 1057;

class CPromptDest : public CToolDialog
{
    Q_OBJECT
public:
    CPromptDest();
    ~CPromptDest() override;

    QString m_strSuffix; // "Copy" or "Move", appended to the caption
    QString m_strResult; // the destination as typed or chosen

    void OnBrowse();
    void OnOkButton();
    void OnCancelButton();

protected:
    void OnInitDialog() override;

private:
    QLineEdit *m_pEdit = nullptr;
};
