// Internal to platform/: the held locks of /proc/locks, read with plain system calls because the
// delete pass looks at them for every file.
#pragma once

#include <sys/sysmacros.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

// The text of /proc/locks in a per-thread buffer; false when it cannot be read.
bool readProcLocks(char *&text, long &length);

// Calls found(pid, device, inode) for every lock held (waiters left out; an OFD lock has pid -1)
// until it returns true; returns whether it did.
template<class Found>
bool scanProcLocks(Found found)
{
    char *text = nullptr;
    long length = 0;
    if (!readProcLocks(text, length))
        return false;
    // "1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF"; "1: -> FLOCK ..." is a waiter.
    for (char *line = text; line < text + length;) {
        char *end = static_cast<char *>(std::memchr(line, '\n', size_t(text + length - line)));
        if (!end)
            end = text + length;
        *end = '\0';
        char *p = std::strchr(line, ':');
        if (p && !std::strstr(p, "->")) {
            char *fields[5] = {};
            char *save = nullptr;
            int n = 0;
            for (char *tok = strtok_r(p + 1, " ", &save); tok && n < 5; tok = strtok_r(nullptr, " ", &save))
                fields[n++] = tok;
            unsigned major = 0, minor = 0;
            unsigned long long inode = 0;
            if (n == 5 && std::sscanf(fields[4], "%x:%x:%llu", &major, &minor, &inode) == 3
                && found(long(std::strtol(fields[3], nullptr, 10)), uint64_t(makedev(major, minor)), uint64_t(inode)))
                return true;
        }
        line = end + 1;
    }
    return false;
}

} // namespace platform
