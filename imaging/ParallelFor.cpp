/*
 * Picks a thread count from the usable cores and a per-thread cap, and splits a loop's range into
 * nearly equal chunks for the shared pool.
 */
#include "imaging/ParallelFor.h"

#include "imaging/ThreadPool.h"
#include "platform/system/UsableCores.h"

#include <algorithm>

namespace imaging {

namespace {
thread_local int t_limit = 0; // 0: no limit
} // namespace

int defaultThreadCount() {
    const int threads = std::clamp(platform::UsableCores::count(), 1, kMaxThreads);
    return t_limit > 0 ? std::min(threads, t_limit) : threads;
}

ScopedThreadLimit::ScopedThreadLimit(int threads) : previous_(t_limit) {
    t_limit = std::max(threads, 1);
}

ScopedThreadLimit::~ScopedThreadLimit() {
    t_limit = previous_;
}

void parallelFor(int count, int threads, const std::function<void(int, int)>& body) {
    if (count <= 0)
        return;
    const int chunks = std::clamp(threads, 1, count);
    if (chunks == 1) {
        body(0, count);
        return;
    }
    // For 10 iterations in 4 chunks the bounds are 0, 2, 5, 7, 10, without gap or overlap; long
    // long keeps the product from overflowing.
    const auto chunkBegin = [&](int i) {
        return static_cast<int>(static_cast<long long>(count) * i / chunks);
    };
    ThreadPool::shared().run(chunks, chunks - 1, [&](int i) { body(chunkBegin(i), chunkBegin(i + 1)); });
}

} // namespace imaging
