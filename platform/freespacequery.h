// FreeSpaceQuery: the free and whole space of a folder's file system, asked on a thread of its own,
// so that a server that does not answer (a share, a stalled FUSE mount) never holds up the caller.
// The caller waits as long as it likes and, when the answer is late, has it delivered later.
#pragma once

#include "platform/volumes.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace platform {

class FreeSpaceQuery
{
public:
    // Starts the query; one already running for the same folder is joined instead of asked again, so
    // a hung server costs one thread a folder, however often the user clicks.
    explicit FreeSpaceQuery(const QString &folder);

    // True once the answer is in; waits for it until the deadline.
    bool waitUntil(std::chrono::steady_clock::time_point deadline) const;
    bool wait(std::chrono::milliseconds timeout) const { return waitUntil(std::chrono::steady_clock::now() + timeout); }
    // The answer; not ok while it is not in.
    FreeSpace result() const;
    // Calls done on the user-interface thread with the answer when it comes (queued, also when it is
    // in already). Nothing is called when context is gone by then. Call it on that thread.
    void whenDone(QObject *context, std::function<void(const FreeSpace &)> done) const;

    // Tests stand in for the file system here: while a hook is set the worker calls it in place of
    // statvfs (on the worker's thread). An empty function asks the file system again.
    using Hook = std::function<FreeSpace(const QString &folder)>;
    static void setHook(Hook hook);

    struct State;

private:
    std::shared_ptr<State> m_pState;
};

// How long the panels wait for an answer before they show the figures later: far above what a
// local file system takes, far below what a user notices.
constexpr std::chrono::milliseconds kFreeSpaceWait{200};

} // namespace platform
