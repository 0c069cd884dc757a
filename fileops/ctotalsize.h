// The total-size dialog: counts the folders, files and bytes of a panel's selection, or of its folder
// when nothing is selected, on the user-interface thread, letting pending events run every 250 files.
#pragma once

#include "core/filerecords.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;

// Control ids of the dialog's template.
enum TotalSizeControlId : int {
    ID_TOTALSIZE_CANCEL = 2,
    ID_TOTALSIZE_HEADING = 1010,
    ID_TOTALSIZE_FOLDER = 1012,
    ID_TOTALSIZE_FOLDERS_LABEL = 1015,
    ID_TOTALSIZE_FOLDERS = 1016,
    ID_TOTALSIZE_FILES_LABEL = 1017,
    ID_TOTALSIZE_FILES = 1018,
    ID_TOTALSIZE_BYTES_LABEL = 1019,
    ID_TOTALSIZE_BYTES = 1020,
};

// Run it modally: `CTotalSize dlg; dlg.Run(currentFolder, &selection);` with the folder ending in '/'.
// Links are counted as the entries they are and never followed, so a link cycle cannot loop.
// @see platform::DirWalk
class CTotalSize : public QDialog
{
    Q_OBJECT
public:
    enum State { STATE_NOT_STARTED = 0, STATE_SCANNING = 1, STATE_ABORTED = 2, STATE_FINISHED = 3 };

    // No parent: the main window is the owner.
    explicit CTotalSize(QWidget *parent = nullptr);

    // Counts the items (not owned; an empty array means the folder itself) below folder and runs the
    // dialog; returns IDCANCEL, the only way it ends.
    virtual int Run(QString folder, const FileRecordArray *items);

    // Counts everything below one folder (path ending with '/'); false when it cannot be listed.
    bool ScanFolder(const QString &path);

    int CurrentState() const { return m_nState; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void OnInitDialog();
    void OnStartWork();
    void OnCancelButton();
    void SetState(int state);
    void ShowCounts();
    bool ScanFolder(const QString &path, bool followLink);

    bool m_bStarted = false;
    int m_nState = STATE_NOT_STARTED;
    int m_nFolders = 0;
    int m_nFiles = 0;
    uint64_t m_nBytes = 0;
    QString m_strFolder;
    const FileRecordArray *m_pItems = nullptr;

    QPushButton *m_pButton = nullptr;
    QGroupBox *m_pHeading = nullptr;
    QLabel *m_pScanPath = nullptr;
    QLabel *m_pFolders = nullptr;
    QLabel *m_pFiles = nullptr;
    QLabel *m_pBytes = nullptr;
};
