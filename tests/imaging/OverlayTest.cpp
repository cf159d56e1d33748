/*
 * Checks overlayImage by recomputing the expected result of a call pixel by pixel. Each case
 * builds small pictures with the PixelPictures helpers, overlays one on the other, then reads
 * pixels back. Clipping, blending and refusal are tested apart, so a failure points to one of
 * them.
 */
#include "imaging/pixels/Overlay.h"

#include "PixelPictures.h"
#include "imaging/Error.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using imaging::Image;
using testing_support::pixel;
using testing_support::Rgb;

namespace {

TEST(OverlayTest, OpaqueOverlayIsClippedAtEveryEdge) {
    const Image source = testing_support::makeDistinct(3, 2);
    struct Case {
        const char* name;
        int x, y;
    } cases[] = {
        {"inside", 1, 1},           {"left edge", -2, 1},  {"top edge", 1, -1},
        {"right edge", 4, 2},       {"bottom edge", 2, 4}, {"all corners", -1, -1},
        {"off to the right", 5, 0}, {"off above", 0, -2},  {"far away", INT_MAX, INT_MIN},
    };
    for (const Case& c : cases) {
        const Image before = testing_support::makeFlat(5, 5, {1, 2, 3});
        Image target = before;
        ASSERT_TRUE(imaging::overlayImage(target, source, c.x, c.y, 1.0)) << c.name;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                // Widened before subtracting, because y - INT_MIN in the far away case would
                // overflow an int. For the left edge case, x = -2 gives sx = 2 at column 0, so
                // just the last source column shows.
                const long long sx = static_cast<long long>(x) - c.x, sy = static_cast<long long>(y) - c.y;
                const bool covered = sx >= 0 && sx < 3 && sy >= 0 && sy < 2;
                const Rgb expected = covered ? pixel(source, int(sx), int(sy)) : Rgb{1, 2, 3};
                EXPECT_EQ(pixel(target, x, y), expected) << c.name << " at " << x << ',' << y;
            }
        }
    }
}

TEST(OverlayTest, OpacityBlendsWithRoundingToNearest) {
    for (double opacity : {0.0, 0.25, 0.37, 0.5, 0.999, 1.0}) {
        Image target = testing_support::makeFlat(2, 1, {0, 255, 100});
        Image source = testing_support::makeFlat(2, 1, {255, 0, 101});
        ASSERT_TRUE(imaging::overlayImage(target, source, 0, 0, opacity));
        const Rgb got = pixel(target, 1, 0);
        // At opacity 0.5 red is 127.5 and must come out as 128, where truncation would give 127.
        EXPECT_EQ(got.r, std::lround(255 * opacity)) << opacity;
        EXPECT_EQ(got.g, std::lround(255 * (1 - opacity))) << opacity;
        EXPECT_EQ(got.b, std::lround(100 + opacity)) << opacity;
    }
}

TEST(OverlayTest, ImpossibleArgumentsAreRefused) {
    Image target = testing_support::makeFlat(2, 2, {1, 1, 1});
    const Image source = testing_support::makeFlat(1, 1, {9, 9, 9});
    const Image bits = testing_support::makeBitmap(8, 1);
    // NaN compares false with both limits, so a check for below 0 or above 1 alone would let it
    // through.
    for (double opacity : {-0.1, 1.5, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(imaging::overlayImage(target, source, 0, 0, opacity));
        EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
    }
    EXPECT_FALSE(imaging::overlayImage(target, bits, 0, 0, 1.0));
    EXPECT_FALSE(imaging::overlayImage(target, target, 0, 0, 1.0));
    // Source pixels are 9, so a refused call that had already drawn at the origin would show here.
    EXPECT_EQ(pixel(target, 0, 0), (Rgb{1, 1, 1}));
}

} // namespace
