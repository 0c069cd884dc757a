#include "fileops/cfileopengine.h"

#include "fileops/ccopyahead.h"
#include "fileops/ccopytarget.h"
#include "fileops/cfileopasker.h"
#include "fileops/fileoptypes.h"
#include "platform/names.h"
#include "platform/regularfile.h"

#include <QMutexLocker>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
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

// The folder `levels` above a folder path, with its final '/'.
QString AncestorFolder(QString path, size_t levels)
{
    for (; levels > 0 && !path.isEmpty(); --levels)
        path = ParentFolder(path);
    return path;
}

// The walk is in a folder for as long as one of its steps runs.
struct Entered
{
    Entered(platform::FolderPath &path, platform::Folder &folder, const QByteArray &name) : m_path(path)
    {
        m_path.enter(folder, name);
    }
    ~Entered() { m_path.leave(); }
    Entered(const Entered &) = delete;
    Entered &operator=(const Entered &) = delete;
    platform::FolderPath &m_path;
};

// Counts the folder steps under way for as long as one runs: 1 is the top of a walk.
struct Depth
{
    explicit Depth(int &depth) : m_depth(depth) { ++m_depth; }
    ~Depth() { --m_depth; }
    Depth(const Depth &) = delete;
    Depth &operator=(const Depth &) = delete;
    int &m_depth;
};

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
    m_VolumeRoots.Load();
    m_CleanedFolders.clear();
    QStringList folders;
    if (items.isEmpty()) {
        folders << m_strSourceFolder;
    } else {
        for (const tagLSFILNFO &item : items) {
            if (m_bAbort)
                break;
            FileInfo info;
            platform::fileInfo(m_strSourceFolder + item.strName, info);
            // A selected link is never followed, not even one the volume list gives: it counts as itself.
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

void CFileOpEngine::CountFolders(const QStringList &selected)
{
    // Counting only reads, and the kernel looks up the entries of several folders at once faster
    // than one after another: a few threads share the folders out, each counting one at a time and
    // leaving the subfolders it finds to whichever thread is free. The newest go first, which keeps
    // few folders open in a wide tree; a folder stays open while a subfolder found in it waits, so in a
    // deep tree with subfolders beside the way down, the oldest go first while many are open.
    std::deque<CountItem> folders;
    for (const QString &folder : selected)
        folders.push_back({folder, nullptr, QByteArray()});
    std::mutex lock;
    std::condition_variable changed;
    int busy = 0;
    std::atomic<int> open{0};
    auto count = [&] {
        std::unique_lock hold(lock);
        for (;;) {
            changed.wait(hold, [&] { return !folders.empty() || busy == 0 || m_bAbort; });
            if (folders.empty() || m_bAbort)
                break;
            const bool crowded = open > int(kCountOpenFolders);
            const CountItem folder = std::move(crowded ? folders.front() : folders.back());
            if (crowded)
                folders.pop_front();
            else
                folders.pop_back();
            ++busy;
            hold.unlock();
            std::vector<CountItem> found;
            CountFolder(folder, found, open);
            hold.lock();
            --busy;
            std::move(found.begin(), found.end(), std::back_inserter(folders));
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

void CFileOpEngine::CountFolder(const CountItem &folder, std::vector<CountItem> &subfolders, std::atomic<int> &open)
{
    std::shared_ptr<platform::DirWalk> dir;
    // Counted while it lives: subfolders waiting to be counted keep it.
    const auto opened = [&open](platform::DirWalk *walk) {
        ++open;
        return std::shared_ptr<platform::DirWalk>(walk, [&open](platform::DirWalk *w) {
            delete w;
            --open;
        });
    };
    if (folder.parent) {
        // Found on the way: opened in its parent by name, as the pass that acts on it will.
        dir = opened(new platform::DirWalk(*folder.parent, folder.name));
        // A delete or move leaves what is mounted inside the tree alone: it does not count.
        if (m_nKind != FILEOP_COPY && dir->isMountRoot())
            return;
    } else {
        FileInfo self;
        platform::fileInfo(folder.path, self);
        if (self.isLink && !IsVolumeRootPath(folder.path)) {
            // The source folder itself is a link: it is handled as one item.
            ++m_nFilesCounted;
            m_nBytesCounted += uint64_t(self.size);
            return;
        }
        dir = opened(new platform::DirWalk(folder.path, IsVolumeRootPath(folder.path)));
    }
    // A folder that cannot be listed is not counted; the pass that acts on it asks about it.
    platform::DirWalk::Entry e;
    while (!m_bAbort && dir->next(e)) {
        if (e.isDir) {
            subfolders.push_back({QString(), dir, QByteArray(e.name, e.nameLength)});
        } else {
            ++m_nFilesCounted;
            m_nBytesCounted += uint64_t(e.size);
        }
    }
}

bool CFileOpEngine::IsVolumeRoot(uint64_t device, uint64_t inode) const
{
    return m_VolumeRoots.IsVolumeRoot(device, inode);
}

bool CFileOpEngine::IsVolumeRootPath(const QString &path) const
{
    return m_VolumeRoots.IsVolumeRootPath(path);
}

bool CFileOpEngine::IsKept(const platform::Folder &dir) const
{
    return m_VolumeRoots.IsKept(dir);
}

void CFileOpEngine::RemoveLeftovers(const platform::Folder &dir)
{
    if (dir.isOpen() && m_CleanedFolders.emplace(dir.device(), dir.inode()).second)
        dir.removeLeftovers();
}

bool CFileOpEngine::OpenFolder(const QString &folder, const QString &target, const platform::Folder *parent,
                               const FileInfo &entry, platform::Folder &dir, QList<FileInfo> &entries, bool kindsOnly,
                               bool ownFileSystem)
{
    for (;;) {
        if (m_bAbort)
            return false;
        // A volume root given as a link is the folder it leads to.
        int err = parent ? dir.openIn(*parent, entry.nativeName, &entry) : dir.open(folder, IsVolumeRootPath(folder));
        // What is mounted inside the tree is not the tree's: a delete or move leaves it whole. The
        // top of the walk, the folder the user chose, may be a mount point itself.
        if (err == 0 && ownFileSystem && m_nDepth > 1 && dir.isMountRoot())
            err = platform::kErrorOtherFileSystem;
        if (err == 0)
            err = dir.list(entries, kindsOnly);
        if (err == 0)
            return true;
        dir.close();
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
        platform::Folder parent;
        if (m_strSourceFolder != QLatin1String("/"))
            parent.open(ParentFolder(m_strSourceFolder), true);
        const bool root = m_strSourceFolder == QLatin1String("/") || IsVolumeRootPath(m_strSourceFolder);
        if (self.isLink && !root) {
            // A current folder reached through a link: the link goes, never what it points at.
            DeleteOneFile(StripSlashes(m_strSourceFolder), parent, self);
            return;
        }
        DeleteFolder(m_strSourceFolder, root ? nullptr : &parent, self);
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
        source.info(platform::toNativeName(item.strName), info);
        // A selected volume root is emptied; one the volume list gives as a link is kept as the link,
        // as it is where a walk meets it, and what it leads to is left alone.
        if (IsVolumeRootPath(path) && !info.isLink)
            DeleteFolder(path + QLatin1Char('/'), nullptr, info);
        else if (info.isDir || (!info.exists && item.bIsDir))
            DeleteFolder(path + QLatin1Char('/'), &source, info);
        else
            DeleteOneFile(path, source, info);
    }
}

void CFileOpEngine::DeleteFolder(const QString &folder, const platform::Folder *parent, const FileInfo &entry)
{
    const Depth depth(m_nDepth);
    if (m_nDepth == 1)
        m_nLostDepth = 0;
    platform::Folder dir;
    QList<FileInfo> entries;
    // Each file's facts are read by its step, right before it acts.
    if (!OpenFolder(folder, QString(), parent, entry, dir, entries, true, true))
        return;
    const Entered here(m_SourcePath, dir, entry.nativeName);
    for (const FileInfo &e : entries) {
        if (m_bAbort)
            return;
        if (e.isDir) {
            DeleteFolder(folder + e.name + QLatin1Char('/'), &dir, e);
            if (!Reopen(m_SourcePath, 0, folder, QString()))
                return;
        } else {
            DeleteOneFile(folder + e.name, dir, e);
        }
    }
    if (m_bAbort)
        return;
    // A volume root or a mount point is emptied as asked but never removed itself: it says so, as a
    // folder that could not be removed does.
    if (!parent || IsKept(dir)) {
        RefuseVolumeRoot(folder, QString());
        return;
    }
    if (!Reopen(m_SourcePath, 1, ParentFolder(folder), QString()))
        return;
    for (;;) {
        const bool cleared = dir.readOnly() && dir.setOwnReadOnly(false) == 0;
        const int err = parent->removeFolder(entry.nativeName, dir);
        if (err == 0) {
            NotifyPanels(WM_ITEM_REMOVED, folder);
            return;
        }
        if (cleared)
            dir.setOwnReadOnly(true);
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
    // A volume root given as a link stays, selected or met inside a tree (its question says so).
    const bool volumeRoot = find.isLink && IsVolumeRootPath(file);
    // The first try goes by the entry just found; a retry looks at the file again.
    bool readOnly = find.readOnly;
    for (;;) {
        const bool cleared = readOnly && folder.setReadOnly(find.nativeName, false) == 0;
        const bool factsKnown = !find.kindOnly;
        const int err = volumeRoot ? platform::kErrorVolumeRoot : folder.deleteFile(find.nativeName, &m_Locks, &find);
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
    CCopyAhead ahead(m_bAbort);
    m_pAhead = ahead.Start() ? &ahead : nullptr;
    TransferItems(false);
    m_pAhead = nullptr;
}

void CFileOpEngine::MoveItems()
{
    TransferItems(true);
}

bool CFileOpEngine::Reopen(platform::FolderPath &path, size_t up, const QString &folder, const QString &target)
{
    const size_t wanted = path.depth() - std::min(up, path.depth());
    if (m_nLostDepth > 0) {
        // Under a folder the walk lost, every step ends as under a folder skipped: nothing more is
        // asked or done there. Back above it, the walk goes on.
        if (wanted >= m_nLostDepth)
            return false;
        m_nLostDepth = 0;
    }
    for (;;) {
        size_t failedUp = up;
        const int err = path.reopen(up, &failedUp);
        if (err == 0)
            return true;
        // The folder that could not be opened again may lie farther up than the one wanted: it is the
        // one asked about, once, and what lies under it is left.
        const size_t above = failedUp > up ? failedUp - up : 0;
        m_nLostDepth = path.depth() - std::min(failedUp, path.depth() - 1);
        if (m_bIgnoreAll || m_bAbort)
            return false;
        SetCurrentPaths(AncestorFolder(folder, above), target.isEmpty() ? target : AncestorFolder(target, above));
        if (AskFileError(err) != ANSWER_RETRY)
            return false;
        m_nLostDepth = 0;
    }
}

void CFileOpEngine::RefuseVolumeRoot(const QString &source, const QString &target)
{
    for (;;) {
        if (m_bIgnoreAll || m_bAbort)
            return;
        SetCurrentPaths(source, target);
        if (AskFileError(platform::kErrorVolumeRoot) != ANSWER_RETRY)
            return;
    }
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
    if (m_strDestination.isEmpty())
        return;
    const QString &source = m_strSourceFolder;
    const CCopyTarget place(source, m_strDestination, m_pItems ? m_pItems->size() : 0);
    const bool absolute = place.IsAbsolute();

    if (m_pItems == nullptr || m_pItems->isEmpty()) {
        if (m_bAbort)
            return;
        // The source folder itself.
        const QString self = StripSlashes(source);
        FileInfo info;
        platform::fileInfo(self, info);
        const bool root = m_VolumeRoots.IsRootFolder(source, info);
        const QString target = place.OfFolder(root);
        if (root && !absolute) {
            // That would be a rename of the root, or a copy of it into itself: it stays as it is.
            RefuseVolumeRoot(source, target);
            return;
        }
        if (!root && (info.isLink || (!absolute && move))) {
            // A link is copied or moved as itself; a rename in place moves the folder as a whole.
            TransferOneItem(self, StripSlashes(target), info, move);
            return;
        }
        const QString targetFolder = platform::withTrailingSlash(target);
        if (!CheckNotInside(source, targetFolder))
            return;
        platform::Folder parent;
        if (!root)
            parent.open(ParentFolder(source), true);
        TransferFolder(source, targetFolder, root ? nullptr : &parent, info, nullptr, QByteArray(), move);
        return;
    }

    if (place.MakesFolder()) {
        // After an Abort (during the count, say) nothing more is made, not even the folder for the items.
        if (m_bAbort)
            return;
        platform::createFolder(place.Base());
    }
    // The panel's folder, as the panel reached it.
    platform::Folder from;
    from.open(source, true);
    for (const tagLSFILNFO &item : *m_pItems) {
        if (m_bAbort)
            return;
        const QString path = source + item.strName;
        const QString target = place.OfItem(item.strName);
        FileInfo info;
        from.info(platform::toNativeName(item.strName), info);
        // A selected link goes as itself, whatever the volume list says: a copy recreates it, and a
        // move keeps one the list gives (its step says so) and never goes where it leads.
        const bool root = IsVolumeRootPath(path) && !info.isLink;
        const bool folder = root || info.isDir || (!info.exists && item.bIsDir);
        // A relative move renames a folder as a whole; every other folder is walked.
        if (folder && (absolute || !move)) {
            const QString sourceFolder = path + QLatin1Char('/');
            const QString targetFolder = platform::withTrailingSlash(target);
            if (CheckNotInside(sourceFolder, targetFolder))
                TransferFolder(sourceFolder, targetFolder, root ? nullptr : &from, info, nullptr, QByteArray(), move);
        } else {
            TransferOneItem(path, target, info, move);
        }
    }
}

// A selected item (or the source folder itself) that goes to the single-file step: its own folder and
// the target's are opened for it, the paths as the user gave them: links on the way are followed, as
// the panels followed them.
void CFileOpEngine::TransferOneItem(const QString &source, const QString &target, const FileInfo &info, bool move)
{
    platform::Folder from, to;
    from.open(ParentFolder(source), true);
    to.open(ParentFolder(target), true);
    RemoveLeftovers(to);
    const QByteArray targetName = platform::toNativeName(LastComponent(target));
    const Place place{from, to, targetName};
    if (move)
        MoveOneFile(source, target, place, info);
    else
        CopyOneFile(source, target, place, info);
}

void CFileOpEngine::CopyFolder(const QString &sourceFolder, const QString &targetFolder,
                               const platform::Folder *fromParent, const FileInfo &entry, platform::Folder *toParent,
                               const QByteArray &targetName)
{
    TransferFolder(sourceFolder, targetFolder, fromParent, entry, toParent, targetName, false);
}

void CFileOpEngine::MoveFolder(const QString &sourceFolder, const QString &targetFolder,
                               const platform::Folder *fromParent, const FileInfo &entry, platform::Folder *toParent,
                               const QByteArray &targetName)
{
    TransferFolder(sourceFolder, targetFolder, fromParent, entry, toParent, targetName, true);
}

void CFileOpEngine::TransferFolder(const QString &sourceFolder, const QString &targetFolder,
                                   const platform::Folder *fromParent, const FileInfo &entry,
                                   platform::Folder *toParent, const QByteArray &targetName, bool move)
{
    if (m_bAbort)
        return;
    const Depth depth(m_nDepth);
    if (m_nDepth == 1)
        m_nLostDepth = 0;
    platform::Folder from;
    QList<FileInfo> entries;
    // A copy reads each file's facts as it copies it; a move goes by those of the listing. A move
    // takes nothing out of another file system mounted inside the tree.
    if (!OpenFolder(sourceFolder, targetFolder, fromParent, entry, from, entries, !move, move))
        return;
    const Entered fromHere(m_SourcePath, from, entry.nativeName);

    // The top target is made in the folder its path names (the destination the user chose may be reached
    // through links), every level below it in its open parent, and an existing one is opened there
    // without following a link: a name swapped behind the walk cannot lead the copy out of the target.
    // The destination itself (a volume root's content going into it) is taken as named.
    platform::Folder topParent;
    const bool top = toParent == nullptr;
    const QByteArray name = top ? platform::toNativeName(LastComponent(targetFolder)) : targetName;
    platform::Folder &parent = top ? topParent : *toParent;
    platform::Folder to;
    bool made = false;
    for (;;) {
        if (top && !name.isEmpty())
            topParent.open(ParentFolder(targetFolder), true);
        int err = name.isEmpty() ? to.open(targetFolder, true) : parent.createFolder(name);
        if (err == 0 && !name.isEmpty()) {
            made = true;
            NotifyPanels(WM_FOLDER_CREATED, targetFolder);
        }
        if (!name.isEmpty() && (err == 0 || err == EEXIST)) {
            const int opened = to.openIn(parent, name);
            // Made a moment ago or found there: a link or a file in its place is never written through.
            if (opened == ELOOP || opened == ENOTDIR)
                err = platform::kErrorTargetNotFolder;
            else if (err == EEXIST)
                err = 0;
        }
        if (err == 0)
            break;
        m_dwLastError = err;
        // Any other failure is met again by each step that writes into the folder, which says why.
        if (err != platform::kErrorTargetNotFolder && (m_bIgnoreAll || name.isEmpty()))
            break;
        // A link or file in the target folder's place is shown beside the folder that was to fill it.
        if (err == platform::kErrorTargetNotFolder)
            SetCurrentPaths(sourceFolder, targetFolder);
        else
            SetCurrentSource(targetFolder);
        const int answer = m_bIgnoreAll ? ANSWER_IGNORE : AskFileError(err);
        if (answer == ANSWER_RETRY)
            continue;
        if (answer == ANSWER_ABORT || err == platform::kErrorTargetNotFolder)
            return;
        break;
    }
    // A folder that could not be made: the steps below learn why from their own tries.
    if (!to.isOpen() && !name.isEmpty())
        to.openIn(parent, name);
    const Entered toHere(m_TargetPath, to, name);
    if (!made)
        RemoveLeftovers(to);
    // The files of a folder this copy made are in nobody's way: helpers copy and name them ahead of the
    // walk, which takes each in its turn, and goes the usual way with any that failed. They work in
    // this step's folders only, which the budget of open folders never closes while the step runs:
    // it closes folders farther up, and those of this step only once the walk is below it, when every
    // copy queued here has been taken.
    CCopyAhead *const pool = !move && made && to.isOpen() ? m_pAhead : nullptr;
    bool ahead = pool != nullptr;
    std::vector<uint64_t> tickets(pool ? size_t(entries.size()) : 0, UINT64_MAX);
    // A folder of this step that could not be opened again after a subfolder: the step ends there.
    bool lost = false;
    qsizetype queued = 0;
    int waiting = 0;
    // Copies the walk did not take go without a trace.
    auto dropQueued = [&] {
        for (uint64_t &ticket : tickets) {
            if (ticket != UINT64_MAX)
                pool->Drop(std::exchange(ticket, UINT64_MAX));
        }
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FileInfo &e = entries.at(i);
        if (m_bAbort)
            break;
        // Nothing is queued beyond a subfolder the walk has not been through yet: the files listed
        // after it must take no space (on a full disk) and hold no memory before those inside it.
        while (ahead && queued < entries.size() && waiting < CCopyAhead::kAhead
               && pool->Untaken() < CCopyAhead::kMostUntaken) {
            if (entries.at(queued).isDir) {
                if (queued >= i)
                    break;
            } else {
                tickets[size_t(queued)] = pool->Queue(from, to, entries.at(queued).nativeName, entries.at(queued).nativeName);
                ++waiting;
            }
            ++queued;
        }
        const QString source = sourceFolder + e.name;
        const QString target = targetFolder + e.name;
        if (e.isDir) {
            TransferFolder(source + QLatin1Char('/'), target + QLatin1Char('/'), &from, e, &to, e.nativeName, move);
            if (!Reopen(m_SourcePath, 0, sourceFolder, targetFolder) || !Reopen(m_TargetPath, 0, sourceFolder, targetFolder)) {
                lost = true;
                break;
            }
            continue;
        }
        if (pool && tickets[size_t(i)] != UINT64_MAX) {
            // The dialog names the file the walk waits for, as it does one it copies itself.
            SetCurrentFile(source, target, e);
            FileInfo found = e;
            const int err = pool->Take(std::exchange(tickets[size_t(i)], UINT64_MAX), found);
            --waiting;
            if (err == 0) {
                SetCurrentFile(source, target, found);
                m_nBytesDone += uint64_t(found.size);
                continue;
            }
            if (m_bAbort)
                break;
            // A full disk: the copies made beyond this file hold space it would have had in a copy of
            // one file after the other. They go, and the rest of the folder is copied that way.
            if (err == ENOSPC || err == EDQUOT) {
                dropQueued();
                ahead = false;
            }
        }
        const Place place{from, to, e.nativeName};
        if (move)
            MoveOneFile(source, target, place, e);
        else
            CopyOneFile(source, target, place, e);
    }
    // The copies still queued use this folder's names and open folders: they end (at once, when
    // aborted) before those go, and are taken back.
    if (pool)
        dropQueued();
    // A folder made here was for its owner alone while it filled; now it gets the source's mode
    // (without set-user-id and set-group-id, as files; with the sticky bit).
    if (made)
        to.setPermissions(from.mode());
    // The emptied source goes quietly; a skipped file, a read-only folder or one that the walk could
    // not come back to keeps it. A volume root or a mount point stays, and says so, as a delete's does.
    if (!move || m_bAbort || lost)
        return;
    if (!fromParent || IsKept(from)) {
        RefuseVolumeRoot(sourceFolder, targetFolder);
        return;
    }
    if (m_SourcePath.reopen(1) != 0)
        return;
    if (fromParent->removeFolder(entry.nativeName, from) == 0)
        NotifyPanels(WM_ITEM_REMOVED, sourceFolder);
}

void CFileOpEngine::CopyOneFile(const QString &source, const QString &target, const Place &place, const FileInfo &find)
{
    TransferOneFile(source, target, find, place, false);
}

void CFileOpEngine::MoveOneFile(const QString &source, const QString &target, const Place &place, const FileInfo &find)
{
    TransferOneFile(source, target, find, place, true);
}

void CFileOpEngine::TransferOneFile(const QString &source, const QString &target, const FileInfo &find,
                                    const Place &place, bool move)
{
    SetCurrentFile(source, target, find);
    bool failIfExists = !m_bOverwriteAll;
    // A copy reads the source's facts as it goes (an entry listed without them gets them here).
    FileInfo current = find;
    // A volume root is never renamed, whatever its kind of folder.
    const bool volumeRoot = move && ((find.isDir && IsVolumeRoot(find.device, find.inode)) || IsVolumeRootPath(source));
    // The copy a move left beside a source that changed while it was copied.
    platform::CopyStamp left;
    auto attempt = [&] {
        if (volumeRoot)
            return platform::kErrorVolumeRoot;
        left = platform::CopyStamp();
        const int err = move ? place.from.moveFile(find.nativeName, place.to, place.targetName, !failIfExists,
                                                   &m_Locks, &m_bAbort, &left)
                             : place.from.copyFile(find.nativeName, place.to, place.targetName, failIfExists,
                                                   &m_Locks, &current, &m_bAbort);
        // A named pipe, a socket or a device is not copied (reading a pipe might never end): the
        // question says what it is rather than what the call could not do.
        return err == EOPNOTSUPP && platform::isSpecialFileMode(current.mode) ? platform::kErrorNotRegularFile : err;
    };
    for (;;) {
        int err = attempt();
        if (err == 0)
            break;
        // Cut off by Abort: nothing of the file was left, and it is not done.
        if (err == ECANCELED && m_bAbort)
            return;
        // The questions show the facts the try went by.
        if (find.kindOnly)
            SetCurrentFile(source, target, current);
        FileInfo existing;
        place.to.info(place.targetName, existing);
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
        // A copy that was made while its source changed is not in the way: the question says why.
        if (existing.exists && existing.readOnly && err != platform::kErrorChangedWhileCopied) {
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
            const bool cleared = place.to.setReadOnly(place.targetName, false) == 0;
            err = attempt();
            if (err == 0)
                break;
            if (err == ECANCELED && m_bAbort) {
                if (cleared)
                    place.to.setReadOnly(place.targetName, true);
                return;
            }
            // The old target is still there (a copy or move replaces it only when complete).
            if (cleared)
                place.to.setReadOnly(place.targetName, true);
        }
        if (m_bIgnoreAll)
            break;
        const int answer = AskFileError(err);
        if (answer == ANSWER_RETRY) {
            // The try is made again as if the last had not been: the copy it left goes, while no one
            // has changed it.
            if (err == platform::kErrorChangedWhileCopied)
                place.to.removeCopy(place.targetName, left);
            // The user may have made the missing target folder meanwhile.
            if (!place.to.isOpen())
                place.to.open(ParentFolder(target), true);
            continue;
        }
        if (answer == ANSWER_ABORT)
            return;
        break;
    }
    m_nBytesDone += uint64_t(current.size);
}
