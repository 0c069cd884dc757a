// CRename: asks for the new name of a file or folder.
#pragma once

#include "fileops/ctooldialog.h"

#include <QString>

class QLabel;
class QLineEdit;

class CRename : public CToolDialog
{
    Q_OBJECT
public:
    CRename();
    ~CRename() override;


    QString m_strFolder;  // shown
    QString m_strOldName; // shown, read-only
    QString m_strNewName; // edited; starts as the old name

protected:
    void accept() override;
    void OnInitDialog() override;

private:
    QLabel *m_pFolder = nullptr;
    QLineEdit *m_pOldName = nullptr;
    QLineEdit *m_pNewName = nullptr;
};
