#include "platform/parallelrange.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// One call of runBands: the bands still to take and those done.
struct BandJob {
    const std::function<void(uint32_t)> *work = nullptr;
    uint32_t bands = 0;
    std::atomic<uint32_t> next{0};
    uint32_t done = 0;  // under the pool's mutex
};

// Threads kept waiting for bands, started on first use and stopped at exit. Waking them all is one
// call; starting threads for every job would cost a good part of a small job.
class BandPool
{
public:
    static BandPool &instance()
    {
        static BandPool pool;
        return pool;
    }

    ~BandPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

    // False when another job holds the pool; the caller then does the work alone.
    bool run(uint32_t bands, const std::function<void(uint32_t)> &work)
    {
        std::unique_lock<std::mutex> busy(m_busy, std::try_to_lock);
        if (!busy.owns_lock())
            return false;
        auto job = std::make_shared<BandJob>();
        job->work = &work;
        job->bands = bands;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            startThreads();
            m_job = job;
            ++m_generation;
        }
        m_wake.notify_all();
        take(*job);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, [&] { return job->done == job->bands; });
        m_job.reset();
        return true;
    }

private:
    BandPool() = default;

    void startThreads()
    {
        if (!m_threads.empty())
            return;
        const unsigned count = std::min(std::max(1u, std::thread::hardware_concurrency()), 16u) - 1;
        for (unsigned i = 0; i < count; ++i)
            m_threads.emplace_back([this] { serve(); });
    }

    void serve()
    {
        uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<BandJob> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || (m_job && m_generation != seen); });
                if (m_stop)
                    return;
                seen = m_generation;
                job = m_job;
            }
            take(*job);
        }
    }

    // Takes bands until none is left. A thread that wakes only after the last band was taken finds
    // nothing to do.
    void take(BandJob &job)
    {
        for (uint32_t band; (band = job.next.fetch_add(1)) < job.bands;) {
            (*job.work)(band);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (++job.done == job.bands)
                m_finished.notify_all();
        }
    }

    std::mutex m_busy;  // one job at a time
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::shared_ptr<BandJob> m_job;
    uint64_t m_generation = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace

void runBands(uint32_t bands, const std::function<void(uint32_t band)> &work)
{
    if (bands > 1 && BandPool::instance().run(bands, work))
        return;
    for (uint32_t band = 0; band < bands; ++band)
        work(band);
}

} // namespace platform
