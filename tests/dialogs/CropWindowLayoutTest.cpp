/*
 * Checks the rectangles that compute derives from a client size, two fixed box sizes and the flag
 * that shows the strip. The expected numbers stack up from the client's bottom edge: the strip,
 * the toolbar above it, then the frame with the view inside.
 */
#include "dialogs/crop/CropWindowLayout.h"

#include <gtest/gtest.h>
#include <ostream>

using dialogs::CropWindowLayout;
using dialogs::LayoutRect;

namespace dialogs {
// googletest finds this through argument-dependent lookup, so it must stay in the namespace of
// LayoutRect for failures to print these numbers.
void PrintTo(const LayoutRect& r, std::ostream* os) {
    *os << "{" << r.x << "," << r.y << " " << r.width << "x" << r.height << "}";
}
} // namespace dialogs

namespace {

constexpr dialogs::LayoutSize kToolbarBox{860, 70};
constexpr dialogs::LayoutSize kStripBox{860, 120};

TEST(CropWindowLayout, StripCentredAtTheBottomWithTheToolbarAboveIt) {
    const auto l = CropWindowLayout::compute(1000, 800, kToolbarBox, kStripBox, true);
    // Centred: x = (1000 - 860) / 2 = 70, y = 800 - 120 = 680.
    EXPECT_EQ(l.stripBox, (LayoutRect{70, 680, 860, 120}));
    EXPECT_EQ(l.strip, (LayoutRect{74, 684, 852, 112})) << "4 pixels inside its box";
    EXPECT_EQ(l.toolbar, (LayoutRect{74, 614, 852, 60})) << "as wide as the strip, 10 above it";
    // The toolbar's box begins at 680 - 70 = 610, exactly where the frame ends (2 + 608).
    EXPECT_EQ(l.frame, (LayoutRect{4, 2, 986, 608})) << "down to the toolbar's box";
    EXPECT_EQ(l.view, (LayoutRect{8, 10, 974, 592}));
}

TEST(CropWindowLayout, HiddenStripGivesItsHeightToThePicture) {
    const auto shown = CropWindowLayout::compute(1000, 800, kToolbarBox, kStripBox, true);
    const auto hidden = CropWindowLayout::compute(1000, 800, kToolbarBox, kStripBox, false);
    EXPECT_EQ(hidden.strip, LayoutRect{});
    EXPECT_EQ(hidden.toolbar, (LayoutRect{74, 730, 852, 60})) << "10 above the client's bottom";
    EXPECT_EQ(hidden.frame.height, shown.frame.height + kStripBox.height);
    EXPECT_EQ(hidden.view.height, shown.view.height + kStripBox.height);
}

TEST(CropWindowLayout, NarrowOrTinyClientsNeverGiveNegativeSides) {
    const auto narrow = CropWindowLayout::compute(600, 800, kToolbarBox, kStripBox, true);
    EXPECT_EQ(narrow.stripBox, (LayoutRect{0, 680, 600, 120})) << "narrowed to the client";
    EXPECT_EQ(narrow.toolbar.width, 592);

    // The boxes need 70 + 120 pixels of height and the frame is 14 narrower than its client, so
    // plain subtraction would go below zero here.
    const auto tiny = CropWindowLayout::compute(10, 50, kToolbarBox, kStripBox, true);
    for (const LayoutRect& r : {tiny.frame, tiny.view, tiny.toolbar, tiny.strip, tiny.stripBox}) {
        EXPECT_GE(r.width, 0);
        EXPECT_GE(r.height, 0);
    }
}

} // namespace
