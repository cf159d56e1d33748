#include "engine/JpegSizeSearch.h"

#include <gtest/gtest.h>

#include <vector>

using engine::searchJpegQuality;

namespace {

// A fake encoder whose size grows by `bytesPerStep` per quality point.
struct LinearEncoder {
    std::uint64_t base;
    std::uint64_t bytesPerStep;
    std::vector<int> probes;
    std::optional<std::uint64_t> operator()(int q) {
        probes.push_back(q);
        return base + bytesPerStep * static_cast<std::uint64_t>(q < 0 ? 0 : q);
    }
};

} // namespace

TEST(JpegSizeSearchTest, SmallRawPictureFitsWithoutProbing) {
    // 100 x 100 x 3 = 30000 bytes under a 40 KB limit.
    std::int32_t q = 100;
    int calls = 0;
    EXPECT_EQ(searchJpegQuality(40 * 1024, 30000, q, [&](int) { ++calls; return std::optional<std::uint64_t>(1); }),
              30000u);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(q, 100);
}

TEST(JpegSizeSearchTest, QualityZeroTooLargeMeansCannotFit) {
    std::int32_t q = 100;
    LinearEncoder enc{5000, 10, {}};
    EXPECT_EQ(searchJpegQuality(4000, 1'000'000, q, std::ref(enc)), 5000u);
    EXPECT_EQ(enc.probes, std::vector<int>{0});
}

TEST(JpegSizeSearchTest, StopsAtOnceWhenAProbeLandsBetween885And100Percent) {
    std::int32_t q = 100;
    // Quality 100 gives 9000 bytes, 90 % of the 10000 limit.
    LinearEncoder enc{8000, 10, {}};
    EXPECT_EQ(searchJpegQuality(10000, 1'000'000, q, std::ref(enc)), 0u);
    EXPECT_EQ(q, 100);
    EXPECT_EQ(enc.probes, (std::vector<int>{0, 100}));
}

TEST(JpegSizeSearchTest, HalvesTheStepDownAndUpFollowingTheProbes) {
    std::int32_t q = 100;
    // size = 100 q: limit 6000 -> quality 60 would be 100 %, 53..60 land in the window.
    LinearEncoder enc{0, 100, {}};
    EXPECT_EQ(searchJpegQuality(6000, 1'000'000, q, std::ref(enc)), 0u);
    // 100 too big (step 50) -> 50 fits at 83 % (step 25) -> 75 too big (step 12) -> 63 too big
    // (step 6) -> 57 fits at 95 %: stop.
    EXPECT_EQ(enc.probes, (std::vector<int>{0, 100, 50, 75, 63, 57}));
    EXPECT_EQ(q, 57);
}

TEST(JpegSizeSearchTest, AlwaysTooSmallDrivesQualityUpForTenRounds) {
    std::int32_t q = 100;
    LinearEncoder enc{1, 0, {}};
    EXPECT_EQ(searchJpegQuality(1'000'000, 2'000'000, q, std::ref(enc)), 0u);
    EXPECT_EQ(enc.probes.size(), 11u);
    // 100 + 50 + 25 + 12 + 6 + 3 + 1 + 1 + 1 + 1 + 1
    EXPECT_EQ(q, 201);
}
