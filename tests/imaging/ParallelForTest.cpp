/*
 * Runs parallelFor over small ranges and thread counts, recording visits and chunk bounds from
 * inside the callback, then checks both once the call has returned.
 */
#include "imaging/ParallelFor.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <utility>
#include <vector>

namespace {

TEST(ParallelForTest, CoversTheRangeOnceInContiguousChunks) {
    for (int count : {0, 1, 2, 7, 100}) {
        for (int threads : {1, 2, 3, 16}) {
            std::mutex m;
            std::vector<std::pair<int, int>> chunks;
            // Atomic because chunks may run at the same time; an index handed out twice then
            // counts reliably as 2.
            std::vector<std::atomic<int>> visits(static_cast<std::size_t>(count));
            imaging::parallelFor(count, threads, [&](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    ++visits[static_cast<std::size_t>(i)];
                std::lock_guard lock(m);
                chunks.emplace_back(begin, end);
            });
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(visits[static_cast<std::size_t>(i)], 1) << count << '/' << threads << " at " << i;
            EXPECT_LE(static_cast<int>(chunks.size()), std::max(1, threads));
            // Empty chunks are not allowed, so a count of 0 must produce no callback.
            for (auto [begin, end] : chunks)
                EXPECT_LT(begin, end);
        }
    }
}

TEST(ParallelForTest, DefaultThreadCountIsSensible) {
    EXPECT_GE(imaging::defaultThreadCount(), 1);
    EXPECT_LE(imaging::defaultThreadCount(), 8);
}

} // namespace
