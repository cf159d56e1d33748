/*
 * Checks how a picture is scaled down into a box and where it is then placed. fitSize and
 * centreInBox are both tried with truncation and with rounding half up, as the two differ by a
 * pixel whenever the exact result is not whole. Two stream operators make failed checks print
 * readable sizes and points.
 */
#include "imaging/resample/FitSize.h"

#include <gtest/gtest.h>
#include <ostream>

using imaging::centreInBox;
using imaging::FitRounding;
using imaging::fitSize;
using imaging::Point;
using imaging::Size;

namespace imaging {
// Found by argument-dependent lookup when a check prints a size.
static std::ostream& operator<<(std::ostream& os, const Size& s) {
    return os << s.width << 'x' << s.height;
}
static std::ostream& operator<<(std::ostream& os, const Point& p) {
    return os << '(' << p.x << ',' << p.y << ')';
}
} // namespace imaging

namespace {

TEST(FitSizeTest, FitsPicturesIntoTheBox) {
    // The larger of the two ratios sets the scale. For 3000 x 2000 in 400 x 300 they are 7.5 and
    // 6.67, so the width fills the box and the height follows.
    struct Case {
        Size box, picture;
        Size truncated, halfUp;
    } cases[] = {
        {{400, 300}, {200, 100}, {200, 100}, {200, 100}},   // smaller: kept
        {{400, 300}, {400, 100}, {400, 100}, {400, 100}},   // as wide as the box: rw = 1 > rh
        {{400, 300}, {3000, 2000}, {400, 266}, {400, 267}}, // wider: 2000 / 7.5 = 266.67
        {{400, 300}, {2000, 3000}, {200, 300}, {200, 300}}, // taller
        {{400, 300}, {1999, 3000}, {199, 300}, {200, 300}}, // 1999 / 10 = 199.9
        {{400, 300}, {800, 600}, {400, 300}, {400, 300}},   // same ratio
        {{100, 100}, {10000, 1}, {100, 1}, {100, 1}},       // a sliver keeps 1 pixel
        {{0, 100}, {50, 50}, {0, 0}, {0, 0}},               // no box
        {{100, 100}, {0, 50}, {0, 0}, {0, 0}},              // no picture
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitSize(c.box, c.picture, FitRounding::Truncate), c.truncated) << c.box << ' ' << c.picture;
        EXPECT_EQ(fitSize(c.box, c.picture, FitRounding::HalfUp), c.halfUp) << c.box << ' ' << c.picture;
    }
}

// A height of 266 leaves 34 rows, so y is 17; 267 leaves 33, and 16.5 rounds up to 17. A width of
// 199 leaves 201 columns: 100.5 gives 100 or 101. An oversized picture has negative free space and
// stays at 0.
TEST(FitSizeTest, CentresWithHalvesOfTheFreeSpace) {
    EXPECT_EQ(centreInBox({400, 300}, {400, 266}), (Point{0, 17}));
    EXPECT_EQ(centreInBox({400, 300}, {400, 267}, FitRounding::HalfUp), (Point{0, 17}));
    EXPECT_EQ(centreInBox({400, 300}, {199, 300}), (Point{100, 0}));
    EXPECT_EQ(centreInBox({400, 300}, {199, 300}, FitRounding::HalfUp), (Point{101, 0}));
    EXPECT_EQ(centreInBox({400, 300}, {500, 301}), (Point{0, 0}));
}

} // namespace
