// Running one loop over rows of a picture on several threads: the rows are cut into as many bands as
// there are processors (at most 16), and a job too small to pay for the threads stays on the caller's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>

namespace platform {

// Runs work(band) for every band in [0, bands) on the caller's thread and on threads kept waiting
// for such work, and returns when all are done. The caller takes bands too, so all of them are done
// even when no other thread is free.
void runBands(uint32_t bands, const std::function<void(uint32_t band)> &work);

// Runs body(first, last) over bands of [0, n) side by side and returns when all are done. A band
// gets at least minWork of work, counted as workPerItem for each of its items. There are a few bands
// for every processor, so that one held up by other work on the machine does not keep the rest
// waiting.
template <class F>
void parallelRange(uint32_t n, uint64_t workPerItem, uint64_t minWork, F body)
{
    const uint64_t total = uint64_t(n) * workPerItem;
    const unsigned processors = std::min(std::max(1u, std::thread::hardware_concurrency()), 16u);
    uint64_t bands = std::min<uint64_t>(total / std::max<uint64_t>(minWork, 1), uint64_t(processors) * 4);
    bands = std::min<uint64_t>(bands, n);
    if (processors <= 1 || bands <= 1) {
        body(0u, n);
        return;
    }
    const uint32_t chunk = uint32_t((n + bands - 1) / bands);
    runBands((n + chunk - 1) / chunk, [&](uint32_t band) { body(band * chunk, std::min(n, band * chunk + chunk)); });
}

} // namespace platform
