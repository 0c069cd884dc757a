// CPromptDest: asks for the destination folder of a copy or move.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

constexpr int ID_DEST_EDIT = 1056;
constexpr int ID_DEST_BROWSE = 1057;

class CPromptDest : public QDialog
{
    Q_OBJECT
public:
    // Owned by the main window, as every tool dialog of a panel command.
    CPromptDest();
    ~CPromptDest() override;

    // IDOK or IDCANCEL (Esc and the close box cancel).
    int DoModal();

    QString m_strSuffix; // "Copy" or "Move", appended to the caption
    QString m_strResult; // the destination as typed or chosen

    void OnBrowse();
    void OnOkButton();
    void OnCancelButton();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();

    QLineEdit *m_pEdit = nullptr;
    bool m_bInitDone = false;
};
