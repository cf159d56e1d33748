/*
 * Splits an index range into contiguous chunks and runs them on newly started threads and the
 * caller, joining the threads before it returns. ScopedThreadLimit sets and restores a
 * thread-local cap that defaultThreadCount() applies; parallelFor() itself goes by the count it is
 * given.
 */
#include "imaging/ParallelFor.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace imaging {

namespace {
thread_local int t_limit = 0; // 0: no limit
} // namespace

int defaultThreadCount() {
    // May be 0 when the number is unknown; the clamp makes that 1.
    const unsigned hardware = std::thread::hardware_concurrency();
    const int threads = static_cast<int>(std::clamp(hardware, 1u, 8u));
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
    // Neighbouring chunks share a bound, so nothing is skipped or done twice: 10 items in 3 chunks
    // split at 0, 3, 6 and 10. The product is 64-bit because count * i can exceed int.
    auto chunkBegin = [&](int i) { return static_cast<int>(static_cast<long long>(count) * i / chunks); };

    std::vector<std::thread> workers;
    std::vector<int> onCaller;
    // Reserving first means the later push_back calls cannot throw while threads are running;
    // destroying a joinable std::thread would end the process.
    try {
        workers.reserve(static_cast<std::size_t>(chunks - 1));
        onCaller.reserve(static_cast<std::size_t>(chunks));
    } catch (...) {
        body(0, count);
        return;
    }
    onCaller.push_back(0);
    for (int i = 1; i < chunks; ++i) {
        try {
            workers.emplace_back(body, chunkBegin(i), chunkBegin(i + 1));
        } catch (...) {
            // No thread available (resource limits): the work still gets done here.
            onCaller.push_back(i);
        }
    }
    for (int i : onCaller)
        body(chunkBegin(i), chunkBegin(i + 1));
    for (auto& worker : workers)
        worker.join();
}

} // namespace imaging
