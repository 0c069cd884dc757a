// Running one loop over rows of a picture on several threads: the rows are cut into as many bands as
// there are processors (at most 16), and a job too small to pay for the threads stays on the caller's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace platform {

// Runs body(first, last) over bands of [0, n) side by side and returns when all are done. A band
// gets at least minWork of work, counted as workPerItem for each of its items.
template <class F>
void parallelRange(uint32_t n, uint64_t workPerItem, uint64_t minWork, F body)
{
    const uint64_t total = uint64_t(n) * workPerItem;
    unsigned threads = std::min(std::max(1u, std::thread::hardware_concurrency()), 16u);
    threads = unsigned(std::min<uint64_t>(threads, std::max<uint64_t>(1, total / std::max<uint64_t>(minWork, 1))));
    threads = std::min(threads, std::max(1u, n));
    if (threads <= 1) {
        body(0u, n);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    const uint32_t chunk = (n + threads - 1) / threads;
    for (unsigned t = 1; t < threads; ++t) {
        const uint32_t first = std::min(n, t * chunk), last = std::min(n, first + chunk);
        pool.emplace_back([=] { body(first, last); });
    }
    body(0u, std::min(n, chunk));
    for (std::thread &th : pool)
        th.join();
}

} // namespace platform
