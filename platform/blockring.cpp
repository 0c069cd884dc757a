#include "platform/blockring.h"

namespace platform {

BlockRing::BlockRing(unsigned slots, size_t slotSize, unsigned consumers)
    : m_slots(slots)
    , m_slotSize(slotSize)
    , m_consumers(consumers)
    , m_storage(new unsigned char[size_t(slots) * slotSize])
    , m_ring(new Slot[slots])
    , m_taken(new Counter[consumers])
{
    for (unsigned i = 0; i < slots; ++i)
        m_ring[i].data = m_storage.get() + size_t(i) * slotSize;
}

unsigned char *BlockRing::nextFree()
{
    const uint32_t produced = m_produced.value.load(std::memory_order_relaxed);
    for (unsigned c = 0; c < m_consumers; ++c) {
        Counter &counter = m_taken[c];
        if (produced - counter.value.load(std::memory_order_acquire) < m_slots)
            continue;
        // Full: wait until this consumer has freed half the ring. The flag and the count are read in
        // opposite orders on the two sides (all sequentially consistent), so either the consumer
        // sees the flag and wakes this thread, or this thread sees the count reached.
        const uint32_t target = produced - m_slots + (m_slots + 1) / 2;
        counter.wanted.store(target, std::memory_order_seq_cst);
        counter.waiting.store(true, std::memory_order_seq_cst);
        for (;;) {
            const uint32_t taken = counter.value.load(std::memory_order_seq_cst);
            if (int32_t(taken - target) >= 0)
                break;
            counter.value.wait(taken, std::memory_order_seq_cst);
        }
        counter.waiting.store(false, std::memory_order_relaxed);
    }
    return m_ring[produced % m_slots].data;
}

void BlockRing::publish(size_t length)
{
    const uint32_t produced = m_produced.value.load(std::memory_order_relaxed);
    m_ring[produced % m_slots].length = length;
    m_produced.value.store(produced + 1, std::memory_order_release);
    m_produced.value.notify_all();
}

void BlockRing::stop()
{
    m_stopped.store(true, std::memory_order_release);
    // A change of the counter wakes a consumer that waits on it; it then sees the stop.
    m_produced.value.fetch_add(1, std::memory_order_release);
    m_produced.value.notify_all();
}

bool BlockRing::nextBlock(unsigned c, const unsigned char *&data, size_t &length)
{
    const uint32_t taken = m_taken[c].value.load(std::memory_order_relaxed);
    for (;;) {
        const uint32_t produced = m_produced.value.load(std::memory_order_acquire);
        if (m_stopped.load(std::memory_order_acquire))
            return false;
        if (produced != taken)
            break;
        m_produced.value.wait(produced, std::memory_order_acquire);
    }
    const Slot &slot = m_ring[taken % m_slots];
    if (slot.length == 0)
        return false;
    data = slot.data;
    length = slot.length;
    return true;
}

void BlockRing::release(unsigned c)
{
    Counter &counter = m_taken[c];
    const uint32_t taken = counter.value.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (counter.waiting.load(std::memory_order_seq_cst) && taken == counter.wanted.load(std::memory_order_relaxed))
        counter.value.notify_one();
}

} // namespace platform
