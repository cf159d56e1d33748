/*
 * Checks that rename settings survive a round trip through the store and that the preview turns
 * raw box texts into file names. The first test depends on its order: a load from an empty store,
 * then confirm and store, then a load into a second object, which can get the confirmed values
 * only from the store.
 */
#include "dialogs/models/RenameOptions.h"

#include "OptionsFixture.h"

#include <gtest/gtest.h>

using dialogs::RenameOptions;

namespace {

class RenameOptionsTest : public testing_support::OptionsFixture {};

} // namespace

TEST_F(RenameOptionsTest, FirstRunDefaultsAndRoundTrip) {
    RenameOptions o;
    // Differs from the default, so the check for 1 below proves that a failed load resets the
    // field.
    o.start = 9;
    EXPECT_FALSE(o.load());
    EXPECT_EQ(o.caseChoice, 0);
    EXPECT_EQ(o.digitsIndex, 2);
    EXPECT_EQ(o.start, 1);
    EXPECT_EQ(o.step, 1);
    EXPECT_FALSE(rootExists());

    // Cut to "0042", the start reads as 42; the whole text would give 420.
    o.confirm(dialogs::kCaseUpper, 8, "00420x", " 7");
    ASSERT_TRUE(o.store());
    EXPECT_EQ(storedNames(), sorted({"RenameCase", "RenameDigits", "RenameOrderTaken", "RenameStart", "RenameStep"}));
    RenameOptions back;
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.caseChoice, 248);
    EXPECT_EQ(back.digitsIndex, 8);
    EXPECT_EQ(back.start, 42) << "four characters, read as a decimal prefix";
    EXPECT_EQ(back.step, 7);
}

TEST_F(RenameOptionsTest, PreviewReadsTheCounterBoxesAsTheEngineDoes) {
    // Index 2 pads to three digits, while -1 and 9 pad nothing. A nine-digit start keeps its first
    // eight. Empty boxes count as 0, so both pictures become 0.jpg and the preview still accepts
    // them.
    const struct {
        int digitsIndex;
        const char* start;
        const char* step;
        std::vector<std::string> names;
    } cases[] = {
        {2, "1", "1", {"001.jpg", "002.jpg"}}, {-1, "1", "1", {"1.jpg", "2.jpg"}},
        {9, "1", "1", {"1.jpg", "2.jpg"}},     {0, "123456789", "1", {"12345678.jpg", "12345679.jpg"}},
        {0, "", "", {"0.jpg", "0.jpg"}},
    };
    for (const auto& c : cases) {
        const auto p = dialogs::RenamePreview::compute(
            {"/p/a.jpg", "/p/b.jpg"}, "[C]", dialogs::kCaseUnchanged, c.digitsIndex, c.start, c.step);
        EXPECT_EQ(p.names, c.names) << c.digitsIndex << " " << c.start << " " << c.step;
        EXPECT_TRUE(p.accepted);
    }
}
