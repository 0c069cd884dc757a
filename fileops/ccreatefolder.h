// CCreateFolder: asks for the name of a new subfolder of the current folder.
#pragma once

#include "fileops/ctooldialog.h"

#include <QString>

class QLabel;
class QLineEdit;

class CCreateFolder : public CToolDialog
{
    Q_OBJECT
public:
    CCreateFolder();
    ~CCreateFolder() override;


    QString m_strFolder;  // shown
    QString m_strNewName; // edited; starts empty

protected:
    void accept() override;
    void OnInitDialog() override;

private:
    QLabel *m_pFolder = nullptr;
    QLineEdit *m_pNewName = nullptr;
};
