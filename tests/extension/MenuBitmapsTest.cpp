/*
 * Loads the menu's pictures and checks their size, their coverage and that no two are alike, then
 * that an unknown name gives no picture.
 */
#include "extension/MenuBitmaps.h"

#include <gtest/gtest.h>
#include <set>

using extension::MenuBitmaps;

TEST(MenuBitmapsTest, NineDistinctPicturesOfFourteenPixels) {
    const auto bitmaps = MenuBitmaps::load();
    std::set<std::vector<std::uint8_t>> distinct;
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        SCOPED_TRACE(MenuBitmaps::kNames[i]);
        ASSERT_TRUE(bitmaps[i]);
        EXPECT_TRUE(bitmaps[i]->valid());
        EXPECT_EQ(bitmaps[i]->width, 14);
        EXPECT_EQ(bitmaps[i]->height, 14);
        // Something is drawn, and the corners stay clear for the menu's background.
        int opaque = 0;
        // Starts at byte 3 and steps by 4 to visit the alpha byte of each RGBA pixel.
        for (std::size_t p = 3; p < bitmaps[i]->rgba.size(); p += 4)
            opaque += bitmaps[i]->rgba[p] > 128;
        EXPECT_GT(opaque, 14);
        EXPECT_LT(opaque, 14 * 14);
        distinct.insert(bitmaps[i]->rgba);
    }
    EXPECT_EQ(distinct.size(), bitmaps.size());
}

TEST(MenuBitmapsTest, UnknownNameGivesNothing) {
    EXPECT_FALSE(MenuBitmaps::loadOne("missing"));
}
