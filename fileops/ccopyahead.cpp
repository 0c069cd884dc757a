/*
 * Runs queued file copies on helper threads while the caller collects the results in its own
 * order. One mutex guards a deque in which a job's ticket is m_first plus its position, and one
 * condition variable wakes helpers and caller alike. Helpers begin jobs in ticket order and copy
 * with the lock released; Take or Drop then waits for the result and retires the job. Each ticket
 * goes to one of the two, once, and the wait can end only if Start got a helper running.
 */
#include "fileops/ccopyahead.h"

#include <system_error>

CCopyAhead::CCopyAhead(const std::atomic<bool> &abort)
    : m_abort(abort)
{
}

CCopyAhead::~CCopyAhead()
{
    {
        std::lock_guard hold(m_lock);
        // Set under the lock, so that a helper between its check and its sleep cannot miss the
        // wake-up. A helper in mid-copy finishes that job first; jobs not begun are left.
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread &helper : m_helpers)
        helper.join();
}

bool CCopyAhead::Start()
{
    if (!m_helpers.empty())
        return true;
    for (unsigned i = 0; i < kHelpers; ++i) {
        try {
            m_helpers.emplace_back([this] { Helper(); });
        } catch (const std::system_error &) {
            break;
        }
    }
    return !m_helpers.empty();
}

uint64_t CCopyAhead::Queue(const platform::Folder &from, const platform::Folder &to, const QByteArray &name,
                           const QByteArray &targetName)
{
    uint64_t ticket;
    {
        std::lock_guard hold(m_lock);
        ticket = m_first + m_jobs.size();
        Job &job = m_jobs.emplace_back();
        job.from = &from;
        job.to = &to;
        job.name = &name;
        job.targetName = &targetName;
        ++m_untaken;
    }
    m_changed.notify_all();
    return ticket;
}

int CCopyAhead::Untaken() const
{
    std::lock_guard hold(m_lock);
    return m_untaken;
}

CCopyAhead::Job CCopyAhead::Finish(std::unique_lock<std::mutex> &hold, uint64_t ticket)
{
    m_changed.wait(hold, [&] { return m_jobs[size_t(ticket - m_first)].done; });
    Job &job = m_jobs[size_t(ticket - m_first)];
    Job finished = std::move(job);
    // A job behind the front keeps its slot, so the positions of the others hold: with 5, 6 and 7
    // queued, taking 7 pops nothing, 5 pops itself, and 6 pops 6 and 7.
    job.taken = true;
    --m_untaken;
    // A walk takes the tickets of a folder in order, but those of a subfolder before the rest of its
    // parent's: the front goes once it is taken.
    while (!m_jobs.empty() && m_jobs.front().taken) {
        m_jobs.pop_front();
        ++m_first;
    }
    return finished;
}

int CCopyAhead::Take(uint64_t ticket, platform::FileInfo &found)
{
    std::unique_lock hold(m_lock);
    Job job = Finish(hold, ticket);
    found = std::move(job.found);
    return job.result;
}

void CCopyAhead::Drop(uint64_t ticket)
{
    std::unique_lock hold(m_lock);
    const Job job = Finish(hold, ticket);
    // The removal works on a local copy of the job, so helpers need not wait for it.
    hold.unlock();
    if (job.result == 0)
        job.to->removeCopy(*job.targetName, job.stamp, m_abort.load());
}

void CCopyAhead::Helper()
{
    std::unique_lock hold(m_lock);
    for (;;) {
        m_changed.wait(hold, [&] { return m_stop || m_next < m_first + m_jobs.size(); });
        if (m_stop)
            return;
        if (m_next < m_first)
            m_next = m_first;
        Job &job = m_jobs[size_t(m_next - m_first)];
        ++m_next;
        // The deque only grows at the back and loses taken jobs at the front: this one stays.
        hold.unlock();
        platform::FileInfo found;
        platform::CopyStamp stamp;
        int result = ECANCELED;
        if (!m_abort) {
            platform::PreparedCopy prepared;
            result = job.from->prepareCopy(*job.name, *job.to, *job.targetName, prepared, &found, &m_abort);
            // An Abort that comes after this is taken back by the walk's Drop.
            if (result == 0)
                result = m_abort ? ECANCELED : prepared.name(&stamp);
        }
        hold.lock();
        job.found = std::move(found);
        job.stamp = stamp;
        job.result = result;
        job.done = true;
        // Idle helpers wait on the same condition, so a single wake-up could go to one of them
        // instead of the caller waiting for this job.
        m_changed.notify_all();
    }
}
