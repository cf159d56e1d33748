#pragma once
// A tiny parallel-for for pixel loops: the range is cut into contiguous
// chunks, run by the calling thread and the shared helper threads
// (imaging/ThreadPool.h), so a loop whose iterations are independent gives
// the same result on any number of threads.

#include <functional>

namespace imaging {

/// Most threads one picture's pixel loops, or a batch's pictures, use.
inline constexpr int kMaxThreads = 8;

/// The number of threads pixel loops use when not told otherwise: the cores
/// the process may use (platform::UsableCores), at least 1 and at most
/// kMaxThreads, and no more than a ScopedThreadLimit on the calling thread
/// allows.
int defaultThreadCount();

/// Caps defaultThreadCount() on the calling thread while it lives: a batch
/// that already keeps every core busy with pictures gives each worker one.
class ScopedThreadLimit {
public:
    explicit ScopedThreadLimit(int threads);
    ~ScopedThreadLimit();
    ScopedThreadLimit(const ScopedThreadLimit&) = delete;
    ScopedThreadLimit& operator=(const ScopedThreadLimit&) = delete;

private:
    int previous_;
};

/// Runs body(begin, end) over [0, count) in at most `threads` contiguous
/// chunks, on the calling thread and helpers of the shared pool, and
/// returns when all are done. Chunks no helper takes run on the calling
/// thread. `body` must not throw.
void parallelFor(int count, int threads, const std::function<void(int begin, int end)>& body);

} // namespace imaging
