// CCopyAhead: a few helper threads that copy the files of a folder ahead of the engine's ordered walk.
// The walk queues the files it will come to and takes each result in its own order, so that progress,
// questions and every answer stay those of a copy made one file after the other; meanwhile the
// kernel works on several files at once, which for small files is most of the time they take.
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
    // the copy has been taken. Returns its ticket.
    uint64_t Queue(const platform::Folder &from, const platform::Folder &to, const QByteArray &name,
                   const QByteArray &targetName);
    // Waits for a queued copy and gives its result and the source's facts as it went by them. A copy
    // not begun once abort was set gives ECANCELED without being tried.
    int Take(uint64_t ticket, platform::FileInfo &found);

    // How many copies a walk keeps queued ahead of the one it waits for: enough to keep the helpers
    // busy, few enough that an Abort or an answer finds little copied beyond the file asked about.
    static constexpr int kAhead = 32;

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
    };
    void Helper();

    const std::atomic<bool> &m_abort;
    std::mutex m_lock;
    std::condition_variable m_changed; // a job was queued, a job was done, or the end was asked
    // Behind m_lock: the jobs by ticket, m_first being the ticket of the front one; m_next the ticket
    // of the oldest job no helper has begun.
    std::deque<Job> m_jobs;
    uint64_t m_first = 0;
    uint64_t m_next = 0;
    bool m_stop = false;
    std::vector<std::thread> m_helpers;
};
