// CProgressDlg: the modal dialog behind which a delete, copy or move runs. Once shown it starts the
// engine on a worker thread, shows the paths, counts, speed and percentage every 50 ms, puts the
// engine's questions to the user in the conflict dialogs, and ends itself when the worker is done.
// The close box, Esc and Enter do nothing; Abort asks the worker to stop.
// @see CFileOpEngine, CFileDelete, CFileWarn, CFileError
#pragma once

#include "core/filerecords.h"
#include "fileops/cfileopasker.h"
#include "fileops/cfileopengine.h"

#include <QDialog>
#include <QMutex>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

enum : int {
    ID_PROGRESS_LABEL1 = 1045,
    ID_PROGRESS_SOURCE = 1046,
    ID_PROGRESS_LABEL2 = 1047,
    ID_PROGRESS_DEST = 1048,
    ID_PROGRESS_STATUS = 1049,
    ID_PROGRESS_BAR = 1051,
    ID_PROGRESS_ABORT = 1052,
};

class CProgressDlg : public QDialog, public CFileOpAsker
{
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget *parent = nullptr);
    ~CProgressDlg() override;

    // Runs the operation modally and returns 0 once the worker has finished: the kind (FileOpKind),
    // the folder holding the items (ending with '/'), the selected records (empty: the folder itself;
    // read, never changed, until this returns) and, for copy and move, the destination.
    virtual int Run(int kind, const QString &sourceFolder, const FileRecordArray *items, const QString &destination);

    // Before Run: one panel to tell about the folders created and the items removed on its volume
    // (the path starts with driveRoot(), exactly). The handlers run on the user-interface thread;
    // panels are told in the order they were added, the notices in the order the engine gave them.
    // A round trip to the user-interface thread for each of thousands of files would take longer than
    // the files themselves, so the notices are gathered and handed over by the 50 ms timer, before
    // every question and at the end; the worker waits for the panels when kNoticeBatch are waiting.
    using PathHandler = std::function<void(const QString &path)>;
    static constexpr size_t kNoticeBatch = 8192;
    void AddPanel(QObject *panel, std::function<QString()> driveRoot, PathHandler onItemRemoved,
                  PathHandler onFolderCreated);

    CFileOpEngine &Engine() { return m_Engine; }

    // Worker thread: asks on the user-interface thread and waits for the answer.
    int AskUser(int askKind) override;

    // The display refresh of the 50 ms timer.
    void OnTimer();

    void accept() override {}
    void reject() override {}

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    void OnInitDialog();
    void OnStartWork();
    void OnWorkerDone();
    void OnAbort();
    // User-interface thread: shows the question for the kind and returns the answer.
    virtual int OnAskUser(int askKind);
    // Starts the worker thread; false when it cannot be started.
    virtual bool StartWorker();
    // Milliseconds of a steady clock.
    virtual int64_t TickCount() const;

    CFileOpEngine m_Engine;

private:
    struct Panel
    {
        QPointer<QObject> object;
        std::function<QString()> driveRoot;
        PathHandler onItemRemoved;
        PathHandler onFolderCreated;
    };
    struct Notice
    {
        int message; // PanelNotice
        QString path;
    };
    // Worker thread: gathers a notice of the engine; with a full batch, waits until the panels have it.
    void QueueNotice(int message, const QString &path);
    // User-interface thread: tells the panels every notice gathered so far.
    void DeliverNotices();

    std::vector<Panel> m_Panels; // set before Run, read by the user-interface thread
    QMutex m_NoticeLock;
    std::vector<Notice> m_Notices; // behind m_NoticeLock
    std::thread m_Worker;
    QTimer m_Timer;
    bool m_bStarted = false;
    bool m_bRangeSet = false;
    int64_t m_nStartTick = 0;
};
