/*
 * Covers the sorting of font families, the choice of a list index for a stored face name, and the
 * list of fonts installed on the machine running the test.
 */
#include "dialogs/models/FontFamilies.h"

#include <gtest/gtest.h>

using dialogs::fontIndexFor;
using dialogs::sortedFamilies;

TEST(FontFamiliesTest, FamiliesAreSortedWithoutRegardToCaseAndListedOnce) {
    // Only exact repeats are dropped. Names differing in case alone both stay, capitals first,
    // whatever their order in the input.
    EXPECT_EQ(
        sortedFamilies({"Noto Sans", "DejaVu Serif", "dejavu sans", "Noto Sans", "DejaVu Sans", "Ubuntu"}),
        (std::vector<std::string>{"DejaVu Sans", "dejavu sans", "DejaVu Serif", "Noto Sans", "Ubuntu"}));
    EXPECT_TRUE(sortedFamilies({}).empty());
}

TEST(FontFamiliesTest, StoredFaceSelectsTheFirstFamilyItBeginsThenItsSubstitute) {
    const std::vector<std::string> families{"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif",
                                            "Liberation Sans"};
    struct Case {
        const char* stored;
        const char* substitute;
        int index;
    };
    // "dejavu" begins entry 0, ignoring case. "Arial" begins none, so its substitute gives 3; when
    // neither matches, the result is 0.
    const Case cases[] = {
        {"DejaVu Serif", "", 2},         {"dejavu", "", 0},
        {"DejaVu Sans Mono", "", 1},     {"Arial", "Liberation Sans", 3},
        {"Wingdings", "DejaVu Sans", 0}, {"Comic", "Not Listed", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fontIndexFor(families, c.stored, c.substitute), c.index) << c.stored;
    // An empty list has no index to fall back on, hence -1.
    EXPECT_EQ(fontIndexFor({}, "Arial", "Liberation Sans"), -1);
}

TEST(FontFamiliesTest, TheInstalledFamiliesIncludeTheFontsTheProductNeeds) {
    const std::vector<std::string> families = dialogs::installedFontFamilies();
    // Sorting again changes nothing, which shows the list is already ordered and free of repeats.
    EXPECT_EQ(families, sortedFamilies(families));
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
}
