/*
 * Turns a small numbered picture by each orientation value from 1 to 8, and by the unknown value
 * 0, then looks up where two of its pixels ended up. The expected sides come from swapsSides, so
 * that function and orientedForDisplay have to agree.
 */
#include "dialogs/crop/DisplayOrientation.h"

#include "imaging/IS40Pixels.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// 5 x 3 pixels, each with its own red value (the pixel's index).
imaging::Image numberedPicture() {
    // The sides differ so that a swap shows in the size; the values run from 0 to 14 and fit a
    // byte.
    imaging::Image img = imaging::Image::rgb(5, 3);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.row(y)[x * 3] = static_cast<std::uint8_t>(y * img.width + x);
    return img;
}

// Three bytes per pixel, red first. Nothing checks the range, so x and y must lie inside the
// picture.
int red(const imaging::Image& img, int x, int y) {
    return img.row(y)[x * 3];
}

struct OrientationCase {
    const char* label;
    int orientation;
    // Where the stored pixels (0, 0) and (1, 0) are shown.
    int x0, y0, x1, y1;
};

class OrientationTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(OrientationTest, ShowsThePictureAsTheTagSays) {
    const OrientationCase& c = GetParam();
    const imaging::Image shown = dialogs::orientedForDisplay(numberedPicture(), c.orientation);
    const bool swapped = dialogs::swapsSides(c.orientation);
    // Asserted, not expected: with the wrong sides the lookups below could read outside the
    // picture, such as row 4 of only 3.
    ASSERT_EQ(shown.width, swapped ? 3 : 5);
    ASSERT_EQ(shown.height, swapped ? 5 : 3);
    EXPECT_EQ(red(shown, c.x0, c.y0), 0);
    EXPECT_EQ(red(shown, c.x1, c.y1), 1);
}

// The corner and its right-hand neighbour tell all eight orientations apart. For 6, stored (x, y)
// is shown at (2 - y, x), so (0, 0) goes to (2, 0) and (1, 0) to (2, 1).
INSTANTIATE_TEST_SUITE_P(Exif, OrientationTest,
                         ::testing::Values(OrientationCase{"Normal", 1, 0, 0, 1, 0},
                                           OrientationCase{"Mirrored", 2, 4, 0, 3, 0},
                                           OrientationCase{"UpsideDown", 3, 4, 2, 3, 2},
                                           OrientationCase{"Flipped", 4, 0, 2, 1, 2},
                                           OrientationCase{"Transposed", 5, 0, 0, 0, 1},
                                           OrientationCase{"TurnedRight", 6, 2, 0, 2, 1},
                                           OrientationCase{"Transversed", 7, 2, 4, 2, 3},
                                           OrientationCase{"TurnedLeft", 8, 0, 4, 0, 3},
                                           OrientationCase{"Unknown", 0, 0, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
