// CCreateFolder: asks for the name of a new subfolder of the current folder.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class CCreateFolder : public QDialog
{
    Q_OBJECT
public:
    CCreateFolder();
    ~CCreateFolder() override;

    // IDOK (the new name has been read from the edit) or IDCANCEL.
    int DoModal();

    QString m_strFolder;  // shown
    QString m_strNewName; // edited; starts empty

protected:
    void showEvent(QShowEvent *event) override;
    void accept() override;

private:
    void OnInitDialog();

    QLabel *m_pFolder = nullptr;
    QLineEdit *m_pNewName = nullptr;
    bool m_bInitDone = false;
};
