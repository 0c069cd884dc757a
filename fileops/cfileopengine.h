// CFileOpEngine: the worker side of a delete, copy or move. It counts the selection, then deletes,
// copies or moves item by item, asks its CFileOpAsker whenever a file is to be deleted, a target
// exists, a file is read-only or a step fails, and reports each folder it creates and each item it
// removes through its signals. @see CProgressDlg, which runs it on a thread of its own.
#pragma once

#include "core/filerecords.h"
#include "platform/fileio.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

class CFileOpAsker;

class CFileOpEngine : public QObject
{
    Q_OBJECT
public:
    explicit CFileOpEngine(QObject *parent = nullptr);

    // The operation: kind (FileOpKind), the folder that holds the items (ending with '/'), the selected
    // items of that folder (empty: the folder itself; not owned, not changed) and, for copy and move,
    // the destination: a path starting with '/' is a prefix to which the names are appended, anything
    // else a name relative to the source folder.
    void Setup(int kind, const QString &sourceFolder, const FileRecordArray *items, const QString &destination);
    void SetAsker(CFileOpAsker *asker) { m_pAsker = asker; }
    // Zeroes the counters, flags, last error and current paths before a run.
    void Reset();

    // Runs the whole operation on the calling thread: counting pass, then the pass of the kind.
    void WorkerThread();

    // Any thread: asks the worker to stop as soon as it can.
    void Abort() { m_bAbort = true; }

    // "The same drive": the path lies on the volume whose root the panel shows, compared exactly.
    static bool IsSameDrive(const QString &path, const QString &panelRoot);

    // Any thread; full paths (a display cuts them).
    QString CurrentSource() const;
    QString CurrentDest() const;
    // Read by the conflict dialogs while the worker waits for their answer.
    platform::FileInfo SourceFind() const;
    platform::FileInfo TargetFind() const;

    int Kind() const { return m_nKind; }

    // Written by the worker, read by the progress dialog's timer.
    std::atomic<uint32_t> m_nFilesCounted{0};
    std::atomic<uint64_t> m_nBytesCounted{0};
    std::atomic<uint64_t> m_nBytesDone{0};
    std::atomic<bool> m_bCountingDone{false};
    // Set by the worker or the Abort button; only ever goes from false to true.
    std::atomic<bool> m_bAbort{false};
    // The errno of the failed step, for ASK_FILE_ERROR.
    std::atomic<int> m_dwLastError{0};

signals:
    // Emitted on the worker thread. Folder paths end with '/'. CProgressDlg hands them to the panels
    // in batches, the worker waiting while the panels take each batch.
    void ItemRemoved(const QString &path);
    void FolderCreated(const QString &path);

private:
    // The counting pass of the folders and everything in them, on up to kCountThreads threads.
    static constexpr unsigned kCountThreads = 4;
    void CountFolders(QStringList folders);
    // Counts the files of one folder and adds its subfolders to those still to count.
    void CountFolder(const QString &folder, QStringList &subfolders);
    void DeleteItems();
    void CopyItems();
    void MoveItems();
    void TransferItems(bool move);
    void DeleteFolder(const QString &folder);
    void CopyFolder(const QString &sourceFolder, const QString &targetFolder);
    void MoveFolder(const QString &sourceFolder, const QString &targetFolder);
    void TransferFolder(const QString &sourceFolder, const QString &targetFolder, bool move);
    // The single-file steps get the entry as the walk found it (the source find data) and the open
    // folders it lies in and goes to, so that each call resolves one name only.
    void DeleteOneFile(const QString &file, const platform::Folder &folder, const platform::FileInfo &entry);
    // A copy's target name is relative to `to`; a move works on the whole paths.
    void CopyOneFile(const QString &source, const QString &target, const platform::Folder &from,
                     platform::Folder &to, const QByteArray &targetName, const platform::FileInfo &find);
    void MoveOneFile(const QString &source, const QString &target, const platform::FileInfo &find);
    // Where a copy reads and writes; a move passes none.
    struct CopyPlace
    {
        const platform::Folder &from;
        platform::Folder &to; // opened again for a retry when it could not be opened before
        const QByteArray &targetName;
    };
    void TransferOneFile(const QString &source, const QString &target, const platform::FileInfo &find,
                         const CopyPlace *copy);
    void TransferOneItem(const QString &source, const QString &target, const platform::FileInfo &info, bool move);

    // Opens and lists a walk's folder, asking about failures; kindsOnly as Folder::list.
    bool ListFolder(const QString &folder, const QString &target, platform::Folder &dir,
                    QList<platform::FileInfo> &entries, bool kindsOnly);
    bool CheckNotInside(const QString &sourceFolder, const QString &targetFolder);
    int AskFileError(int error);
    int Ask(int askKind);
    void NotifyPanels(int message, const QString &path);
    void SetCurrentPaths(const QString &source, const QString &dest);
    void SetCurrentSource(const QString &source);
    // The paths and source find data of the file now being processed, in one go.
    void SetCurrentFile(const QString &source, const QString &dest, const platform::FileInfo &find);
    void SetTargetFind(const platform::FileInfo &info);

    // Set before the run, read by the worker only.
    int m_nKind = 0;
    QString m_strSourceFolder;
    const FileRecordArray *m_pItems = nullptr;
    QString m_strDestination;
    CFileOpAsker *m_pAsker = nullptr;

    // Worker only: the answers that hold for the rest of the operation.
    bool m_bReadOnlyAll = false;
    bool m_bIgnoreAll = false;
    bool m_bOverwriteAll = false;
    bool m_bDeleteAll = false;
    // Worker only: who holds locks, read again after every question and whenever it is older than a
    // moment, instead of for every file.
    platform::LockedFiles m_Locks;

    // Written by the worker, read by the dialogs: behind m_PathLock.
    mutable QMutex m_PathLock;
    QString m_szCurrentSource;
    QString m_szCurrentDest;
    platform::FileInfo m_SourceFind;
    platform::FileInfo m_TargetFind;
};
