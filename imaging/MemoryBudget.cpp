/*
 * Keeps two separate counts of memory: a per-thread budget that refuses and a process-wide pool
 * that makes threads wait. Scope and Hold change the thread-local state, and admit() adds up
 * picture, decoder, holds and operation against the limit before anything reaches the pool. What
 * passes goes to reserve(), which charges the thread's innermost Account and may block; release()
 * gives bytes back and wakes the waiters. Scopes, Holds and Accounts must end on the thread that
 * made them and in reverse order, because their destructors restore or adjust thread-local values.
 */
#include "imaging/MemoryBudget.h"

#include "imaging/Error.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <list>
#include <mutex>

namespace imaging {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

struct State {
    std::uint64_t limit = MemoryBudget::kDefaultBytes;
    const MemoryBudget::OperationBytes* operation = nullptr;
    std::uint64_t held = 0;
    std::uint64_t lastNeed = 0;
};

thread_local State tlsState;
thread_local MemoryBudget::Account* tlsAccount = nullptr;

// The process's memory, shared by every open account.
struct Pool {
    std::mutex mutex;
    std::condition_variable freed;
    // The sum of reserved_ over the open accounts; both sides change together under `mutex`.
    std::uint64_t reserved = 0;
    // In order of arrival, not of rank: reserve() compares order_ to find who goes next.
    std::list<MemoryBudget::Account*> waiting;
    // Apart from `mutex`, so a watch may ask waiting() while it is told.
    std::mutex watchMutex;
    std::list<const std::function<void()>*> watches;
};

Pool& pool() {
    static Pool p;
    return p;
}

// Saturates at kMax, so a sum too large to represent still compares as over a smaller limit
// instead of wrapping to a small number.
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
    return a > kMax - b ? kMax : a + b;
}

std::uint64_t multiply(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > kMax / b ? kMax : a * b;
}

bool refuse(std::uint64_t need) {
    tlsState.lastNeed = need;
    setLastError(Error::OverBudget);
    return false;
}

} // namespace

std::uint64_t MemoryBudget::pictureBytes(std::int64_t width, std::int64_t height, int bitsPerPixel) {
    if (width <= 0 || height <= 0)
        return 0;
    const auto w = static_cast<std::uint64_t>(width);
    // Packed rows round up to whole bytes: 9 pixels at 1 bit take (9 + 7) / 8 = 2 bytes, at 24
    // bits 27.
    const std::uint64_t row = bitsPerPixel == 1 ? add(w, 7) / 8 : multiply(w, 3);
    return multiply(row, static_cast<std::uint64_t>(height));
}

MemoryBudget::OperationBytes MemoryBudget::copiesOfPicture(unsigned count) {
    return [count](int width, int height, int bitsPerPixel) {
        return multiply(pictureBytes(width, height, bitsPerPixel), count);
    };
}

MemoryBudget::Scope::Scope(std::uint64_t limitBytes, OperationBytes operation)
    : limit_(tlsState.limit), operation_(tlsState.operation), held_(tlsState.held),
      own_(std::move(operation)) {
    tlsState.limit = limitBytes;
    // Points into this object, which cannot be copied, so the pointer holds until the destructor.
    // A scope without an operation also hides the one of an outer scope.
    tlsState.operation = own_ ? &own_ : nullptr;
    tlsState.held = 0;
}

MemoryBudget::Scope::~Scope() {
    tlsState.limit = limit_;
    tlsState.operation = operation_;
    tlsState.held = held_;
}

MemoryBudget::Hold::Hold(std::uint64_t bytes) : bytes_(bytes), ok_(false) {
    const std::uint64_t need = add(tlsState.held, bytes);
    if (need > tlsState.limit) {
        refuse(need);
        return;
    }
    // May block, so `held` is raised afterwards; the limit check above has already ruled out a
    // request that could not fit even alone.
    reserve(bytes, tlsState.limit);
    tlsState.held = need;
    ok_ = true;
}

MemoryBudget::Hold::~Hold() {
    if (ok_) {
        tlsState.held -= bytes_;
        release(bytes_);
    }
}

bool MemoryBudget::admit(std::int64_t width, std::int64_t height, int bitsPerPixel,
                         std::uint64_t decoderBytes) {
    // With 100 bytes held, a 10 x 10 picture at 24 bits (300), 50 decoder bytes and one copy
    // (300), need is 750, and 650 of it is newly reserved below.
    std::uint64_t need = add(add(tlsState.held, pictureBytes(width, height, bitsPerPixel)), decoderBytes);
    if (tlsState.operation && width > 0 && height > 0 && width <= std::numeric_limits<int>::max() &&
        height <= std::numeric_limits<int>::max())
        need =
            add(need, (*tlsState.operation)(static_cast<int>(width), static_cast<int>(height), bitsPerPixel));
    if (need > tlsState.limit)
        return refuse(need);
    // What Holds took is reserved already.
    reserve(need - tlsState.held, tlsState.limit);
    return true;
}

void MemoryBudget::reserve(std::uint64_t bytes, std::uint64_t limit) {
    Account* account = tlsAccount;
    if (!account || bytes == 0)
        return;
    Pool& p = pool();
    std::unique_lock lock(p.mutex);
    // Memory of pictures that are themselves waiting is not waited for:
    // they cannot give it back before they move on, and never wait for
    // this picture to do so while they wait here.
    const auto fits = [&] {
        // With a limit of 1000, 600 held by running pictures and 100 by this account, a request
        // for 200 makes 900 and fits. When nobody else counts, the request passes whatever its
        // size, as waiting could free nothing.
        std::uint64_t others = p.reserved - account->reserved_;
        for (const Account* w : p.waiting)
            if (w != account)
                others -= w->reserved_;
        return others == 0 || add(add(others, account->reserved_), bytes) <= limit;
    };
    // True on an empty queue too; otherwise a newcomer with a higher number queues even if its
    // bytes would fit.
    const auto first = [&] {
        return std::all_of(p.waiting.begin(), p.waiting.end(),
                           [&](const Account* w) { return w == account || w->order_ > account->order_; });
    };
    if (!(first() && fits())) {
        p.waiting.push_back(account);
        // Already queued, so a watch that calls waiting() sees this picture; the lock must be
        // dropped first because waiting() takes it again.
        lock.unlock();
        {
            const std::lock_guard watchLock(p.watchMutex);
            for (const auto* watch : p.watches)
                (*watch)();
        }
        lock.lock();
        // Whoever holds memory may have let go meanwhile: check before sleeping.
        p.freed.wait(lock, [&] { return first() && fits(); });
        p.waiting.remove(account);
        // Another waiter may be next now that this one has left the queue.
        p.freed.notify_all();
    }
    p.reserved = add(p.reserved, bytes);
    account->reserved_ = add(account->reserved_, bytes);
}

void MemoryBudget::release(std::uint64_t bytes) {
    Account* account = tlsAccount;
    if (!account || bytes == 0)
        return;
    Pool& p = pool();
    {
        const std::lock_guard lock(p.mutex);
        // A Hold may be given back under another account than the one it was taken under, or may
        // have been taken with none open; the cap keeps both counters from going below zero.
        const std::uint64_t given = std::min(bytes, account->reserved_);
        account->reserved_ -= given;
        p.reserved -= given;
    }
    // Wakes every waiter, since a single wake-up could reach one whose turn it is not.
    p.freed.notify_all();
}

MemoryBudget::Account::Account(std::uint64_t order) : order_(order), previous_(tlsAccount) {
    tlsAccount = this;
}

MemoryBudget::Account::~Account() {
    release(reserved_);
    tlsAccount = previous_;
}

std::uint64_t MemoryBudget::Account::reserved() const {
    const std::lock_guard lock(pool().mutex);
    return reserved_;
}

MemoryBudget::WaitWatch::WaitWatch(std::function<void()> onWait) : onWait_(std::move(onWait)) {
    const std::lock_guard lock(pool().watchMutex);
    pool().watches.push_back(&onWait_);
}

MemoryBudget::WaitWatch::~WaitWatch() {
    // Waits for a notification in progress, so onWait_ is not destroyed while it runs. For the
    // same reason a callback must not create or destroy a WaitWatch.
    const std::lock_guard lock(pool().watchMutex);
    pool().watches.remove(&onWait_);
}

bool MemoryBudget::waiting(std::uint64_t order) {
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    return std::any_of(p.waiting.begin(), p.waiting.end(),
                       [order](const Account* a) { return a->order_ == order; });
}

std::uint64_t MemoryBudget::reservedBytes() {
    const std::lock_guard lock(pool().mutex);
    return pool().reserved;
}

std::uint64_t MemoryBudget::limit() {
    return tlsState.limit;
}

std::uint64_t MemoryBudget::lastNeed() {
    return tlsState.lastNeed;
}

} // namespace imaging
