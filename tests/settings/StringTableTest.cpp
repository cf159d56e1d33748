/*
 * Looks up the program's fixed texts by number and checks the exact characters that come back. The
 * tests go through two ways into the table: find(), which may yield no text for a number, and
 * entries(), which walks the whole table. Texts that serve as value names and key paths are also
 * held against the rules of RegistryFile, since a text the store refuses could not be used there.
 * No state is shared, so the tests can run in any order.
 */
#include "settings/StringTable.h"

#include "platform/registry/RegistryFile.h"
#include "settings/StringId.h"

#include <gtest/gtest.h>

using settings::StringTable;
namespace strings = settings::strings;

TEST(StringTable, TextsKeepTheirExactForm) {
    // The forms that are easy to get wrong: blanks at either end, doubled
    // ampersands, carriage returns, backslashes.
    const struct {
        int id;
        std::string_view text;
    } cases[] = {
        {strings::kAboutTitle, "About Lumetra Pro "},
        {strings::kCaptionFrameMenu, " Caption && Frame"},
        {strings::kUploadMenu, " Upload to Flickr"},
        {strings::kSettingsRoot, "Software\\Norvane\\Lumetra Pro\\2.5"},
        {strings::kSkipReasons,
         "(Possible skipping reasons include \r\n  saving to a read-only destination like CD, "
         "\r\n attempting to overwrite locked or write-protected file, \r\n failing to open "
         "the original picture, ..."},
        {strings::kProgressCaption, "Lumetra Pro is processing picture(s).....please wait"},
        {strings::kValueCaptionFontStyle, "CaptionFontStyle "},
        {strings::kValueCaptionGraphPath, "CaptionGraphPath "},
        {strings::kValueEfectsOptions, "EfectsOptions"},
        {strings::kValueOldRegCopied, "OLD Reg Copied 2.0"},
        {strings::kVersionNumber, "2.5"},
        {strings::kLessOptions, "<< &Less options"},
        {strings::kResizeCustomFolderRadio, "C&ustom folder "},
        {strings::kCaptionAcceptButton, "&Add Caption && Frame"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringTable::find(c.id), c.text) << c.id;
}

TEST(StringTable, ListsInTheOrderTheDialogsFillThem) {
    const auto texts = [](int first, int last) {
        std::vector<std::string_view> out;
        // A gap in the range becomes a visible "<missing>" in the list, so the comparison fails
        // with the place shown instead of the test stopping on an absent value.
        for (int id = first; id <= last; ++id)
            out.push_back(StringTable::find(id).value_or("<missing>"));
        return out;
    };
    using V = std::vector<std::string_view>;
    EXPECT_EQ(texts(108, 111), (V{"Low", "Medium", "High", "Best"}));
    EXPECT_EQ(texts(112, 117), (V{"JPG", "BMP", "TIFF", "PNG", "PCX", "TGA"}));
    EXPECT_EQ(texts(336, 339), (V{"25", "50", "75", "100"}));
    EXPECT_EQ(texts(385, 388), (V{"Aspect 3:2", "Aspect 4:3", "Aspect 16:9", "Custom aspect"}));
    EXPECT_EQ(texts(390, 396), (V{" Rotate", " Resize", " Caption && Frame", " Effects/Filters", " Rename",
                                  " Format conversion", " Crop"}));
}

TEST(StringTable, NamesAndPathsAreUsableInTheStore) {
    int names = 0;
    for (const auto& e : StringTable::entries()) {
        EXPECT_FALSE(e.text.empty()) << e.id;
        // The number decides the rule: 2000 to 2099 must be value names, 2100 to 2199 key paths.
        // Number 2100 itself already counts as a path.
        if (e.id >= 2000 && e.id < 2100) {
            ++names;
            EXPECT_TRUE(platform::RegistryFile::validValueName(e.text)) << e.id;
        } else if (e.id >= 2100 && e.id < 2200) {
            EXPECT_TRUE(platform::RegistryFile::validPath(e.text)) << e.id;
        }
    }
    // The count guards the loop above, which would also pass if no entry fell into the range.
    // Adding or removing a value name means changing this number.
    EXPECT_EQ(names, 61);
    EXPECT_TRUE(platform::RegistryFile::validPath(*StringTable::find(strings::kSettingsRoot)));
    // The language key must not be a subkey of the product key: the
    // migration reads every such subkey as a version number.
    const std::string product(*StringTable::find(strings::kProductKey));
    // rfind with position 0 tests for a prefix, and 0 would mean that the language key starts with
    // the product key and a backslash.
    EXPECT_NE(std::string(*StringTable::find(strings::kLanguageKey)).rfind(product + "\\", 0), 0u);
    EXPECT_EQ(std::string(*StringTable::find(strings::kSettingsRoot)), product + "\\2.5");
}

TEST(StringTable, UnknownNumbersHaveNoText) {
    // 107 and 397 lie right beside the lists 108 to 111 and 390 to 396, so a lookup that is off by
    // one shows up here.
    for (const int id : {0, -1, 107, 397, 404, 1999, 99999})
        EXPECT_FALSE(StringTable::find(id)) << id;
}
