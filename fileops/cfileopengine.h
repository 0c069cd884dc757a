// CFileOpEngine: the worker side of a delete, copy or move. It counts the selection, then deletes,
// copies or moves item by item, asks its CFileOpAsker whenever a file is to be deleted, a target
// exists, a file is read-only or a step fails, and reports each folder it creates and each item it
// removes through its signals. @see CProgressDlg, which runs it on a thread of its own.
#pragma once

#include "core/filerecords.h"
#include "fileops/cvolumeroots.h"
#include "platform/dirwalk.h"
#include "platform/fileio.h"
#include "platform/folderpath.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CCopyAhead;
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
    // How many folders the counting pass may have open before it counts the oldest it found first.
    static constexpr size_t kCountOpenFolders = 2 * platform::FolderPath::kBudget;
    // A folder still to count: a selected one by its path, one found on the way by its name in its
    // open parent.
    struct CountItem
    {
        QString path;
        std::shared_ptr<platform::DirWalk> parent;
        QByteArray name;
    };
    void CountFolders(const QStringList &selected);
    // Counts the files of one folder and adds its subfolders to those still to count.
    void CountFolder(const CountItem &folder, std::vector<CountItem> &subfolders, std::atomic<int> &open);
    void DeleteItems();
    void CopyItems();
    void MoveItems();
    void TransferItems(bool move);
    // The folder steps walk by open folders: each folder is opened in its parent's by name, never
    // through a link, and must be the one its parent listed (`entry`); the top of a walk has no parent
    // when it is "/". The target side of a copy or move is made in `toParent` under targetName.
    void DeleteFolder(const QString &folder, const platform::Folder *parent, const platform::FileInfo &entry);
    void CopyFolder(const QString &sourceFolder, const QString &targetFolder, const platform::Folder *fromParent,
                    const platform::FileInfo &entry, platform::Folder *toParent, const QByteArray &targetName);
    void MoveFolder(const QString &sourceFolder, const QString &targetFolder, const platform::Folder *fromParent,
                    const platform::FileInfo &entry, platform::Folder *toParent, const QByteArray &targetName);
    void TransferFolder(const QString &sourceFolder, const QString &targetFolder, const platform::Folder *fromParent,
                        const platform::FileInfo &entry, platform::Folder *toParent, const QByteArray &targetName,
                        bool move);
    // The single-file steps get the entry as the walk found it (the source find data) and the open
    // folders it lies in and goes to, so that each call resolves one name only.
    void DeleteOneFile(const QString &file, const platform::Folder &folder, const platform::FileInfo &entry);
    // Where a copy or move reads and writes: the file's folder, its target's (opened again for a retry
    // when it could not be opened before) and the name there.
    struct Place
    {
        const platform::Folder &from;
        platform::Folder &to;
        const QByteArray &targetName;
    };
    void CopyOneFile(const QString &source, const QString &target, const Place &place, const platform::FileInfo &find);
    void MoveOneFile(const QString &source, const QString &target, const Place &place, const platform::FileInfo &find);
    void TransferOneFile(const QString &source, const QString &target, const platform::FileInfo &find,
                         const Place &place, bool move);
    void TransferOneItem(const QString &source, const QString &target, const platform::FileInfo &info, bool move);

    // Opens a walk's folder (in `parent` when given, else by its path) and lists it, asking about
    // failures; kindsOnly as Folder::list. With ownFileSystem (a delete, or a move's removal half) a
    // folder below the top of the walk on which another file system is mounted is not entered.
    bool OpenFolder(const QString &folder, const QString &target, const platform::Folder *parent,
                    const platform::FileInfo &entry, platform::Folder &dir, QList<platform::FileInfo> &entries,
                    bool kindsOnly, bool ownFileSystem);
    // Volume roots and mount points are emptied, never removed or renamed. A volume root is known by
    // what its path leads to, and by its path as the volume list gives it (a link, for one).
    bool IsVolumeRoot(uint64_t device, uint64_t inode) const;
    bool IsVolumeRootPath(const QString &path) const;
    bool IsKept(const platform::Folder &dir) const;
    // Removes the leftovers of killed runs from a target folder, once per folder and operation.
    void RemoveLeftovers(const platform::Folder &dir);
    bool CheckNotInside(const QString &sourceFolder, const QString &targetFolder);
    // Opens again the folder of a walk `up` levels above where it is (its path `folder`), where the
    // budget of open folders closed it, asking about a failure. False when it stays closed: the step
    // in it ends, and so does every step under the folder that could not be opened, without a word.
    bool Reopen(platform::FolderPath &path, size_t up, const QString &folder, const QString &target);
    // Says that a volume root stays where it is, as often as the user retries.
    void RefuseVolumeRoot(const QString &source, const QString &target);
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
    // Worker only: the volume roots, read at the start of the run, and (device, inode) of each
    // target folder already rid of leftovers.
    CVolumeRoots m_VolumeRoots;
    std::set<std::pair<uint64_t, uint64_t>> m_CleanedFolders;
    // Worker only: how many folder steps are under way, the top of a walk being 1.
    int m_nDepth = 0;
    // Worker only: the depth of a folder of the walk that could not be opened again (0: none); the
    // steps in it and under it end as they come back to it.
    size_t m_nLostDepth = 0;
    // Worker only: the folders the walk is in, on the source side and (copy and move) on the target
    // side; a tree deeper than their budget has the folders farthest up closed for a while.
    platform::FolderPath m_SourcePath;
    platform::FolderPath m_TargetPath;
    // Worker only: the helpers of a copy, while one runs.
    CCopyAhead *m_pAhead = nullptr;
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
