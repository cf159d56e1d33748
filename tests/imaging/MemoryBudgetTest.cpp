#include "imaging/MemoryBudget.h"

#include "imaging/Error.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

using imaging::MemoryBudget;

constexpr std::uint64_t kMB = 1'000'000;
constexpr std::uint64_t kLimit = 100 * kMB;

// Asks for `bytes` of decoder memory under a 100 MB limit.
bool take(std::uint64_t bytes) {
    const MemoryBudget::Scope scope(kLimit);
    return MemoryBudget::admit(0, 0, 24, bytes);
}

// Waits for a state another thread reaches; a deadlock fails the test
// instead of hanging it.
void awaitState(const std::function<bool()>& reached) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reached()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the state never came";
        std::this_thread::yield();
    }
}

// A picture on a thread of its own: takes its memory, then holds it until
// released.
class Picture {
public:
    Picture(std::uint64_t order, std::uint64_t bytes)
        : thread_([this, order, bytes] {
              const MemoryBudget::Account account(order);
              admitted_ = take(bytes);
              got_ = true;
              while (!released_)
                  std::this_thread::yield();
          }) {}
    ~Picture() {
        release();
        if (thread_.joinable())
            thread_.join();
    }
    bool got() const { return got_; }
    bool admitted() const { return admitted_; }
    void release() { released_ = true; }
    void finish() {
        release();
        thread_.join();
    }

private:
    std::atomic<bool> got_{false};
    std::atomic<bool> admitted_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

TEST(MemoryBudgetTest, APictureThatAloneNeedsMoreThanTheLimitIsRefused) {
    const MemoryBudget::Account account(0);
    EXPECT_FALSE(take(kLimit + 1));
    EXPECT_EQ(imaging::lastError(), imaging::Error::OverBudget);
    EXPECT_EQ(MemoryBudget::lastNeed(), kLimit + 1);
    EXPECT_EQ(account.reserved(), 0u);
    EXPECT_TRUE(take(kLimit));
}

TEST(MemoryBudgetTest, WhatAPictureWasAdmittedStaysReservedUntilItsAccountCloses) {
    {
        const MemoryBudget::Account account(0);
        ASSERT_TRUE(take(40 * kMB));
        EXPECT_EQ(account.reserved(), 40 * kMB);
        {
            const MemoryBudget::Scope scope(kLimit);
            const MemoryBudget::Hold hold(10 * kMB);
            ASSERT_TRUE(hold.ok());
            EXPECT_EQ(MemoryBudget::reservedBytes(), 50 * kMB);
            // What the hold took is part of the picture's need, not counted twice.
            ASSERT_TRUE(MemoryBudget::admit(0, 0, 24, 30 * kMB));
            EXPECT_EQ(MemoryBudget::reservedBytes(), 80 * kMB);
        }
        // The hold's bytes were freed with it; the admitted ones stay.
        EXPECT_EQ(MemoryBudget::reservedBytes(), 70 * kMB);
    }
    EXPECT_EQ(MemoryBudget::reservedBytes(), 0u);
    // Without an account nothing is reserved: the limit is only checked.
    EXPECT_TRUE(take(90 * kMB));
    EXPECT_EQ(MemoryBudget::reservedBytes(), 0u);
}

TEST(MemoryBudgetTest, APictureAloneIsNeverHeldBackByItsOwnMemory) {
    const MemoryBudget::Account account(0);
    EXPECT_TRUE(take(70 * kMB));
    EXPECT_TRUE(take(70 * kMB));
    EXPECT_EQ(account.reserved(), 140 * kMB);
}

TEST(MemoryBudgetTest, APictureWaitsUntilWhatItNeedsIsFree) {
    Picture first(0, 60 * kMB);
    awaitState([&] { return first.got(); });
    Picture second(1, 60 * kMB);
    awaitState([] { return MemoryBudget::waiting(1); });
    EXPECT_FALSE(second.got());
    EXPECT_EQ(MemoryBudget::reservedBytes(), 60 * kMB);

    first.finish();
    awaitState([&] { return second.got(); });
    EXPECT_TRUE(second.admitted());
    EXPECT_FALSE(MemoryBudget::waiting(1));
}

TEST(MemoryBudgetTest, WaitingPicturesAreServedInTheirOrder) {
    Picture holder(0, 60 * kMB);
    awaitState([&] { return holder.got(); });
    Picture later(2, 60 * kMB);
    awaitState([] { return MemoryBudget::waiting(2); });
    Picture earlier(1, 60 * kMB);
    awaitState([] { return MemoryBudget::waiting(1); });
    // A small picture that would fit does not pass the earlier ones either.
    Picture small(3, 10 * kMB);
    awaitState([] { return MemoryBudget::waiting(3); });

    holder.finish();
    awaitState([&] { return earlier.got(); });
    EXPECT_FALSE(later.got());
    EXPECT_FALSE(small.got());
    earlier.finish();
    awaitState([&] { return later.got() && small.got(); });
}

TEST(MemoryBudgetTest, AWatchHearsOfEveryPictureThatStartsWaiting) {
    std::atomic<int> told{0};
    const MemoryBudget::WaitWatch watch([&] { ++told; });
    Picture holder(0, 80 * kMB);
    awaitState([&] { return holder.got(); });
    EXPECT_EQ(told, 0);
    Picture waiter(1, 30 * kMB);
    awaitState([&] { return told == 1; });
    EXPECT_TRUE(MemoryBudget::waiting(1));
    holder.finish();
}

} // namespace
