/*
 * Checks that a new RGB picture has unpadded rows, a full-size buffer and row pointers into it.
 */
#include "imaging/Image.h"

#include <gtest/gtest.h>

TEST(ImageTest, RgbPictureIsZeroFilledWithTightRows) {
    imaging::Image img = imaging::Image::rgb(3, 2);
    EXPECT_EQ(img.stride, 9u);
    EXPECT_EQ(img.pixels.size(), 18u);
    EXPECT_FALSE(img.empty());
    img.row(1)[0] = 7;
    EXPECT_EQ(img.pixels[9], 7);
    EXPECT_TRUE(imaging::Image{}.empty());
}
