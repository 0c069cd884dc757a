// CFileDelete: "Confirm Delete File?", the question before a file is deleted (also for a read-only
// one). Answers Yes, Yes to All, No or Abort; Esc and the close box answer Abort.
#pragma once

#include "fileops/cconflictdlg.h"

enum : int {
    ID_CONFIRM_YES = 1027,
    ID_CONFIRM_YES_TO_ALL = 1028,
    ID_CONFIRM_NO = 1029,
    ID_CONFIRM_ABORT = 1030,
    ID_CONFIRM_QUESTION = 1031,
    ID_CONFIRM_PATH = 1032,
    ID_CONFIRM_PATH_FACTS = 1033,
    ID_CONFIRM_WITH_FILE = 1034,
    ID_CONFIRM_SOURCE = 1035,
    ID_CONFIRM_SOURCE_FACTS = 1036,
};

class CFileDelete : public CConflictDlg
{
    Q_OBJECT
public:
    explicit CFileDelete(QWidget *parent = nullptr);

    void reject() override; // Esc and the close box: Abort

protected:
    CFileDelete(QWidget *parent, const QString &caption, int cy, int buttonY, int yesToAllX, int noX);
    void OnInitDialog() override;
};
