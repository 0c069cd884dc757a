#include "platform/freespacequery.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

// Shared by the asking thread and the worker; everything behind the mutex. The callbacks and their
// context pointers are touched on the user-interface thread only.
struct FreeSpaceQuery::State
{
    QString folder;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    FreeSpace result;
    struct Waiter
    {
        QPointer<QObject> context;
        std::function<void(const FreeSpace &)> callback;
    };
    std::vector<Waiter> waiters;
};

namespace {

std::mutex g_Mutex; // guards the three below
FreeSpaceQuery::Hook g_Hook;
QHash<QString, std::weak_ptr<FreeSpaceQuery::State>> g_Running;
// The object the workers post their answers to; null once the application is going. A worker may
// outlive everything (a hung statvfs), so it never touches an object of the caller's.
QObject *g_Receiver = nullptr;

QObject *Receiver()
{
    std::lock_guard lock(g_Mutex);
    if (!g_Receiver && QCoreApplication::instance()) {
        g_Receiver = new QObject(QCoreApplication::instance());
        QObject::connect(g_Receiver, &QObject::destroyed, [] {
            std::lock_guard inner(g_Mutex);
            g_Receiver = nullptr;
        });
    }
    return g_Receiver;
}

// On the user-interface thread: each waiter whose context is still there gets the answer.
void Deliver(const std::shared_ptr<FreeSpaceQuery::State> &state)
{
    std::vector<FreeSpaceQuery::State::Waiter> waiters;
    FreeSpace result;
    {
        std::lock_guard lock(state->mutex);
        waiters.swap(state->waiters);
        result = state->result;
    }
    for (const auto &w : waiters)
        if (w.context)
            w.callback(result);
}

void PostDelivery(const std::shared_ptr<FreeSpaceQuery::State> &state)
{
    std::lock_guard lock(g_Mutex);
    if (g_Receiver)
        QMetaObject::invokeMethod(g_Receiver, [state] { Deliver(state); }, Qt::QueuedConnection);
}

void Run(std::shared_ptr<FreeSpaceQuery::State> state)
{
    FreeSpaceQuery::Hook hook;
    {
        std::lock_guard lock(g_Mutex);
        hook = g_Hook;
    }
    const FreeSpace result = hook ? hook(state->folder) : statFreeSpace(state->folder);
    bool anyWaiter = false;
    {
        std::lock_guard lock(state->mutex);
        state->result = result;
        state->finished = true;
        anyWaiter = !state->waiters.empty();
    }
    state->done.notify_all();
    {
        std::lock_guard lock(g_Mutex);
        const auto it = g_Running.find(state->folder);
        if (it != g_Running.end() && it->lock() == state)
            g_Running.erase(it);
    }
    if (anyWaiter)
        PostDelivery(state);
}

} // namespace

FreeSpaceQuery::FreeSpaceQuery(const QString &folder)
{
    Receiver();
    {
        std::lock_guard lock(g_Mutex);
        if (const auto running = g_Running.value(folder).lock()) {
            m_pState = running;
            return;
        }
        m_pState = std::make_shared<State>();
        m_pState->folder = folder;
        g_Running.insert(folder, m_pState);
    }
    try {
        std::thread(Run, m_pState).detach();
    } catch (const std::system_error &) {
        // No thread to be had (the process is at its limit): the query fails rather than block.
        {
            std::lock_guard lock(g_Mutex);
            g_Running.remove(folder);
        }
        std::lock_guard lock(m_pState->mutex);
        m_pState->finished = true;
    }
}

bool FreeSpaceQuery::waitUntil(std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock lock(m_pState->mutex);
    return m_pState->done.wait_until(lock, deadline, [this] { return m_pState->finished; });
}

FreeSpace FreeSpaceQuery::result() const
{
    std::lock_guard lock(m_pState->mutex);
    return m_pState->finished ? m_pState->result : FreeSpace();
}

void FreeSpaceQuery::whenDone(QObject *context, std::function<void(const FreeSpace &)> done) const
{
    bool finished = false;
    {
        std::lock_guard lock(m_pState->mutex);
        m_pState->waiters.push_back({QPointer<QObject>(context), std::move(done)});
        finished = m_pState->finished;
    }
    // The worker posts only for the waiters it saw; one that came after the answer is posted here.
    if (finished)
        PostDelivery(m_pState);
}

void FreeSpaceQuery::setHook(Hook hook)
{
    std::lock_guard lock(g_Mutex);
    g_Hook = std::move(hook);
}

} // namespace platform
