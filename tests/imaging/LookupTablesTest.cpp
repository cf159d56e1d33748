/*
 * Checks that a lookup table given for one channel changes that channel alone, and that a picture
 * whose stride is too small for its rows is refused with an error.
 */
#include "imaging/pixels/LookupTables.h"

#include "PixelPictures.h"
#include "imaging/Error.h"

#include <gtest/gtest.h>

using imaging::Image;
using imaging::LookupTable;
using testing_support::pixel;
using testing_support::Rgb;

namespace {

// No value maps to itself, as 255 is odd, so a channel that gets this table is sure to change.
LookupTable inversion() {
    LookupTable t{};
    for (int k = 0; k < 256; ++k)
        t[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(255 - k);
    return t;
}

TEST(LookupTablesTest, OnlyChannelsWithATableChange) {
    const LookupTable inv = inversion();
    const Image src = testing_support::makeDistinct(3, 2, /*padding*/ 2);
    // Bits 0, 1 and 2 stand for red, green and blue: mask 5 passes tables for red and blue, and
    // null for green.
    for (int mask = 0; mask < 8; ++mask) {
        Image img = src;
        ASSERT_TRUE(imaging::applyLookupTables(img, mask & 1 ? &inv : nullptr, mask & 2 ? &inv : nullptr,
                                               mask & 4 ? &inv : nullptr));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const Rgb s = pixel(src, x, y);
                const Rgb expected{mask & 1 ? std::uint8_t(255 - s.r) : s.r,
                                   mask & 2 ? std::uint8_t(255 - s.g) : s.g,
                                   mask & 4 ? std::uint8_t(255 - s.b) : s.b};
                EXPECT_EQ(pixel(img, x, y), expected) << "mask " << mask;
            }
            // Three pixels fill bytes 0 to 8, so byte 9 is the first of the padding.
            EXPECT_EQ(img.row(y)[9], 0xEE) << "row padding untouched";
        }
    }
}

TEST(LookupTablesTest, BrokenPictureIsRefused) {
    Image img = testing_support::makeDistinct(3, 2);
    // A row of three pixels needs 9 bytes.
    img.stride = 2;
    EXPECT_FALSE(imaging::applyLookupTables(img, nullptr, nullptr, nullptr));
    EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
}

} // namespace
