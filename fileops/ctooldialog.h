// CToolDialog: the frame of the small modal dialogs a panel command runs: owned by the main window,
// initialised once when first shown, run with DoModal.
#pragma once

#include <QDialog>

class CToolDialog : public QDialog
{
    Q_OBJECT
public:
    CToolDialog();

    // IDOK or IDCANCEL (Esc and the close box cancel).
    int DoModal();

protected:
    // Runs once, before the dialog first shows: the caller has set its input fields by then.
    virtual void OnInitDialog() = 0;
    void showEvent(QShowEvent *event) override;

private:
    bool m_bInitDone = false;
};
