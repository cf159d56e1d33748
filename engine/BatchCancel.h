#pragma once
// A request to stop a batch early. The batch window sets it from its Cancel
// button; the runner looks at it between pictures, so the picture being
// worked on is always finished and the rest are left untouched.

#include <atomic>

namespace engine {

class BatchCancel {
public:
    /// Asks the run to stop before its next picture. Safe from any thread.
    void request() { requested_.store(true, std::memory_order_relaxed); }
    bool requested() const { return requested_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> requested_{false};
};

} // namespace engine
