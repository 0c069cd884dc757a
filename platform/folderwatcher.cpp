#include "platform/folderwatcher.h"

#include "platform/names.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

struct FolderWatcher::State
{
    // Written by the user-interface thread under the mutex; the thread copies it when it re-arms.
    std::mutex mutex;
    QString folder;
    // Read and written by both threads.
    std::atomic<int> changes{0};
    std::atomic<bool> gone{false};
    std::atomic<bool> armed{false};
    std::atomic<bool> stop{false};
    // Fixed for the life of the state.
    int wakeFd = -1;
    int inotifyFd = -1;

    ~State()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
        if (inotifyFd >= 0)
            ::close(inotifyFd);
    }

    void wake() const
    {
        if (wakeFd >= 0) {
            const uint64_t one = 1;
            (void)!::write(wakeFd, &one, sizeof one);
        }
    }
};

namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
                                | IN_ONLYDIR;

void run(std::shared_ptr<FolderWatcher::State> state)
{
    int wd = -1;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        pollfd fds[2] = {{state->wakeFd, POLLIN, 0}, {state->inotifyFd, POLLIN, 0}};
        const int n = ::poll(fds, wd >= 0 ? 2 : 1, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // The wake event wins when both are ready: a new folder makes the old one's changes moot.
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            (void)!::read(state->wakeFd, &count, sizeof count);
            if (state->stop.load())
                break;
            if (wd >= 0)
                ::inotify_rm_watch(state->inotifyFd, wd);
            QString folder;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                folder = state->folder;
            }
            wd = folder.isEmpty() ? -1 : ::inotify_add_watch(state->inotifyFd, toNativeName(folder).constData(), kWatchMask);
            state->changes.store(0);
            state->gone.store(false);
            state->armed.store(wd >= 0);
            continue;
        }
        if (wd < 0 || !(fds[1].revents & POLLIN))
            continue;
        const ssize_t got = ::read(state->inotifyFd, buffer, sizeof buffer);
        if (got <= 0)
            continue;
        int counted = 0;
        for (ssize_t off = 0; off < got;) {
            const auto *ev = reinterpret_cast<const inotify_event *>(buffer + off);
            off += ssize_t(sizeof(inotify_event) + ev->len);
            // The kernel's queue ran over: some changes were lost, so count one for all of them.
            if (ev->mask & IN_Q_OVERFLOW) {
                ++counted;
                continue;
            }
            // Events of a watch removed at the last re-arm belong to the previous folder.
            if (ev->wd != wd)
                continue;
            if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                state->gone.store(true);
                ++counted;
            } else if (ev->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) {
                ++counted;
            }
        }
        if (state->gone.load() && wd >= 0) {
            // The kernel has dropped the watch with the folder; nothing more comes from it.
            ::inotify_rm_watch(state->inotifyFd, wd);
            wd = -1;
            state->armed.store(false);
        }
        if (counted)
            state->changes.fetch_add(counted);
    }
    if (wd >= 0)
        ::inotify_rm_watch(state->inotifyFd, wd);
}

} // namespace

FolderWatcher::FolderWatcher()
    : m_pState(std::make_shared<State>())
{
    m_pState->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_pState->inotifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (m_pState->wakeFd < 0 || m_pState->inotifyFd < 0)
        return; // no watching: the lists are still refreshed by hand
    try {
        m_Thread = std::thread(run, m_pState);
    } catch (const std::system_error &) {
        // No thread to be had: the folder is simply not watched.
    }
}

FolderWatcher::~FolderWatcher()
{
    m_pState->stop.store(true);
    m_pState->wake();
    if (m_Thread.joinable())
        m_Thread.join();
}

void FolderWatcher::watch(const QString &folder)
{
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        m_pState->folder = folder;
    }
    m_pState->armed.store(false);
    m_pState->wake();
}

int FolderWatcher::takeChanges()
{
    return m_pState->changes.exchange(0);
}

int FolderWatcher::pendingChanges() const
{
    return m_pState->changes.load();
}

bool FolderWatcher::folderGone() const
{
    return m_pState->gone.load();
}

bool FolderWatcher::armed() const
{
    return m_pState->armed.load();
}

} // namespace platform
