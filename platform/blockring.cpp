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
        for (;;) {
            const uint32_t taken = m_taken[c].value.load(std::memory_order_acquire);
            if (produced - taken < m_slots)
                break;
            m_taken[c].value.wait(taken, std::memory_order_acquire);
        }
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
    m_taken[c].value.fetch_add(1, std::memory_order_release);
    m_taken[c].value.notify_one();
}

} // namespace platform
