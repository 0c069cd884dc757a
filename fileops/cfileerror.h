// CFileError: "Error with file...", a failed step with the system's error text and, for a file in
// use, the programs that hold it. Answers Retry (also Esc and the close box), Ignore, Ignore All or
// Abort.
#pragma once

#include "fileops/cconflictdlg.h"

enum : int {
    ID_ERROR_RETRY = 1037,
    ID_ERROR_IGNORE = 1038,
    ID_ERROR_IGNORE_ALL = 1039,
    ID_ERROR_ABORT = 1040,
    ID_ERROR_TEXT = 1041,
    ID_ERROR_SOURCE = 1042,
    ID_ERROR_DEST = 1043,
};

class CFileError : public CConflictDlg
{
    Q_OBJECT
public:
    explicit CFileError(QWidget *parent = nullptr);

    void reject() override; // Esc and the close box: Retry

protected:
    void OnInitDialog() override;
    // Appends the command name and a blank of each process that holds the file.
    void AppendLockingApps(const QString &path);
};
