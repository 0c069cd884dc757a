// A ring of buffers that one thread fills and several threads read, each block in the same order:
// one read of a file feeds several digests, each on a thread of its own, without a copy.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class BlockRing
{
public:
    BlockRing(unsigned slots, size_t slotSize, unsigned consumers);
    BlockRing(const BlockRing &) = delete;
    BlockRing &operator=(const BlockRing &) = delete;

    size_t slotSize() const { return m_slotSize; }

    // Producer side, one thread. The next slot to fill, once every consumer is done with it.
    unsigned char *nextFree();
    // Hands the slot from nextFree() to every consumer; a length of 0 ends the stream.
    void publish(size_t length);
    // Ends the stream at once, from the producer: the consumers take no further block, not even
    // those already published.
    void stop();

    // Consumer side, consumer c on its own thread. The next block, once published; false at the end
    // of the stream or after stop(). Each block taken is handed back with release() when read.
    bool nextBlock(unsigned c, const unsigned char *&data, size_t &length);
    void release(unsigned c);

private:
    // Each counter on a cache line of its own: the producer and every consumer write their own.
    struct alignas(64) Counter
    {
        std::atomic<uint32_t> value{0};
        // For the consumer counters: the producer waits for the count to reach wanted. It waits for
        // half the ring at a time, and only the release that reaches it wakes the producer: a wake-up
        // per block would cost the slowest consumer a system call each time.
        std::atomic<uint32_t> wanted{0};
        std::atomic<bool> waiting{false};
    };
    struct Slot
    {
        unsigned char *data = nullptr;
        size_t length = 0;
    };

    // The counters run on modulo 2^32; only differences smaller than the ring are ever taken.
    const unsigned m_slots;
    const size_t m_slotSize;
    const unsigned m_consumers;
    std::unique_ptr<unsigned char[]> m_storage;
    std::unique_ptr<Slot[]> m_ring;      // slot lengths: written by the producer before it publishes
    Counter m_produced;                  // written by the producer only; blocks published so far
    std::unique_ptr<Counter[]> m_taken;  // m_taken[c]: written by consumer c only; blocks released
    std::atomic<bool> m_stopped{false};
};

} // namespace platform
