#include "dialogs/crop/DisplayOrientation.h"

#include "imaging/IS40Pixels.h"

#include <gtest/gtest.h>
#include <string>

using dialogs::PictureRect;

namespace {

// 5 x 3 pixels, each with its own red value (the pixel's index).
imaging::Image numberedPicture() {
    imaging::Image img = imaging::Image::rgb(5, 3);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.row(y)[x * 3] = static_cast<std::uint8_t>(y * img.width + x);
    return img;
}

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
    ASSERT_EQ(shown.width, swapped ? 3 : 5);
    ASSERT_EQ(shown.height, swapped ? 5 : 3);
    EXPECT_EQ(red(shown, c.x0, c.y0), 0);
    EXPECT_EQ(red(shown, c.x1, c.y1), 1);
}

TEST_P(OrientationTest, CroppingTheStoredRectangleGivesWhatWasSelected) {
    const OrientationCase& c = GetParam();
    const imaging::Image stored = numberedPicture();
    const imaging::Image shown = dialogs::orientedForDisplay(stored, c.orientation);
    const PictureRect selections[] = {
        {0, 0, 1, 1}, {1, 0, 2, 2}, {0, 1, 3, 1}, {2, 2, 1, 1}, {0, 0, shown.width, shown.height}};
    for (const PictureRect& r : selections) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                     std::to_string(r.height));
        const imaging::Image wanted =
            imaging::IS40_CropImage(shown, {r.x, r.y, r.x + r.width, r.y + r.height});
        const PictureRect s = dialogs::storedRect(r, c.orientation, stored.width, stored.height);
        const imaging::Image cut = imaging::IS40_CropImage(stored, {s.x, s.y, s.x + s.width, s.y + s.height});
        const imaging::Image got = dialogs::orientedForDisplay(cut, c.orientation);
        ASSERT_EQ(got.width, wanted.width);
        ASSERT_EQ(got.height, wanted.height);
        EXPECT_EQ(got.pixels, wanted.pixels);
    }
}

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
