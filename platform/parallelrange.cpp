#include "platform/parallelrange.h"

#include <atomic>
#include <chrono>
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
    std::atomic<uint32_t> done{0};
};

// Threads kept waiting for bands, started on first use and stopped at exit. Starting threads for
// every job would cost a good part of a small job, and so would waking them through a lock they
// then queue for: they wait on the job counter itself.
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
        m_stop.store(true);
        m_generation.fetch_add(1);
        m_generation.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

    // False when another job holds the pool; the caller then does the work alone.
    bool run(uint32_t bands, const std::function<void(uint32_t)> &work)
    {
        std::unique_lock<std::mutex> busy(m_busy, std::try_to_lock);
        if (!busy.owns_lock())
            return false;
        startThreads();
        auto job = std::make_shared<BandJob>();
        job->work = &work;
        job->bands = bands;
        m_job.store(job);
        m_generation.fetch_add(1);
        m_generation.notify_all();
        take(*job);
        for (uint32_t done = job->done.load(); done != bands; done = job->done.load())
            job->done.wait(done);
        m_job.store(nullptr);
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
        uint32_t seen = 0;
        for (;;) {
            // Jobs come in runs (the passes of one resample, then the colour conversion): a thread
            // that looks again for a moment before it sleeps takes the next one without being woken.
            for (auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
                 m_generation.load() == seen && std::chrono::steady_clock::now() < until;)
                std::this_thread::yield();
            m_generation.wait(seen);
            seen = m_generation.load();
            if (m_stop.load())
                return;
            if (const std::shared_ptr<BandJob> job = m_job.load())
                take(*job);
        }
    }

    // Takes bands until none is left. A thread that comes late finds nothing to do, or the job
    // already gone.
    static void take(BandJob &job)
    {
        for (uint32_t band; (band = job.next.fetch_add(1)) < job.bands;) {
            (*job.work)(band);
            if (job.done.fetch_add(1) + 1 == job.bands)
                job.done.notify_all();
        }
    }

    std::mutex m_busy;  // one job at a time; its holder alone starts the threads
    std::atomic<std::shared_ptr<BandJob>> m_job;  // the job of the holder of m_busy, or none
    std::atomic<uint32_t> m_generation{0};  // counts the jobs handed out; the threads wait on it
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;  // under m_busy, and in the destructor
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
