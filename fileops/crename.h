// CRename: asks for the new name of a file or folder.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class CRename : public QDialog
{
    Q_OBJECT
public:
    CRename();
    ~CRename() override;

    // IDOK (the new name has been read from the edit) or IDCANCEL.
    int DoModal();

    QString m_strFolder;  // shown
    QString m_strOldName; // shown, read-only
    QString m_strNewName; // edited; starts as the old name

protected:
    void showEvent(QShowEvent *event) override;
    void accept() override;

private:
    void OnInitDialog();

    QLabel *m_pFolder = nullptr;
    QLineEdit *m_pOldName = nullptr;
    QLineEdit *m_pNewName = nullptr;
    bool m_bInitDone = false;
};
