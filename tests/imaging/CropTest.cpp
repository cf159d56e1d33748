/*
 * Cuts rectangles out of a small picture and compares every resulting pixel with its place in the
 * source. Rectangles that overlap the picture are clipped to it; those that share no pixel with it
 * must give an empty image and an error.
 */
#include "imaging/pixels/Crop.h"

#include "PixelPictures.h"
#include "imaging/Error.h"

#include <climits>
#include <gtest/gtest.h>

using imaging::Image;
using imaging::Rect;
using testing_support::pixel;

namespace {

TEST(CropTest, CutsTheRectangleWithinThePicture) {
    const Image src = testing_support::makeDistinct(5, 4, /*padding*/ 3);
    struct Case {
        const char* name;
        // Right and bottom are exclusive, and swapped corners are put in order. In the "huge" case
        // right minus left does not fit an int, so clipping has to come before any width is
        // computed.
        Rect rect;
        Rect expected; ///< the part of the picture the result shows
    } cases[] = {
        {"inside", {1, 1, 4, 3}, {1, 1, 4, 3}},
        {"whole", {0, 0, 5, 4}, {0, 0, 5, 4}},
        {"one pixel", {4, 3, 5, 4}, {4, 3, 5, 4}},
        {"reversed", {4, 3, 1, 1}, {1, 1, 4, 3}},
        {"one past the right and bottom", {2, 2, 6, 5}, {2, 2, 5, 4}},
        {"before the left and top", {-2, -1, 2, 2}, {0, 0, 2, 2}},
        {"huge", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 5, 4}},
    };
    for (const Case& c : cases) {
        const Image out = imaging::cropImage(src, c.rect);
        ASSERT_EQ(out.width, c.expected.width()) << c.name;
        ASSERT_EQ(out.height, c.expected.height()) << c.name;
        EXPECT_EQ(out.stride, static_cast<std::size_t>(out.width) * 3) << c.name;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                ASSERT_EQ(pixel(out, x, y), pixel(src, c.expected.left + x, c.expected.top + y)) << c.name;
    }
}

TEST(CropTest, RectangleOffThePictureOrEmptyIsRefused) {
    const Image src = testing_support::makeDistinct(3, 2);
    // The first three only touch an edge: x = 3 is already outside a picture 3 wide. The last two
    // have no width or no height.
    for (Rect r :
         {Rect{3, 0, 5, 2}, Rect{0, 2, 3, 4}, Rect{-4, -4, 0, 0}, Rect{1, 1, 1, 2}, Rect{0, 0, 3, 0}}) {
        EXPECT_TRUE(imaging::cropImage(src, r).empty());
        EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
    }
}

} // namespace
