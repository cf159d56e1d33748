/*
 * Checks in-place conversion to gray on small pictures built in memory: known colours against
 * worked luma values, a ramp of all 256 grays that must come back unchanged, and a 1-bit bitmap
 * that must be refused with BadParameter.
 */
#include "imaging/pixels/Grayscale.h"

#include "PixelPictures.h"
#include "imaging/Error.h"

#include <gtest/gtest.h>

using imaging::Image;
using testing_support::pixel;
using testing_support::Rgb;

namespace {

TEST(GrayscaleTest, EachPixelBecomesItsRoundedLuma) {
    struct Case {
        Rgb in;
        std::uint8_t gray;
    } cases[] = {
        {{255, 0, 0}, 76},  // 0.299 x 255 = 76.2
        {{0, 255, 0}, 150}, // 0.587 x 255 = 149.7
        {{0, 0, 255}, 29},  // 0.114 x 255 = 29.1
        {{255, 255, 255}, 255}, {{0, 0, 0}, 0}, {{77, 77, 77}, 77}, {{10, 200, 30}, 124},
    };
    Image img = Image::rgb(3, 3);
    // Case i goes to column i % 3, row i / 3, so the seventh lands at (0, 2); {10, 200, 30} gives
    // 2.99 + 117.4 + 3.42 = 123.81, hence 124.
    for (int i = 0; i < 7; ++i)
        testing_support::setPixel(img, i % 3, i / 3, cases[i].in);
    ASSERT_TRUE(imaging::convertToGrayscale(img));
    for (int i = 0; i < 7; ++i) {
        const std::uint8_t g = cases[i].gray;
        EXPECT_EQ(pixel(img, i % 3, i / 3), (Rgb{g, g, g})) << cases[i].in;
    }
}

TEST(GrayscaleTest, GrayPicturesStayTheSame) {
    Image img = Image::rgb(256, 1);
    for (int v = 0; v < 256; ++v)
        testing_support::setPixel(img, v, 0, {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)});
    // The conversion overwrites img, so the comparison needs a copy taken first.
    const Image before = img;
    ASSERT_TRUE(imaging::convertToGrayscale(img));
    EXPECT_EQ(img.pixels, before.pixels);
}

TEST(GrayscaleTest, OneBitPictureIsRefused) {
    Image bits = testing_support::makeBitmap(8, 2);
    EXPECT_FALSE(imaging::convertToGrayscale(bits));
    EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
}

} // namespace
