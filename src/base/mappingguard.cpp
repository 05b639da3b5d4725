/*
 * Keeps a table of guarded address ranges that a SIGBUS handler consults. A guard enters its range
 * on construction and clears it on destruction; a fault inside a range gets a page of blanks in
 * place of the lost one, and other faults go to the handler installed before.
 */
#include "base/mappingguard.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Atomic, because the handler reads the table without slotsLock: waiting for a mutex in a signal
// handler could deadlock.
struct Range
{
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
};

// More mappings at once than any page turn, search and chapter scan together make.
std::array<Range, 64> ranges;
std::mutex slotsLock;
struct sigaction previous;

bool coversAddress(std::uintptr_t address)
{
    for (const Range &range : ranges) {
        if (address >= range.begin.load() && address < range.end.load())
            return true;
    }
    return false;
}

void onBusError(int signal, siginfo_t *info, void *context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (coversAddress(address)) {
        const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
        // Rounds down to the page start: with 4096-byte pages, 0x5123 becomes 0x5000.
        void *page = reinterpret_cast<void *>(address & ~(pageSize - 1));
        // MAP_FIXED replaces the faulting page in place, so the interrupted read succeeds when it
        // is run again after the return. If mmap() fails, the signal is passed on below.
        if (mmap(page, pageSize, PROT_READ | PROT_WRITE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS,
                 -1, 0) != MAP_FAILED) {
            std::memset(page, ' ', pageSize);
            // Writable only for the fill; afterwards the page is read-only.
            mprotect(page, pageSize, PROT_READ);
            return;
        }
    }
    // Not ours: as if no handler of ours were there.
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
}

void installHandler()
{
    struct sigaction action = {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previous);
}

} // namespace

MappingGuard::MappingGuard(const void *begin, qsizetype size)
{
    static std::once_flag installed;
    std::call_once(installed, installHandler);
    const std::lock_guard lock(slotsLock);
    for (int slot = 0; slot < int(ranges.size()); ++slot) {
        if (ranges[slot].end.load() != 0)
            continue;
        const auto start = reinterpret_cast<std::uintptr_t>(begin);
        // begin goes in first: while end is 0 the range covers nothing, so the handler cannot
        // match a half-written entry. With all 64 slots taken m_slot stays -1.
        ranges[slot].begin.store(start);
        ranges[slot].end.store(start + std::uintptr_t(size));
        m_slot = slot;
        return;
    }
}

MappingGuard::~MappingGuard()
{
    if (m_slot < 0)
        return;
    const std::lock_guard lock(slotsLock);
    // end is cleared first; with begin at 0 and end still set, the range would cover every lower
    // address.
    ranges[m_slot].end.store(0);
    ranges[m_slot].begin.store(0);
}
