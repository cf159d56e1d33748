/*
 * Calls the pixel facade on tiny pictures and compares single pixels with positions and values
 * worked out by hand. Resizing and rotation return a new Image, empty when an argument is refused,
 * while flips, fills, colour adjustments and overlays change the picture they are given and return
 * whether that worked. Those in-place calls are asserted, because the pixel checks after them mean
 * nothing if the call failed.
 */
#include "imaging/IS40Pixels.h"

#include "PixelPictures.h"
#include "imaging/Error.h"

#include <gtest/gtest.h>

using imaging::Image;
using testing_support::pixel;
using testing_support::Rgb;

namespace {

// The facade keeps the argument meanings callers rely on; the operations
// themselves are tested in their own files.

TEST(IS40PixelsTest, ResizeAcceptsOnlyTheLibraryMode) {
    const Image src = testing_support::makeDistinct(3, 2);
    const Image out = imaging::IS40_ResizeImage(src, 6, 4, 16);
    EXPECT_EQ(out.width, 6);
    EXPECT_EQ(out.height, 4);
    // A refused mode gives an empty picture and leaves the reason in lastError, so the error is
    // read before another imaging call.
    EXPECT_TRUE(imaging::IS40_ResizeImage(src, 6, 4, 3).empty());
    EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
}

// A 3 x 2 picture turns into 2 x 3 for codes 0 and 2, so the corner lands at (1, 0) and (0, 2);
// code 1 keeps 3 x 2 and puts it at (2, 1).
TEST(IS40PixelsTest, RotationCodesAreZeroClockwiseOneHalfTwoCounterClockwise) {
    const Image src = testing_support::makeDistinct(3, 2);
    // The top-left pixel ends top-right clockwise, bottom-left counter-clockwise,
    // bottom-right after a half turn.
    EXPECT_EQ(pixel(imaging::IS40_QuickRotateImage(src, 0), 1, 0), pixel(src, 0, 0));
    EXPECT_EQ(pixel(imaging::IS40_QuickRotateImage(src, 2), 0, 2), pixel(src, 0, 0));
    EXPECT_EQ(pixel(imaging::IS40_QuickRotateImage(src, 1), 2, 1), pixel(src, 0, 0));
    EXPECT_TRUE(imaging::IS40_QuickRotateImage(src, 3).empty());
}

TEST(IS40PixelsTest, EachRotationTakesOnlyItsDepth) {
    const Image rgb = testing_support::makeDistinct(3, 2);
    const Image bits = testing_support::makeBitmap(13, 5);
    EXPECT_TRUE(imaging::IS40_QuickRotateImage(bits, 0).empty());
    EXPECT_TRUE(imaging::IS40_QuickRotate1Bit(rgb, 0).empty());
    const Image turned = imaging::IS40_QuickRotate1Bit(bits, 0);
    EXPECT_EQ(turned.width, 5);
    EXPECT_EQ(turned.height, 13);
    // Five 1-bit pixels fit in one byte, and the rows carry no further padding.
    EXPECT_EQ(turned.stride, 1u);
}

TEST(IS40PixelsTest, VerticalFlipReversesRowsAndHorizontalFlipReversesEachRow) {
    const Image src = testing_support::makeDistinct(3, 2);
    // Flips change their argument, so copies are flipped and src stays as the reference.
    Image v = src, h = src;
    ASSERT_TRUE(imaging::IS40_VerticalFlipImage(v));
    ASSERT_TRUE(imaging::IS40_HorizontalFlipImage(h));
    EXPECT_EQ(pixel(v, 0, 0), pixel(src, 0, 1));
    EXPECT_EQ(pixel(h, 0, 0), pixel(src, 2, 0));
}

TEST(IS40PixelsTest, ColoursHoldRedInTheLowByte) {
    Image img = testing_support::makeFlat(2, 2, {0, 0, 0});
    // The low byte B9 is red, C8 green and D7 blue; the rectangle covers just pixel (0, 0).
    ASSERT_TRUE(imaging::IS40_FillSolidRect(img, {0, 0, 1, 1}, 0x00D7C8B9));
    EXPECT_EQ(pixel(img, 0, 0), (Rgb{0xB9, 0xC8, 0xD7}));
    Image gray = testing_support::makeFlat(1, 1, {200, 200, 200});
    ASSERT_TRUE(imaging::ISE40_DuotoneImage(gray, 0x000000FF)); // pure red
    EXPECT_GT(pixel(gray, 0, 0).r, pixel(gray, 0, 0).b);
}

TEST(IS40PixelsTest, CropViewDimmingDarkensToAFifth) {
    Image img = testing_support::makeFlat(2, 1, {100, 200, 255});
    // The factor is 1 - 0.8 = 0.2: 100, 200 and 255 become 20, 40 and 51.
    ASSERT_TRUE(imaging::IS40_AdjustBrightnessContrast(img, 0.0, -0.8));
    EXPECT_EQ(pixel(img, 0, 0), (Rgb{20, 40, 51}));
}

TEST(IS40PixelsTest, EffectsWorkInPlace) {
    Image img = testing_support::makeDistinct(3, 2);
    const std::uint8_t* before = img.pixels.data();
    imaging::LookupTable inv{};
    for (int k = 0; k < 256; ++k)
        inv[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(255 - k);
    const Rgb first = pixel(img, 0, 0);
    // A null table leaves its channel alone, so only red is inverted.
    ASSERT_TRUE(imaging::IS40_ApplyLUTsToImage(img, &inv, nullptr, nullptr));
    EXPECT_EQ(pixel(img, 0, 0), (Rgb{std::uint8_t(255 - first.r), first.g, first.b}));
    ASSERT_TRUE(imaging::IS40_ImageToGrayScale(img));
    // The same buffer address shows neither call swapped in new storage.
    EXPECT_EQ(img.pixels.data(), before);
}

TEST(IS40PixelsTest, FrameAndOverlayComposeACanvas) {
    // An outer ring of 1 and an inner ring of 1 around a 3 x 2 picture, as
    // the caption renderer builds it: 7 x 6 canvas, picture at (2, 2).
    Image canvas = Image::rgb(7, 6);
    ASSERT_TRUE(imaging::IS40_FillSolidRect(canvas, {0, 0, 7, 6}, 0x000000FF));
    // Right and bottom edges are exclusive: columns and rows 1 to 4 turn green, so column 5 stays
    // red.
    ASSERT_TRUE(imaging::IS40_FillSolidRect(canvas, {1, 1, 7 - 1 - 1, 6 - 1}, 0x0000FF00));
    const Image picture = testing_support::makeDistinct(3, 2);
    ASSERT_TRUE(imaging::IS40_OverlayImage(canvas, picture, 2, 2, 1.0));
    EXPECT_EQ(pixel(canvas, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(canvas, 1, 1), (Rgb{0, 255, 0}));
    EXPECT_EQ(pixel(canvas, 5, 2), (Rgb{255, 0, 0})); // the right inner ring is one narrower
    EXPECT_EQ(pixel(canvas, 2, 2), pixel(picture, 0, 0));
    EXPECT_EQ(pixel(canvas, 4, 3), pixel(picture, 2, 1));
    EXPECT_EQ(pixel(canvas, 3, 4), (Rgb{0, 255, 0}));
}

} // namespace
