/*
 * Tones gray ramps and coloured pictures with a chosen colour and checks properties of the result
 * rather than exact values: fixed black and white ends, brightness kept, and a tint strongest in
 * the middle. The ramp has one pixel per gray level, so a pixel's x is also its input value.
 */
#include "imaging/pixels/Duotone.h"

#include "PixelPictures.h"
#include "imaging/Error.h"
#include "imaging/pixels/Grayscale.h"

#include <cstdlib>
#include <gtest/gtest.h>

using imaging::Image;
using testing_support::pixel;
using testing_support::Rgb;

namespace {

Image grayRamp() {
    Image img = Image::rgb(256, 1);
    for (int v = 0; v < 256; ++v)
        testing_support::setPixel(img, v, 0, {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)});
    return img;
}

TEST(DuotoneTest, SepiaTonesTheMiddleAndKeepsBlackWhiteAndBrightness) {
    const std::uint32_t sepia = 0x0080FF; // red 255, green 128, blue 0
    Image img = grayRamp();
    ASSERT_TRUE(imaging::duotone(img, sepia));
    EXPECT_EQ(pixel(img, 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(img, 255, 0), (Rgb{255, 255, 255}));
    // Starts at 1 because each pixel is compared with its left neighbour: no channel may fall as
    // the input rises, and the luma may be off by one level at most for rounding.
    for (int v = 1; v < 256; ++v) {
        const Rgb a = pixel(img, v - 1, 0), b = pixel(img, v, 0);
        ASSERT_TRUE(b.r >= a.r && b.g >= a.g && b.b >= a.b) << v;
        ASSERT_LE(std::abs(imaging::luma(b.r, b.g, b.b) - v), 1) << v;
    }
    // The middle gray turns brown: warm, clearly tinted, far from the pure
    // orange of the colour itself.
    const Rgb mid = pixel(img, 128, 0);
    EXPECT_GT(mid.r, mid.g);
    EXPECT_GT(mid.g, mid.b);
    EXPECT_GE(mid.r - mid.b, 80) << mid;
    // Red and blue of the pure colour differ by 255, so the range 80 to 140 demands a visible but
    // partial tint.
    EXPECT_LE(mid.r - mid.b, 140) << mid;
    // Near black and white the tint fades.
    const Rgb dark = pixel(img, 16, 0), light = pixel(img, 240, 0);
    EXPECT_LT(dark.r - dark.b, mid.r - mid.b);
    EXPECT_LT(light.r - light.b, 40) << light;
}

TEST(DuotoneTest, ColourPicturesAreTonedByTheirLuma) {
    Image img = testing_support::makeDistinct(3, 2);
    Image gray = img;
    ASSERT_TRUE(imaging::convertToGrayscale(gray));
    ASSERT_TRUE(imaging::duotone(img, 0x00FF0000)); // blue
    ASSERT_TRUE(imaging::duotone(gray, 0x00FF0000));
    // Converting to gray first must change nothing, which shows that only the luma of a pixel
    // counts.
    EXPECT_EQ(img.pixels, gray.pixels);
    for (int x = 0; x < 3; ++x) {
        const Rgb p = pixel(img, x, 0);
        EXPECT_TRUE(p.b >= p.r && p.r == p.g) << p;
    }
}

TEST(DuotoneTest, NeutralColourGivesPlainGray) {
    // Equal channels carry no tint, so even black and white as the colour must return the ramp
    // unchanged, byte for byte.
    for (std::uint32_t colour : {0x000000u, 0xFFFFFFu, 0x808080u}) {
        Image img = grayRamp();
        const Image before = img;
        ASSERT_TRUE(imaging::duotone(img, colour));
        EXPECT_EQ(img.pixels, before.pixels) << std::hex << colour;
    }
}

TEST(DuotoneTest, OneBitPictureIsRefused) {
    Image bits = testing_support::makeBitmap(4, 4);
    EXPECT_FALSE(imaging::duotone(bits, 0x0080FF));
    EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
}

} // namespace
