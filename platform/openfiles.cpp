#include "platform/openfiles.h"

#include <sys/resource.h>

namespace platform {

namespace {

// Set once, at start, before any thread is started; read in child processes.
struct rlimit g_started = {};
bool g_raised = false;

} // namespace

void raiseOpenFileLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    if (!g_raised) {
        g_started = limit;
        g_raised = true;
    }
    if (limit.rlim_cur >= limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

void restoreOpenFileLimit()
{
    if (!g_raised)
        return;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    limit.rlim_cur = g_started.rlim_cur < limit.rlim_max ? g_started.rlim_cur : limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

} // namespace platform
