#pragma once
// The helper threads pixel loops share: started once, on the first loop
// that asks for more than one thread, and kept for the life of the process,
// so a batch of small pictures starts no thread per picture.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace imaging {

class ThreadPool {
public:
    /// A pool of `helpers` threads, started when first needed.
    explicit ThreadPool(int helpers);
    /// Waits for the helpers to finish what they hold and joins them.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    /// The process's pool: one helper fewer than defaultThreadCount() would
    /// give the batch's thread, which works along.
    static ThreadPool& shared();

    /// Runs task(i) for every i in [0, tasks), on the calling thread and on
    /// up to `helpers` idle helpers at once, and returns when all are done.
    /// Tasks nobody else picks up run on the calling thread, so this always
    /// finishes, even without helpers or from inside a task. `task` must
    /// not throw.
    void run(int tasks, int helpers, const std::function<void(int)>& task);

    /// Helper threads started so far.
    int started() const;

private:
    struct Batch;
    void startHelpers();
    void helperLoop();
    static bool runOne(Batch& batch);

    const int helpers_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Batch>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
    bool startedHelpers_ = false;
};

} // namespace imaging
