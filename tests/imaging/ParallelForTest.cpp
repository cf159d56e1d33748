/*
 * Checks how imaging::parallelFor splits a range into chunks and how imaging::ThreadPool shares
 * tasks between its helpers and the calling thread. The task lambdas record their work in atomic
 * counters or in containers behind a mutex. The assertions read those records without locking once
 * the call is back, so the tests also depend on both calls blocking until all work is done.
 */
#include "imaging/ParallelFor.h"

#include "imaging/ThreadPool.h"
#include "platform/system/UsableCores.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(ParallelForTest, CoversTheRangeOnceInContiguousChunks) {
    for (int count : {0, 1, 2, 7, 100}) {
        for (int threads : {1, 2, 3, 16}) {
            std::mutex m;
            std::vector<std::pair<int, int>> chunks;
            std::vector<std::atomic<int>> visits(static_cast<std::size_t>(count));
            imaging::parallelFor(count, threads, [&](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    ++visits[static_cast<std::size_t>(i)];
                std::lock_guard lock(m);
                chunks.emplace_back(begin, end);
            });
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(visits[static_cast<std::size_t>(i)], 1) << count << '/' << threads << " at " << i;
            // The thread count is only an upper limit: 2 items on 16 threads give at most 2
            // chunks, because empty ones are rejected below. A count of 0 must therefore report no
            // chunk.
            EXPECT_LE(static_cast<int>(chunks.size()), std::max(1, threads));
            for (auto [begin, end] : chunks)
                EXPECT_LT(begin, end);
        }
    }
}

TEST(ParallelForTest, DefaultThreadCountFollowsTheUsableCores) {
    EXPECT_EQ(imaging::defaultThreadCount(),
              std::clamp(platform::UsableCores::count(), 1, imaging::kMaxThreads));
    const imaging::ScopedThreadLimit one(1);
    EXPECT_EQ(imaging::defaultThreadCount(), 1);
}

TEST(ParallelForTest, RepeatedLoopsReuseTheSameHelpers) {
    imaging::ThreadPool pool(3);
    EXPECT_EQ(pool.started(), 0);
    std::set<std::thread::id> threads;
    std::mutex m;
    for (int round = 0; round < 50; ++round)
        pool.run(4, 3, [&](int) {
            const std::lock_guard lock(m);
            threads.insert(std::this_thread::get_id());
        });
    // Still 3 after 50 rounds, so helpers start on demand and are then kept.
    EXPECT_EQ(pool.started(), 3);
    // The caller and at most the three helpers ever ran a task.
    EXPECT_LE(threads.size(), 4u);
}

TEST(ParallelForTest, TasksRunOnceEvenFromInsideATaskOrWithoutHelpers) {
    for (int helpers : {0, 2}) {
        imaging::ThreadPool pool(helpers);
        std::vector<std::atomic<int>> visits(64);
        pool.run(8, helpers, [&](int outer) {
            // Re-enters the pool that is running the outer task, so waiting for a free helper here
            // could deadlock. Outer 3 with inner 5 marks slot 29.
            pool.run(8, helpers, [&](int inner) { ++visits[static_cast<std::size_t>(outer * 8 + inner)]; });
        });
        for (std::size_t i = 0; i < visits.size(); ++i)
            EXPECT_EQ(visits[i], 1) << "helpers " << helpers << ", task " << i;
    }
}

} // namespace
