/*
 * Checks the weight tables used to resample `in` samples along one axis into `out` samples. A
 * table gives each output position a start index and `taps` integer weights, so an output is the
 * weighted sum of the inputs from its start on. The tests hold the tables to a fixed-point total,
 * window bounds and a filter width, then check that shared() hands out one table per set of
 * arguments, equal to what build() makes.
 */
#include "imaging/resample/ResampleWeights.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct Axis {
    int in, out, group;
};

TEST(ResampleWeightsTest, WeightsSumToOneAndWindowsStayInside) {
    const Axis axes[] = {{1, 1, 1},       {1, 9, 8},      {9, 1, 1},     {3, 7, 8},     {7, 3, 1},
                         {4000, 1024, 8}, {768, 3000, 1}, {10000, 1, 8}, {65535, 3, 1}, {2, 65535, 8}};
    for (const Axis& a : axes) {
        const auto w = imaging::ResampleWeights::build(a.in, a.out, a.group);
        ASSERT_EQ(w.taps % a.group, 0);
        ASSERT_EQ(w.start.size(), static_cast<std::size_t>(a.out));
        // A short input cannot fill a window: for 1 to 9 in groups of 8, taps is at least 8 while
        // in is 1. The window may then reach up to taps instead of in.
        const int span = std::max(a.in, w.taps);
        for (int o = 0; o < a.out; ++o) {
            int sum = 0;
            for (int k = 0; k < w.taps; ++k)
                sum += w.of(o)[k];
            // The sum must be exact. Weights rounded one by one could miss it by a few units,
            // which would change the brightness of flat areas.
            ASSERT_EQ(sum, 1 << imaging::ResampleWeights::kBits) << a.in << "->" << a.out << " at " << o;
            ASSERT_GE(w.start[static_cast<std::size_t>(o)], 0);
            ASSERT_LE(w.start[static_cast<std::size_t>(o)] + w.taps, span);
            // Window starts never move back: the resampler's row ring relies on it.
            if (o > 0) {
                ASSERT_GE(w.start[static_cast<std::size_t>(o)], w.start[static_cast<std::size_t>(o - 1)]);
            }
        }
    }
}

TEST(ResampleWeightsTest, ShrinkingWidensTheFilter) {
    // Three lobes either side, stretched by the scale of 4.
    const auto w = imaging::ResampleWeights::build(400, 100, 1);
    // Three lobes times 4 reach 12 inputs to each side, so 24 in all, with up to two more for the
    // window's edges.
    EXPECT_GE(w.taps, 24);
    EXPECT_LE(w.taps, 26);
    // Enlarging keeps the plain three lobes.
    EXPECT_LE(imaging::ResampleWeights::build(100, 400, 1).taps, 7);
}

TEST(ResampleWeightsTest, HalvingWeighsThePairEqually) {
    const auto w = imaging::ResampleWeights::build(2, 1, 1);
    ASSERT_EQ(w.taps, 2);
    // The output's centre lies midway between the two inputs, so each gets half of the total of
    // 16384.
    EXPECT_EQ(w.of(0)[0], 8192);
    EXPECT_EQ(w.of(0)[1], 8192);
}

TEST(ResampleWeightsShared, OneTablePerSizesAndTheSameAsBuilding) {
    const auto a = imaging::ResampleWeights::shared(640, 320, 8);
    const auto again = imaging::ResampleWeights::shared(640, 320, 8);
    EXPECT_EQ(a.get(), again.get()) << "made once";
    const imaging::ResampleWeights built = imaging::ResampleWeights::build(640, 320, 8);
    EXPECT_EQ(a->taps, built.taps);
    EXPECT_EQ(a->start, built.start);
    EXPECT_EQ(a->weights, built.weights);
    EXPECT_NE(imaging::ResampleWeights::shared(640, 320, 1).get(), a.get());
    EXPECT_NE(imaging::ResampleWeights::shared(480, 320, 8).get(), a.get());
    // A table still in use stays valid when newer ones push it out.
    for (int out = 100; out < 120; ++out)
        imaging::ResampleWeights::shared(640, out, 8);
    EXPECT_EQ(a->weights, built.weights);
}

} // namespace
