#include "platform/fs/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

// A slot is free (0), being filled (1) or holds a name (2). The handler
// reads only slots in state 2, whose name is complete.
enum SlotState : int { kFree = 0, kFilling = 1, kHeld = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

Slot g_slots[TemporaryFiles::kSlots];

// With several threads writing, a signal handled on one thread must not
// sweep while another is between creating a file and recording it, nor let
// one be created after the sweep.
std::atomic<bool> g_terminating{false};
std::atomic<int> g_creating{0};

constexpr int kSignals[] = {SIGINT, SIGTERM};

void onTerminatingSignal(int sig) {
    const int savedErrno = errno;
    g_terminating.store(true);
    // A creation under way takes microseconds; the bound only guards against
    // a thread stopped by a debugger.
    for (long spins = 0; g_creating.load() != 0 && spins < 100'000'000; ++spins) {
    }
    TemporaryFiles::removeAll();
    // End the process as the signal would have: default action, re-raised.
    // The signal is blocked while its handler runs, so it arrives on return.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    errno = savedErrno;
    raise(sig);
}

// Only where the program left the default action: a program that handles
// the signals itself (or ignores them) keeps its own choice.
void installHandlers() {
    for (int sig : kSignals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
            old.sa_handler != SIG_DFL)
            continue;
        struct sigaction act {};
        act.sa_handler = onTerminatingSignal;
        sigemptyset(&act.sa_mask);
        for (int other : kSignals)
            sigaddset(&act.sa_mask, other);
        act.sa_flags = SA_RESTART;
        sigaction(sig, &act, nullptr);
    }
}

} // namespace

int TemporaryFiles::add(const char* path) {
    static std::once_flag once;
    std::call_once(once, installHandlers);
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!g_slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
            continue;
        std::memcpy(g_slots[i].path, path, length + 1);
        g_slots[i].state.store(kHeld, std::memory_order_release);
        return i;
    }
    return -1;
}

bool TemporaryFiles::beginCreate() {
    g_creating.fetch_add(1);
    if (!g_terminating.load())
        return true;
    g_creating.fetch_sub(1);
    return false;
}

void TemporaryFiles::endCreate() {
    g_creating.fetch_sub(1);
}

void TemporaryFiles::remove(int slot) {
    if (slot < 0 || slot >= kSlots)
        return;
    g_slots[slot].state.store(kFree, std::memory_order_release);
}

void TemporaryFiles::removeAll() {
    for (Slot& s : g_slots)
        if (s.state.load(std::memory_order_acquire) == kHeld)
            ::unlink(s.path);
}

int TemporaryFiles::count() {
    int n = 0;
    for (const Slot& s : g_slots)
        n += s.state.load(std::memory_order_acquire) == kHeld ? 1 : 0;
    return n;
}

} // namespace platform
