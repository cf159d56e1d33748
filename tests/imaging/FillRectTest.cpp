/*
 * Fills rectangles in a small picture and compares every pixel with an untouched copy. Pixels
 * inside the clipped rectangle must have the new colour, while all others and the first padding
 * byte of each row must stay as they were.
 */
#include "imaging/pixels/FillRect.h"

#include "PixelPictures.h"
#include "imaging/Error.h"

#include <climits>
#include <gtest/gtest.h>

using imaging::Image;
using imaging::Rect;
using testing_support::pixel;
using testing_support::Rgb;

namespace {

TEST(FillRectTest, FillsTheClippedRectangleWithTheColour) {
    const Rgb colour{0x11, 0x22, 0x33}; // 0x00332211: red in the low byte
    // `rect` is what the call gets, `filled` the part expected to change; {} means none. In the
    // huge case, right minus left overflows an int, so clipping has to come before any
    // subtraction.
    struct Case {
        const char* name;
        Rect rect;
        Rect filled;
    } cases[] = {
        {"inside", {1, 1, 3, 2}, {1, 1, 3, 2}},
        {"right and bottom exclusive", {0, 0, 1, 1}, {0, 0, 1, 1}},
        {"whole", {0, 0, 4, 3}, {0, 0, 4, 3}},
        {"over every edge", {-5, -5, 50, 50}, {0, 0, 4, 3}},
        {"huge", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 4, 3}},
        {"off the picture", {4, 0, 9, 3}, {}},
        {"reversed", {3, 2, 1, 1}, {}},
        {"empty", {2, 1, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        const Image before = testing_support::makeDistinct(4, 3, /*padding*/ 2);
        Image img = before;
        // A rectangle that covers nothing is still a success.
        ASSERT_TRUE(imaging::fillSolidRect(img, c.rect, 0x00332211)) << c.name;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                const bool inside =
                    x >= c.filled.left && x < c.filled.right && y >= c.filled.top && y < c.filled.bottom;
                // Left and top are inclusive, right and bottom exclusive: {1, 1, 3, 2} fills x 1
                // and 2 in row 1.
                EXPECT_EQ(pixel(img, x, y), inside ? colour : pixel(before, x, y))
                    << c.name << " at " << x << ',' << y;
            }
            EXPECT_EQ(img.row(y)[12], 0xEE) << c.name;
        }
    }
}

TEST(FillRectTest, BrokenPictureIsRefused) {
    Image img;
    EXPECT_FALSE(imaging::fillSolidRect(img, {0, 0, 1, 1}, 0));
    EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
}

} // namespace
