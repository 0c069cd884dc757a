#include "platform/mappedfile.h"

#include "platform/errors.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The mappings alive now, for the SIGBUS handler, which may read nothing but atomics. A file mapped
// while every entry is taken is read into memory instead.
struct Slot {
    std::atomic<bool> used{false};
    std::atomic<uintptr_t> start{0};
    std::atomic<size_t> length{0};
    std::atomic<bool> damaged{false};
};
constexpr int kSlots = 64;
Slot g_slots[kSlots];
size_t g_pageSize = 4096;
struct sigaction g_previous;
std::once_flag g_installOnce;
bool g_installed = false;

// The bus error goes where it would have gone without us: to the handler there was before, or to
// the action it had. A signal sent by another process (or raised) is no read of ours; a default
// action ends the process once this handler returns, an ignored one is ignored. A fault of a read
// outside our mappings that nothing else handles runs again under the default action, which ends
// the process as it would have without us (the kernel does not let a fault be ignored). The handler
// stays installed for our mappings, whatever came before.
void passOn(int signalNumber, siginfo_t *info, void *context, bool fault)
{
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction)
            g_previous.sa_sigaction(signalNumber, info, context);
        return;
    }
    const auto handler = g_previous.sa_handler;
    if (handler != SIG_DFL && handler != SIG_IGN) {
        handler(signalNumber);
        return;
    }
    if (handler == SIG_IGN && !fault)
        return;
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signalNumber, &fallback, nullptr);
    // Blocked while this handler runs: delivered, under the default action, as it returns.
    if (!fault)
        ::raise(signalNumber);
}

// A read of a page the file lost: an empty page of zeros takes its place, and the read goes on.
void onBusError(int signalNumber, siginfo_t *info, void *context)
{
    // errno is kept for the code the signal broke into.
    const int savedErrno = errno;
    // Only a fault (a positive code) has an address; a sent signal's codes are zero or below.
    const bool fault = info && info->si_code > 0;
    const uintptr_t address = fault ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    for (Slot &slot : g_slots) {
        const uintptr_t start = slot.start.load(std::memory_order_acquire);
        const size_t length = slot.length.load(std::memory_order_acquire);
        if (!fault || start == 0 || address < start || address - start >= length)
            continue;
        void *page = reinterpret_cast<void *>(address & ~uintptr_t(g_pageSize - 1));
        if (::mmap(page, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
            break;
        slot.damaged.store(true, std::memory_order_release);
        errno = savedErrno;
        return;
    }
    passOn(signalNumber, info, context, fault);
    errno = savedErrno;
}

void installHandler()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0)
        g_pageSize = size_t(page);
    struct sigaction action = {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    g_installed = ::sigaction(SIGBUS, &action, &g_previous) == 0;
}

int claimSlot()
{
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (g_slots[i].used.compare_exchange_strong(expected, true))
            return i;
    }
    return -1;
}

} // namespace

MappedFile::MappedFile(const QString &path)
{
    int error = 0;
    const int fd = openRegularFd(path, error);
    if (fd < 0) {
        const bool notRegular = error == EISDIR || error == kErrorNotRegularFile;
        m_Status = notRegular ? RegularFileRead::NotRegular : RegularFileRead::OpenFailed;
        m_nError = notRegular ? 0 : error;
        return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        m_nError = errno;
        ::close(fd);
        m_Status = RegularFileRead::ReadFailed;
        return;
    }
    if (st.st_size <= 0) {
        ::close(fd);
        m_Status = RegularFileRead::Ok;
        return;
    }
    std::call_once(g_installOnce, installHandler);
    const int slot = g_installed ? claimSlot() : -1;
    if (slot >= 0) {
        const size_t size = size_t(st.st_size);
        void *p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            ::close(fd);
            Slot &s = g_slots[slot];
            s.damaged.store(false);
            s.length.store(size, std::memory_order_release);
            s.start.store(reinterpret_cast<uintptr_t>(p), std::memory_order_release);
            m_nSlot = slot;
            m_pData = static_cast<const uint8_t *>(p);
            m_nSize = size;
            m_nMappedBytes = size;
            m_Status = RegularFileRead::Ok;
            return;
        }
        g_slots[slot].used.store(false);
    }
    ::close(fd);
    m_Status = readRegularFile(path, kMaxUnmappedBytes, m_Copy, &m_nError);
    m_pData = m_Copy.data();
    m_nSize = m_Copy.size();
}

MappedFile::~MappedFile()
{
    if (m_nSlot >= 0) {
        Slot &s = g_slots[m_nSlot];
        s.start.store(0, std::memory_order_release);
        s.length.store(0, std::memory_order_release);
        ::munmap(const_cast<uint8_t *>(m_pData), m_nMappedBytes);
        s.used.store(false);
    }
}

RegularFileRead MappedFile::status() const { return m_Status; }
int MappedFile::error() const { return m_nError; }
const uint8_t *MappedFile::data() const { return m_pData; }
size_t MappedFile::size() const { return m_nSize; }
bool MappedFile::isMapped() const { return m_nSlot >= 0; }

bool MappedFile::overwrite(size_t offset, const uint8_t *bytes, size_t length)
{
    if (offset > m_nSize || length > m_nSize - offset)
        return false;
    if (!isMapped()) {
        std::memcpy(m_Copy.data() + offset, bytes, length);
        return true;
    }
    // The pages written become private copies; the rest of the mapping still reads the file.
    auto *mapped = const_cast<uint8_t *>(m_pData);
    const uintptr_t first = (uintptr_t(mapped) + offset) & ~uintptr_t(g_pageSize - 1);
    const size_t span = uintptr_t(mapped) + offset + length - first;
    if (::mprotect(reinterpret_cast<void *>(first), span, PROT_READ | PROT_WRITE) != 0)
        return false;
    std::memcpy(mapped + offset, bytes, length);
    ::mprotect(reinterpret_cast<void *>(first), span, PROT_READ);
    return true;
}

bool MappedFile::damaged() const
{
    return m_nSlot >= 0 && g_slots[m_nSlot].damaged.load(std::memory_order_acquire);
}

} // namespace platform
