#include "imaging/ThreadPool.h"

#include "imaging/ParallelFor.h"
#include "platform/system/UsableCores.h"

#include <algorithm>
#include <atomic>

namespace imaging {

// One run() call: its tasks are taken by index, by the caller and helpers.
struct ThreadPool::Batch {
    const std::function<void(int)>* task = nullptr;
    int tasks = 0;
    std::atomic<int> next{0};
    int seats = 0; ///< helpers that may still join
    std::mutex mutex;
    std::condition_variable done;
    int finished = 0;
};

ThreadPool::ThreadPool(int helpers) : helpers_(std::max(helpers, 0)) {}

ThreadPool::~ThreadPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

ThreadPool& ThreadPool::shared() {
    static ThreadPool pool(std::min(platform::UsableCores::count(), kMaxThreads) - 1);
    return pool;
}

int ThreadPool::started() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(threads_.size());
}

void ThreadPool::startHelpers() {
    // Under the lock: a second caller waits for the first to start them.
    if (startedHelpers_)
        return;
    startedHelpers_ = true;
    for (int i = 0; i < helpers_; ++i) {
        try {
            threads_.emplace_back([this] { helperLoop(); });
        } catch (...) {
            break; // no thread available (resource limits): fewer helpers
        }
    }
}

bool ThreadPool::runOne(Batch& batch) {
    const int i = batch.next.fetch_add(1);
    if (i >= batch.tasks)
        return false;
    (*batch.task)(i);
    const std::lock_guard lock(batch.mutex);
    if (++batch.finished == batch.tasks)
        batch.done.notify_all();
    return true;
}

void ThreadPool::helperLoop() {
    for (;;) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            batch = queue_.front();
            // Each helper that joins takes a seat; a full batch leaves the queue.
            if (--batch->seats <= 0)
                queue_.pop_front();
        }
        while (runOne(*batch)) {
        }
    }
}

void ThreadPool::run(int tasks, int helpers, const std::function<void(int)>& task) {
    if (tasks <= 0)
        return;
    helpers = std::min({helpers, helpers_, tasks - 1});
    if (helpers <= 0) {
        for (int i = 0; i < tasks; ++i)
            task(i);
        return;
    }
    const auto batch = std::make_shared<Batch>();
    batch->task = &task;
    batch->tasks = tasks;
    batch->seats = helpers;
    {
        const std::lock_guard lock(mutex_);
        startHelpers();
        queue_.push_back(batch);
    }
    wake_.notify_all();
    while (runOne(*batch)) {
    }
    {
        // Helpers that never came must not find the batch after it returns.
        const std::lock_guard lock(mutex_);
        std::erase(queue_, batch);
    }
    std::unique_lock lock(batch->mutex);
    batch->done.wait(lock, [&] { return batch->finished == batch->tasks; });
}

} // namespace imaging
