#include "fileops/cfileopengine.h"

#include "fileops/cfileopasker.h"
#include "fileops/fileoptypes.h"
#include "platform/dirwalk.h"
#include "platform/names.h"

#include <QMutexLocker>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

using platform::FileInfo;

namespace {

QString StripSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The last component of a path without its final '/', empty for "/".
QString LastComponent(const QString &path)
{
    const QString p = StripSlashes(path);
    return p == QLatin1String("/") ? QString() : p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// The folder that holds a path, with its final '/'.
QString ParentFolder(const QString &path)
{
    const QString p = StripSlashes(path);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : p.left(slash + 1);
}

} // namespace

CFileOpEngine::CFileOpEngine(QObject *parent)
    : QObject(parent)
{
}

void CFileOpEngine::Setup(int kind, const QString &sourceFolder, const FileRecordArray *items,
                          const QString &destination)
{
    m_nKind = kind;
    m_strSourceFolder = platform::withTrailingSlash(sourceFolder);
    m_pItems = items;
    m_strDestination = destination;
}

void CFileOpEngine::Reset()
{
    m_nFilesCounted = 0;
    m_nBytesCounted = 0;
    m_nBytesDone = 0;
    m_bAbort = false;
    m_bCountingDone = false;
    m_dwLastError = 0;
    m_bReadOnlyAll = m_bIgnoreAll = m_bOverwriteAll = m_bDeleteAll = false;
    SetCurrentPaths(QString(), QString());
}

bool CFileOpEngine::IsSameDrive(const QString &path, const QString &panelRoot)
{
    return !panelRoot.isEmpty() && path.startsWith(panelRoot);
}

QString CFileOpEngine::CurrentSource() const
{
    QMutexLocker lock(&m_PathLock);
    return m_szCurrentSource;
}

QString CFileOpEngine::CurrentDest() const
{
    QMutexLocker lock(&m_PathLock);
    return m_szCurrentDest;
}

FileInfo CFileOpEngine::SourceFind() const
{
    QMutexLocker lock(&m_PathLock);
    return m_SourceFind;
}

FileInfo CFileOpEngine::TargetFind() const
{
    QMutexLocker lock(&m_PathLock);
    return m_TargetFind;
}

void CFileOpEngine::SetCurrentPaths(const QString &source, const QString &dest)
{
    QMutexLocker lock(&m_PathLock);
    m_szCurrentSource = source;
    m_szCurrentDest = dest;
}

void CFileOpEngine::SetCurrentSource(const QString &source)
{
    QMutexLocker lock(&m_PathLock);
    m_szCurrentSource = source;
}

void CFileOpEngine::SetCurrentFile(const QString &source, const QString &dest, const FileInfo &find)
{
    QMutexLocker lock(&m_PathLock);
    m_szCurrentSource = source;
    m_szCurrentDest = dest;
    m_SourceFind = find;
}

void CFileOpEngine::SetTargetFind(const FileInfo &info)
{
    QMutexLocker lock(&m_PathLock);
    m_TargetFind = info;
}

int CFileOpEngine::Ask(int askKind)
{
    // Once aborted nothing more is asked.
    if (m_bAbort || !m_pAsker)
        return ANSWER_ABORT;
    const int answer = m_pAsker->AskUser(askKind);
    // The user may have closed a program that held a file meanwhile.
    m_Locks.refresh();
    return answer;
}

// Puts a failed step to the user; Abort and Ignore All take effect here, the caller acts on the rest.
int CFileOpEngine::AskFileError(int error)
{
    m_dwLastError = error;
    const int answer = Ask(ASK_FILE_ERROR);
    if (answer == ANSWER_ABORT)
        m_bAbort = true;
    else if (answer == ANSWER_IGNORE_ALL)
        m_bIgnoreAll = true;
    return answer;
}

void CFileOpEngine::NotifyPanels(int message, const QString &path)
{
    if (message == WM_ITEM_REMOVED)
        emit ItemRemoved(path);
    else if (message == WM_FOLDER_CREATED)
        emit FolderCreated(path);
}

void CFileOpEngine::WorkerThread()
{
    const FileRecordArray empty;
    const FileRecordArray &items = m_pItems ? *m_pItems : empty;
    // A delete or move asks who holds each file: the first reading of the table runs beside the count.
    if (m_nKind == FILEOP_DELETE || m_nKind == FILEOP_MOVE)
        m_Locks.prepare();
    QStringList folders;
    if (items.isEmpty()) {
        folders << m_strSourceFolder;
    } else {
        for (const tagLSFILNFO &item : items) {
            if (m_bAbort)
                break;
            FileInfo info;
            platform::fileInfo(m_strSourceFolder + item.strName, info);
            if (info.isDir || (!info.exists && item.bIsDir)) {
                folders << m_strSourceFolder + item.strName + QLatin1Char('/');
            } else {
                ++m_nFilesCounted;
                // A link counts as itself, as it is copied, not as the file it points at.
                m_nBytesCounted += uint64_t(info.isLink ? info.size : item.nSize);
            }
        }
    }
    CountFolders(folders);
    m_bCountingDone = true;

    switch (m_nKind) {
    case FILEOP_DELETE: DeleteItems(); break;
    case FILEOP_COPY: CopyItems(); break;
    case FILEOP_MOVE: MoveItems(); break;
    default: break;
    }
}

void CFileOpEngine::CountFolders(QStringList folders)
{
    // Counting only reads, and the kernel looks up the entries of several folders at once faster
    // than one after another: a few threads share the folders out, each counting one at a time and
    // leaving the subfolders it finds to whichever thread is free.
    std::mutex lock;
    std::condition_variable changed;
    int busy = 0;
    auto count = [&] {
        std::unique_lock hold(lock);
        for (;;) {
            changed.wait(hold, [&] { return !folders.isEmpty() || busy == 0 || m_bAbort; });
            if (folders.isEmpty() || m_bAbort)
                break;
            const QString folder = folders.takeLast();
            ++busy;
            hold.unlock();
            QStringList found;
            CountFolder(folder, found);
            hold.lock();
            --busy;
            folders += found;
            changed.notify_all();
        }
        changed.notify_all();
    };
    std::vector<std::thread> helpers;
    const unsigned wanted = std::min(kCountThreads, std::max(1u, std::thread::hardware_concurrency()));
    for (unsigned i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(count);
        } catch (const std::system_error &) {
            break; // fewer helpers, or none: the worker counts on its own
        }
    }
    count();
    for (std::thread &helper : helpers)
        helper.join();
}

void CFileOpEngine::CountFolder(const QString &folder, QStringList &subfolders)
{
    FileInfo self;
    platform::fileInfo(folder, self);
    if (self.isLink) {
        // The source folder itself is a link: it is handled as one item.
        ++m_nFilesCounted;
        m_nBytesCounted += uint64_t(self.size);
        return;
    }
    // A folder that cannot be listed is not counted; the pass that acts on it asks about it.
    platform::DirWalk dir(folder);
    platform::DirWalk::Entry e;
    while (!m_bAbort && dir.next(e)) {
        if (e.isDir) {
            subfolders << folder + platform::fromNativeName(e.name, e.nameLength) + QLatin1Char('/');
        } else {
            ++m_nFilesCounted;
            m_nBytesCounted += uint64_t(e.size);
        }
    }
}

bool CFileOpEngine::ListFolder(const QString &folder, const QString &target, platform::Folder &dir,
                               QList<FileInfo> &entries, bool kindsOnly)
{
    for (;;) {
        if (m_bAbort)
            return false;
        // The walk's folders are real folders: a link put in the place of one is not followed.
        int err = dir.open(folder, false);
        if (err == 0)
            err = dir.list(entries, kindsOnly);
        if (err == 0)
            return true;
        if (m_bIgnoreAll)
            return false;
        SetCurrentPaths(folder, target);
        if (AskFileError(err) != ANSWER_RETRY)
            return false;
    }
}

void CFileOpEngine::DeleteItems()
{
    if (m_pItems == nullptr || m_pItems->isEmpty()) {
        if (m_bAbort)
            return;
        FileInfo self;
        platform::fileInfo(m_strSourceFolder, self);
        if (self.isLink) {
            // A current folder reached through a link: the link goes, never what it points at.
            platform::Folder parent;
            parent.open(ParentFolder(m_strSourceFolder), true);
            DeleteOneFile(StripSlashes(m_strSourceFolder), parent, self);
            return;
        }
        DeleteFolder(m_strSourceFolder);
        return;
    }
    // The panel's folder, as the panel reached it.
    platform::Folder source;
    source.open(m_strSourceFolder, true);
    for (const tagLSFILNFO &item : *m_pItems) {
        if (m_bAbort)
            return;
        const QString path = m_strSourceFolder + item.strName;
        FileInfo info;
        platform::fileInfo(path, info);
        if (info.isDir || (!info.exists && item.bIsDir))
            DeleteFolder(path + QLatin1Char('/'));
        else
            DeleteOneFile(path, source, info);
    }
}

void CFileOpEngine::DeleteFolder(const QString &folder)
{
    platform::Folder dir;
    QList<FileInfo> entries;
    // Each file's facts are read by its step, right before it acts.
    if (!ListFolder(folder, QString(), dir, entries, true))
        return;
    for (const FileInfo &e : entries) {
        if (m_bAbort)
            return;
        if (e.isDir)
            DeleteFolder(folder + e.name + QLatin1Char('/'));
        else
            DeleteOneFile(folder + e.name, dir, e);
    }
    // A volume root or a mount point is emptied as asked but never removed itself.
    if (m_bAbort || platform::isMountPoint(folder))
        return;
    for (;;) {
        FileInfo self;
        platform::fileInfo(folder, self);
        const bool cleared = self.readOnly && platform::setReadOnly(folder, false) == 0;
        const int err = platform::removeFolder(folder);
        if (err == 0) {
            NotifyPanels(WM_ITEM_REMOVED, folder);
            return;
        }
        if (cleared)
            platform::setReadOnly(folder, true);
        if (m_bIgnoreAll)
            return;
        SetCurrentSource(folder);
        if (AskFileError(err) != ANSWER_RETRY)
            return;
    }
}

void CFileOpEngine::DeleteOneFile(const QString &file, const platform::Folder &folder, const FileInfo &entry)
{
    FileInfo find = entry;
    // The question shows the file's facts; without one they come with the first try.
    if (find.kindOnly && !m_bDeleteAll)
        folder.info(entry.nativeName, find);
    SetCurrentFile(file, QString(), find);
    // Only Yes goes on; any other answer leaves the file alone.
    auto goesOn = [this](int askKind, bool &all) {
        const int answer = Ask(askKind);
        if (answer == ANSWER_YES_TO_ALL)
            all = true;
        else if (answer != ANSWER_YES) {
            if (answer == ANSWER_ABORT)
                m_bAbort = true;
            return false;
        }
        return true;
    };
    if (!m_bDeleteAll && !goesOn(ASK_DELETE, m_bDeleteAll))
        return;
    if (!find.kindOnly && find.readOnly && !m_bReadOnlyAll && !goesOn(ASK_DELETE_READ_ONLY, m_bReadOnlyAll))
        return;
    bool deleted = false;
    // The first try goes by the entry just found; a retry looks at the file again.
    bool readOnly = find.readOnly;
    for (;;) {
        const bool cleared = readOnly && folder.setReadOnly(find.nativeName, false) == 0;
        const bool factsKnown = !find.kindOnly;
        const int err = folder.deleteFile(find.nativeName, &m_Locks, &find);
        if (!factsKnown && !find.kindOnly) {
            // The facts came with this try; a question after it shows them.
            if (err != 0)
                SetCurrentFile(file, QString(), find);
            // Read-only as the try found it: asked about as any read-only file, then tried again.
            if (err == EACCES && find.readOnly) {
                if (!m_bReadOnlyAll && !goesOn(ASK_DELETE_READ_ONLY, m_bReadOnlyAll))
                    return;
                readOnly = true;
                continue;
            }
        }
        if (err == 0) {
            deleted = true;
            break;
        }
        // The file stays, so it keeps its read-only mark.
        if (cleared)
            folder.setReadOnly(find.nativeName, true);
        if (m_bIgnoreAll)
            break;
        const int answer = AskFileError(err);
        if (answer == ANSWER_RETRY) {
            FileInfo now;
            folder.info(find.nativeName, now);
            readOnly = now.readOnly;
            continue;
        }
        if (answer == ANSWER_ABORT)
            return;
        break;
    }
    m_nBytesDone += uint64_t(find.size);
    if (deleted)
        NotifyPanels(WM_ITEM_REMOVED, file);
}

void CFileOpEngine::CopyItems()
{
    TransferItems(false);
}

void CFileOpEngine::MoveItems()
{
    TransferItems(true);
}

// A folder is never copied or moved onto itself or into its own subtree, whatever the paths look like.
bool CFileOpEngine::CheckNotInside(const QString &sourceFolder, const QString &targetFolder)
{
    while (platform::isSameOrInside(targetFolder, sourceFolder)) {
        if (m_bIgnoreAll || m_bAbort)
            return false;
        SetCurrentPaths(sourceFolder, targetFolder);
        if (AskFileError(EINVAL) != ANSWER_RETRY)
            return false;
    }
    return true;
}

void CFileOpEngine::TransferItems(bool move)
{
    QString dest = m_strDestination;
    if (dest.isEmpty())
        return;
    const QString &source = m_strSourceFolder;
    const bool absolute = dest.startsWith(QLatin1Char('/'));
    // A destination naming an existing folder means into that folder, with or without its final '/'.
    if (absolute && !dest.endsWith(QLatin1Char('/')) && platform::isFolder(dest))
        dest += QLatin1Char('/');

    if (m_pItems == nullptr || m_pItems->isEmpty()) {
        if (m_bAbort)
            return;
        // The source folder itself: into an absolute destination under its own name (a volume
        // root's content into the destination itself), or beside itself under a relative name.
        const QString self = StripSlashes(source);
        const QString name = LastComponent(source);
        FileInfo info;
        platform::fileInfo(self, info);
        const QString target = absolute ? dest + name : ParentFolder(source) + dest;
        if (info.isLink || (!absolute && move)) {
            // A link is copied or moved as itself; a rename in place moves the folder as a whole.
            TransferOneItem(self, StripSlashes(target), info, move);
            return;
        }
        const QString targetFolder = platform::withTrailingSlash(target);
        if (CheckNotInside(source, targetFolder))
            TransferFolder(source, targetFolder, move);
        return;
    }

    QString base = dest;
    if (!absolute && m_pItems->size() > 1) {
        base = source + dest + QLatin1Char('/');
        platform::createFolder(base);
    }
    for (const tagLSFILNFO &item : *m_pItems) {
        if (m_bAbort)
            return;
        const QString path = source + item.strName;
        const QString target = (!absolute && m_pItems->size() == 1) ? source + dest : base + item.strName;
        FileInfo info;
        platform::fileInfo(path, info);
        const bool folder = info.isDir || (!info.exists && item.bIsDir);
        // A relative move renames a folder as a whole; every other folder is walked.
        if (folder && (absolute || !move)) {
            const QString sourceFolder = path + QLatin1Char('/');
            const QString targetFolder = platform::withTrailingSlash(target);
            if (CheckNotInside(sourceFolder, targetFolder))
                TransferFolder(sourceFolder, targetFolder, move);
        } else {
            TransferOneItem(path, target, info, move);
        }
    }
}

// A selected item (or the source folder itself) that goes to the single-file step: its own folder and
// the target's are opened for it.
void CFileOpEngine::TransferOneItem(const QString &source, const QString &target, const FileInfo &info, bool move)
{
    if (move) {
        MoveOneFile(source, target, info);
        return;
    }
    // Paths as the user gave them: links on the way are followed, as the panels followed them.
    platform::Folder from, to;
    from.open(ParentFolder(source), true);
    to.open(ParentFolder(target), true);
    CopyOneFile(source, target, from, to, platform::toNativeName(LastComponent(target)), info);
}

void CFileOpEngine::CopyFolder(const QString &sourceFolder, const QString &targetFolder)
{
    TransferFolder(sourceFolder, targetFolder, false);
}

void CFileOpEngine::MoveFolder(const QString &sourceFolder, const QString &targetFolder)
{
    TransferFolder(sourceFolder, targetFolder, true);
}

void CFileOpEngine::TransferFolder(const QString &sourceFolder, const QString &targetFolder, bool move)
{
    if (m_bAbort)
        return;
    for (;;) {
        const int err = platform::createFolder(targetFolder);
        if (err == 0) {
            NotifyPanels(WM_FOLDER_CREATED, targetFolder);
            break;
        }
        m_dwLastError = err;
        // An existing target folder is merged.
        if (err == EEXIST || m_bIgnoreAll)
            break;
        SetCurrentSource(targetFolder);
        const int answer = AskFileError(err);
        if (answer == ANSWER_RETRY)
            continue;
        if (answer == ANSWER_ABORT)
            return;
        break;
    }
    platform::Folder from;
    QList<FileInfo> entries;
    // A copy reads each file's facts as it copies it; a move goes by those of the listing.
    if (!ListFolder(sourceFolder, targetFolder, from, entries, !move))
        return;
    // The target as named: an existing folder in its place that is a link is written through, as a
    // merge into it always was. When it cannot be opened, each copy reports why.
    platform::Folder to;
    if (!move)
        to.open(targetFolder, true);
    for (const FileInfo &e : entries) {
        if (m_bAbort)
            return;
        if (e.isDir)
            TransferFolder(sourceFolder + e.name + QLatin1Char('/'), targetFolder + e.name + QLatin1Char('/'), move);
        else if (move)
            MoveOneFile(sourceFolder + e.name, targetFolder + e.name, e);
        else
            CopyOneFile(sourceFolder + e.name, targetFolder + e.name, from, to, e.nativeName, e);
    }
    // The emptied source goes quietly; a skipped file, a read-only folder or a mount point keeps it.
    if (!move || m_bAbort || platform::isMountPoint(sourceFolder))
        return;
    if (platform::removeFolder(sourceFolder) == 0)
        NotifyPanels(WM_ITEM_REMOVED, sourceFolder);
}

void CFileOpEngine::CopyOneFile(const QString &source, const QString &target, const platform::Folder &from,
                                platform::Folder &to, const QByteArray &targetName, const FileInfo &find)
{
    const CopyPlace place{from, to, targetName};
    TransferOneFile(source, target, find, &place);
}

void CFileOpEngine::MoveOneFile(const QString &source, const QString &target, const FileInfo &find)
{
    TransferOneFile(source, target, find, nullptr);
}

void CFileOpEngine::TransferOneFile(const QString &source, const QString &target, const FileInfo &find,
                                    const CopyPlace *copy)
{
    SetCurrentFile(source, target, find);
    bool failIfExists = !m_bOverwriteAll;
    // A copy reads the source's facts as it goes (an entry listed without them gets them here).
    FileInfo current = find;
    auto attempt = [&] {
        return copy ? copy->from.copyFile(find.nativeName, copy->to, copy->targetName, failIfExists, &m_Locks, &current)
                    : platform::moveFile(source, target, !failIfExists, &m_Locks);
    };
    for (;;) {
        int err = attempt();
        if (err == 0)
            break;
        // The questions show the facts the try went by.
        if (find.kindOnly)
            SetCurrentFile(source, target, current);
        FileInfo existing;
        platform::fileInfo(target, existing);
        SetTargetFind(existing);
        if (err == EEXIST) {
            const int answer = Ask(ASK_REPLACE);
            if (answer == ANSWER_YES || answer == ANSWER_YES_TO_ALL) {
                if (answer == ANSWER_YES_TO_ALL)
                    m_bOverwriteAll = true;
                failIfExists = false;
                continue;
            }
            if (answer == ANSWER_ABORT)
                m_bAbort = true;
            return;
        }
        if (existing.exists && existing.readOnly) {
            if (!m_bReadOnlyAll) {
                const int answer = Ask(ASK_REPLACE_READ_ONLY);
                if (answer == ANSWER_YES_TO_ALL)
                    m_bReadOnlyAll = true;
                else if (answer != ANSWER_YES) {
                    if (answer == ANSWER_ABORT)
                        m_bAbort = true;
                    return;
                }
            }
            const bool cleared = platform::setReadOnly(target, false) == 0;
            err = attempt();
            if (err == 0)
                break;
            // The old target is still there (a copy or move replaces it only when complete).
            if (cleared)
                platform::setReadOnly(target, true);
        }
        if (m_bIgnoreAll)
            break;
        const int answer = AskFileError(err);
        if (answer == ANSWER_RETRY) {
            // The user may have made the missing target folder meanwhile.
            if (copy && !copy->to.isOpen())
                copy->to.open(ParentFolder(target), true);
            continue;
        }
        if (answer == ANSWER_ABORT)
            return;
        break;
    }
    m_nBytesDone += uint64_t(current.size);
}
