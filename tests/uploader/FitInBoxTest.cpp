/*
 * Runs FitInBox() and CentreInBox() over a table of boxes and pictures, feeding the size from the
 * first into the second as a caller would.
 */
#include "uploader/FitInBox.h"

#include <gtest/gtest.h>

namespace {

using tessaport::BoxPoint;
using tessaport::BoxSize;

struct FitCase {
    const char* name;
    int W, H, w, h;
    BoxSize size;
    BoxPoint at;
};

class FitInBoxTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitInBoxTest, FitsAndCentres) {
    const FitCase& c = GetParam();
    // The computed size, not the expected one, goes on to CentreInBox(), so a wrong size can fail
    // both checks.
    const BoxSize size = tessaport::FitInBox(c.W, c.H, c.w, c.h);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(tessaport::CentreInBox(c.W, c.H, size.width, size.height), c.at);
}

// RoundsHalfUp traced: 405 * 100 / 1000 is 40.5, which becomes 41; the free 39 rows halve to 19.5,
// which becomes 20. HairlineKeepsOnePixel would scale to a height of 0.001 but must stay at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitInBoxTest,
    ::testing::Values(FitCase{"WideShrinks", 100, 80, 1000, 500, {100, 50}, {0, 15}},
                      FitCase{"SmallStays", 100, 80, 40, 30, {40, 30}, {30, 25}},
                      FitCase{"TallShrinks", 100, 80, 300, 600, {40, 80}, {30, 0}},
                      FitCase{"SameRatioFills", 100, 80, 200, 160, {100, 80}, {0, 0}},
                      FitCase{"ExactSizeFills", 100, 80, 100, 80, {100, 80}, {0, 0}},
                      FitCase{"OneSideEqualCounts", 100, 80, 100, 30, {100, 30}, {0, 25}},
                      FitCase{"RoundsHalfUp", 100, 80, 1000, 405, {100, 41}, {0, 20}},
                      FitCase{"OddFreeSpaceRoundsUp", 100, 80, 59, 10, {59, 10}, {21, 35}},
                      FitCase{"HairlineKeepsOnePixel", 100, 80, 100000, 1, {100, 1}, {0, 40}},
                      FitCase{"EmptyPicture", 100, 80, 0, 10, {0, 0}, {50, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
