/*
 * Checks the two canvas-sized images built for the crop view: the picture scaled into a given area
 * on white, and the same canvas darkened. The tests compare single colour bytes, first for a
 * picture shown at its own size, then for a scaled one, then for a canvas without width.
 */
#include "dialogs/crop/CropViewImages.h"

#include <gtest/gtest.h>

namespace {

TEST(CropViewImages, PictureOnWhiteAndItsDarkenedCopy) {
    // 3 x 2, every pixel its own colour, placed at (2, 1) of a 7 x 5 canvas.
    imaging::Image picture = imaging::Image::rgb(3, 2);
    // The 18 bytes run from 50 to 220 in steps of 10, so no picture byte equals the white margin's
    // 255 and a shifted copy is noticed.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = static_cast<std::uint8_t>(50 + 10 * i);
    const auto images = dialogs::buildCropViewImages(picture, 7, 5, {2, 1, 5, 3});
    ASSERT_EQ(images.plain.width, 7);
    ASSERT_EQ(images.plain.height, 5);
    ASSERT_EQ(images.darkened.width, 7);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c) {
                const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
                const int want = inside ? picture.row(y - 1)[(x - 2) * 3 + c] : 255;
                EXPECT_EQ(images.plain.row(y)[x * 3 + c], want) << x << "," << y;
                // Darkening leaves a fifth, in the margin too: white 255 becomes 51. The tolerance
                // of 1 allows for either way of rounding.
                EXPECT_NEAR(images.darkened.row(y)[x * 3 + c], want / 5.0, 1.0) << x << "," << y;
            }
}

TEST(CropViewImages, PictureIsScaledIntoItsArea) {
    imaging::Image red = imaging::Image::rgb(40, 30);
    for (std::size_t i = 0; i < red.pixels.size(); i += 3)
        red.pixels[i] = 255;
    const auto images = dialogs::buildCropViewImages(red, 20, 20, {0, 5, 20, 15});
    EXPECT_EQ(images.plain.row(10)[10 * 3], 255);
    EXPECT_EQ(images.plain.row(10)[10 * 3 + 1], 0) << "red inside the area";
    EXPECT_EQ(images.plain.row(2)[10 * 3 + 1], 255) << "white above it";
}

TEST(CropViewImages, NoCanvasGivesNothing) {
    const auto images = dialogs::buildCropViewImages(imaging::Image::rgb(3, 2), 0, 5, {0, 0, 3, 2});
    EXPECT_TRUE(images.plain.empty());
    EXPECT_TRUE(images.darkened.empty());
}

} // namespace
