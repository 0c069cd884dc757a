// CCopyAhead: a few helper threads that copy a folder's files ahead of the engine's ordered walk, each
// copy written unnamed and named by its helper once whole, so that the kernel works on several files
// at once, which for small files is most of the time they take. They work only in folders the copy
// itself made, where nothing of the user's can be under any name. The walk queues the files it will
// come to and takes each copy in its own order: only then does it count, and the questions stay the
// walk's, one at a time. A copy the walk drops instead (after an Abort, or a full disk) is taken back:
// a prepared one goes unnamed, a named one is removed while its name still holds the file made, as the
// helper left it: one that someone has written to since (while a question was open, say) stays.
#pragma once

#include "platform/fileio.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class CCopyAhead
{
public:
    // Copies are of new files only (fail-if-exists), and stop as Folder::copyFile does when abort is set.
    explicit CCopyAhead(const std::atomic<bool> &abort);
    ~CCopyAhead();
    CCopyAhead(const CCopyAhead &) = delete;
    CCopyAhead &operator=(const CCopyAhead &) = delete;

    // False when no helper thread could be had: the walk then copies on its own.
    bool Start();

    // Queues the copy of `name` in `from` to `targetName` in `to`; the folders and names must stay until
    // the copy has been taken or dropped. Returns its ticket.
    uint64_t Queue(const platform::Folder &from, const platform::Folder &to, const QByteArray &name,
                   const QByteArray &targetName);
    // Waits for a queued copy and gives its result and the source's facts as it went by them; 0 means
    // the copy is in place under its name. A copy not begun, or not yet named, once abort was set gives
    // ECANCELED and leaves nothing.
    int Take(uint64_t ticket, platform::FileInfo &found);
    // Waits for a queued copy and takes it back: nothing of it stays.
    void Drop(uint64_t ticket);
    // How many queued copies have not been taken.
    int Untaken() const;

    // How many copies a folder's walk keeps queued ahead of the one it waits for: enough to keep the
    // helpers busy, few enough to waste little when an Abort or an answer drops them.
    static constexpr int kAhead = 32;
    // How many may be queued in all: each copy holds descriptors while a helper works on it, and a
    // deep tree has a folder walk at every level.
    static constexpr int kMostUntaken = 128;

private:
    static constexpr unsigned kHelpers = 4;
    struct Job
    {
        const platform::Folder *from = nullptr;
        const platform::Folder *to = nullptr;
        const QByteArray *name = nullptr;
        const QByteArray *targetName = nullptr;
        bool done = false;
        bool taken = false;
        int result = 0;
        platform::FileInfo found;
        // Of the named copy, to check its name against before taking it back.
        platform::CopyStamp stamp;
    };
    void Helper();
    // Waits for the job of `ticket` (m_lock held) and retires it.
    Job Finish(std::unique_lock<std::mutex> &hold, uint64_t ticket);

    const std::atomic<bool> &m_abort;
    mutable std::mutex m_lock;
    std::condition_variable m_changed; // a job was queued, a job was done, or the end was asked
    // Behind m_lock: the jobs by ticket, m_first being the ticket of the front one; m_next the ticket
    // of the oldest job no helper has begun.
    std::deque<Job> m_jobs;
    uint64_t m_first = 0;
    uint64_t m_next = 0;
    int m_untaken = 0;
    bool m_stop = false;
    std::vector<std::thread> m_helpers;
};
