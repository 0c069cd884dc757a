// The checksum dialog: MD5 and SHA-1 of one file, computed by a worker thread while a 50 ms timer
// shows speed and progress; afterwards the digests can be copied to the clipboard as a report.
#pragma once

#include "platform/digest.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMutex>
#include <QString>

#include <atomic>
#include <thread>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// Control ids of the dialog's template.
enum ChecksumControlId : int {
    ID_CHECKSUM_OK = 1,
    ID_CHECKSUM_FILENAME = 1058,
    ID_CHECKSUM_MD5 = 1059,
    ID_CHECKSUM_SHA1 = 1060,
    ID_CHECKSUM_STATUS = 1061,
    ID_CHECKSUM_SPEED = 1062,
    ID_CHECKSUM_PROGRESS = 1063,
    ID_CHECKSUM_COPY_CLIP = 1064,
};

// Run it modally for one path: `CChecksum dlg; dlg.Run(path);`. The dialog cannot end while its
// worker runs (the button cancels it instead), so the worker never outlives the object.
// @see platform::digestFile
class CChecksum : public QDialog
{
    Q_OBJECT
public:
    // No parent: the main window is the owner.
    explicit CChecksum(QWidget *parent = nullptr);
    ~CChecksum() override;

    // Sets the path, clears the counters, and runs the dialog; returns IDOK or IDCANCEL (Esc).
    int Run(QString path);

    // The speed line for bytes hashed in elapsed milliseconds; empty at 1 MiB/s or less.
    static QString SpeedText(int64_t bytes, uint64_t elapsedMs);

    // Tests read through a failing or slow reader instead of read(2).
    void SetReadFunction(platform::DigestReadFunction read) { m_Read = std::move(read); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void OnInitDialog();
    void OnStartWork();
    void OnTimer();
    void OnWorkerDone();
    void OnOkButton();
    void OnCopyClip();
    void ComputeChecksums();
    static void WorkerThread(CChecksum *dialog);

    // User-interface thread only.
    bool m_bStarted = false;
    bool m_bRangeSet = false;
    bool m_bDone = false;
    QElapsedTimer m_StartTick;
    QTimer *m_pTimer = nullptr;
    std::thread m_Worker;
    QPushButton *m_pOk = nullptr;
    QLineEdit *m_pFilename = nullptr;
    QLineEdit *m_pMD5 = nullptr;
    QLineEdit *m_pSHA1 = nullptr;
    QLabel *m_pStatus = nullptr;
    QLabel *m_pSpeed = nullptr;
    QProgressBar *m_pProgress = nullptr;

    // Written before the worker starts, then only read by it.
    QString m_strPath;
    platform::DigestReadFunction m_Read;

    // Shared with the worker: counters written by the worker and sampled by the timer; cancel set by
    // the button and polled by the worker after each block.
    std::atomic<int64_t> m_nFileSize{0};
    std::atomic<int64_t> m_nBytesDone{0};
    std::atomic<bool> m_bCancel{false};

    // Results: empty until the worker has finished, then whole. Written once by the worker, read by
    // the done handler and CopyClip (which may run at any time).
    mutable QMutex m_ResultLock;
    QString m_strStatus;
    QString m_strMD5;
    QString m_strSHA1;
};
