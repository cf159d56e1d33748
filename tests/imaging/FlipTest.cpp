/*
 * Flips small pictures in place and compares them with an untouched source. The 24-bit test checks
 * each pixel by its mirrored position; the 1-bit test then takes flips of expanded pictures as its
 * reference, so it relies on the 24-bit flips being right.
 */
#include "imaging/pixels/Flip.h"

#include "PixelPictures.h"
#include "imaging/Error.h"

#include <gtest/gtest.h>

using imaging::Image;
using testing_support::pixel;

namespace {

TEST(FlipTest, HorizontalFlipReversesEachRowAndVerticalFlipTheRowOrder) {
    for (int width : {1, 2, 3, 4}) {
        for (int height : {1, 2, 3}) {
            const Image src = testing_support::makeDistinct(width, height, /*padding*/ 1);
            Image h = src, v = src;
            ASSERT_TRUE(imaging::flipHorizontal(h));
            ASSERT_TRUE(imaging::flipVertical(v));
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // In a row of 3, x = 0 takes the source's x = 2 and the middle pixel stays.
                    EXPECT_EQ(pixel(h, x, y), pixel(src, width - 1 - x, y));
                    EXPECT_EQ(pixel(v, x, y), pixel(src, x, height - 1 - y));
                }
                // Row padding is not pixel data and stays as it was.
                EXPECT_EQ(h.row(y)[width * 3], 0xEE);
            }
        }
    }
}

TEST(FlipTest, OneBitPicturesFlipAtTheirOwnDepth) {
    // Widths that are no multiple of 8 leave unused bits in the last byte. At 13 there are 3,
    // which must not move into the picture when a row is reversed.
    for (int width : {1, 7, 8, 13}) {
        const Image src = testing_support::makeBitmap(width, 3);
        Image h = src, v = src;
        ASSERT_TRUE(imaging::flipHorizontal(h));
        ASSERT_TRUE(imaging::flipVertical(v));
        // Flipping and then expanding must give the same pixels as expanding and then flipping.
        Image expandedH = testing_support::expandBitmap(src), expandedV = expandedH;
        imaging::flipHorizontal(expandedH);
        imaging::flipVertical(expandedV);
        EXPECT_TRUE(testing_support::samePixels(testing_support::expandBitmap(h), expandedH)) << width;
        EXPECT_TRUE(testing_support::samePixels(testing_support::expandBitmap(v), expandedV)) << width;
    }
}

TEST(FlipTest, BrokenPicturesAreRefused) {
    Image broken = testing_support::makeDistinct(3, 2);
    // 3 x 2 pixels of 3 bytes need at least 18 bytes, so 4 cannot hold the stated size.
    broken.pixels.resize(4);
    EXPECT_FALSE(imaging::flipHorizontal(broken));
    EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
    Image none;
    EXPECT_FALSE(imaging::flipVertical(none));
    EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
}

} // namespace
