// FolderWatcher: watches one folder for entries created, deleted and moved in or out, and for the
// folder itself being deleted or moved, on a thread of its own. Writes to existing files, time and
// permission changes do not count, and subfolders are not watched.
#pragma once

#include <QString>

#include <memory>
#include <thread>

namespace platform {

class FolderWatcher
{
public:
    FolderWatcher();
    // Stops the thread and joins it: the thread never waits for anyone but its own wake event, so
    // the join returns at once.
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher &) = delete;
    FolderWatcher &operator=(const FolderWatcher &) = delete;

    // Watches this folder from now on (an empty path watches nothing). The changes counted for the
    // previous folder are dropped once the thread has re-armed.
    void watch(const QString &folder);

    // The changes seen since the last TakeChanges or re-arm, and clears the count.
    int takeChanges();
    int pendingChanges() const;
    // Whether the watched folder itself was deleted or moved away since it was armed.
    bool folderGone() const;
    // Whether the folder could be watched (false for a missing folder or one that refuses it).
    bool armed() const;

    struct State;

private:
    // Shared with the thread, so that it stays valid whatever the order of the two ends.
    std::shared_ptr<State> m_pState;
    std::thread m_Thread;
};

} // namespace platform
