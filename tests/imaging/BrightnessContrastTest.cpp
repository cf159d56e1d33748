/*
 * Runs one-row pictures through the brightness and contrast adjustment and compares the results
 * with fixed tables. A second test passes parameters outside -1 to 1 and expects an error with the
 * pixels left as they were.
 */
#include "imaging/pixels/BrightnessContrast.h"

#include "PixelPictures.h"
#include "imaging/Error.h"

#include <gtest/gtest.h>
#include <limits>

using imaging::Image;

namespace {

// Blue gets 255 - v, so the pixels are not plain gray; the table test compares red only.
Image values(std::initializer_list<int> list) {
    Image img = Image::rgb(static_cast<int>(list.size()), 1);
    int x = 0;
    for (int v : list)
        testing_support::setPixel(img, x++, 0, {std::uint8_t(v), std::uint8_t(v), std::uint8_t(255 - v)});
    return img;
}

TEST(BrightnessContrastTest, MapsValuesAsDocumented) {
    struct Case {
        const char* name;
        double contrast, brightness;
        // The expected numbers fit scaling about 127.5: at contrast -0.5, 100 becomes 127.5 - 27.5
        // / 2 = 113.75, stored as 114. Brightness -0.8 keeps a fifth, so 255 gives 51.
        std::initializer_list<int> in, out;
    } cases[] = {
        {"no change", 0.0, 0.0, {0, 1, 127, 128, 254, 255}, {0, 1, 127, 128, 254, 255}},
        {"crop view dimming", 0.0, -0.8, {0, 10, 100, 255}, {0, 2, 20, 51}},
        {"black", 0.0, -1.0, {0, 100, 255}, {0, 0, 0}},
        {"lighter", 0.0, 0.5, {0, 100, 255}, {128, 178, 255}},
        {"white", 0.0, 1.0, {0, 100, 255}, {255, 255, 255}},
        {"flat gray", -1.0, 0.0, {0, 100, 255}, {128, 128, 128}},
        {"half contrast", -0.5, 0.0, {0, 100, 255}, {64, 114, 191}},
        {"double contrast", 0.5, 0.0, {0, 64, 100, 200, 255}, {0, 1, 73, 255, 255}},
        {"threshold", 1.0, 0.0, {0, 127, 128, 255}, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        Image img = values(c.in);
        ASSERT_TRUE(imaging::adjustBrightnessContrast(img, c.contrast, c.brightness)) << c.name;
        int x = 0;
        for (int expected : c.out) {
            EXPECT_EQ(testing_support::pixel(img, x, 0).r, expected) << c.name << " at " << x;
            ++x;
        }
    }
}

TEST(BrightnessContrastTest, ValuesOutsideTheRangeAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN fails every ordered comparison, so a check that only asks whether a value is below -1 or
    // above 1 would let it through.
    for (auto [contrast, brightness] : {std::pair{1.5, 0.0}, std::pair{0.0, -1.01}, std::pair{nan, 0.0}}) {
        Image img = values({1, 2, 3});
        const Image before = img;
        EXPECT_FALSE(imaging::adjustBrightnessContrast(img, contrast, brightness));
        EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
        EXPECT_EQ(img.pixels, before.pixels);
    }
}

} // namespace
