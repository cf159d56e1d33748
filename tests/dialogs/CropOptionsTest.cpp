/*
 * Checks how CropOptions loads from and stores to the settings root, and how its static helpers
 * work out aspect ratios. The fixture cases run against a throwaway user: storeNumber and
 * storeText fill the root before load(), while number, text and storedNames read back what store()
 * wrote. Cases about storing call load() on a fresh root first, so the fields they leave alone
 * hold first-run values. The ratio cases touch no settings and form a suite of their own without
 * the fixture.
 */
#include "dialogs/models/CropOptions.h"

#include "OptionsFixture.h"

#include <gtest/gtest.h>

using dialogs::CropOptions;

namespace {

class CropOptionsTest : public testing_support::OptionsFixture {};

// Value names that store() writes whatever style and aspect are chosen. The custom ratio and the
// fixed size are left out because they depend on the choice. The list is compared for equality, so
// a value newly stored with every crop has to be added here.
const std::vector<std::string> kAlwaysStored = {
    "CropAspect", "CropAspectPortrait", "CropPositionX",    "CropPositionY", "CropShowOptions",
    "CropStyle",  "CropWndHeight",      "CropWndMaximized", "CropWndWidth",  "CustomPath",
    "FileName",   "JpegQuality",        "Overwrite"};

TEST_F(CropOptionsTest, FirstRunDefaults) {
    CropOptions o;
    // False reports that there is no settings root yet; the fields must hold usable defaults all
    // the same.
    EXPECT_FALSE(o.load());
    EXPECT_EQ(o.style, 1);
    EXPECT_EQ(o.aspectIndex, 0);
    EXPECT_EQ(o.customX, 3);
    EXPECT_EQ(o.customY, 2);
    EXPECT_EQ(o.width, 200);
    EXPECT_EQ(o.height, 200);
    EXPECT_EQ(o.showOptions, 1);
    EXPECT_FALSE(o.placementStored());
    EXPECT_EQ(o.output.sameAsSource, 0);
    EXPECT_EQ(o.output.addSuffix, 1) << "the first run names results with the suffix";
    EXPECT_EQ(o.output.customFolder, defaultFolder());
    EXPECT_EQ(o.output.jpegQuality, 75);
    // Loading must not create the root. If it did, the next load would count as an existing root,
    // where an absent "FileName" means 0 and not the 1 of a first run.
    EXPECT_FALSE(rootExists());
}

TEST_F(CropOptionsTest, StoredValuesAreRead) {
    // Numbers are stored unsigned, so a negative position arrives as its 32-bit pattern:
    // 0xFFFFFFF6 is 2^32 - 10 and must be read back as -10. "Overwrite" feeds sameAsSource and
    // "FileName" feeds addSuffix.
    const std::pair<const char*, std::uint32_t> numbers[] = {
        {"CropStyle", 3},         {"CropAspect", 3},
        {"CropAspectCustomX", 5}, {"CropAspectCustomY", 4},
        {"CropWidth", 640},       {"CropHeight", 480},
        {"CropShowOptions", 0},   {"CropPositionX", 0xFFFFFFF6},
        {"CropPositionY", 20},    {"CropWndWidth", 1000},
        {"CropWndHeight", 700},   {"CropWndMaximized", 1},
        {"Overwrite", 1},         {"FileName", 0},
        {"JpegQuality", 50},
    };
    for (const auto& [name, value] : numbers)
        storeNumber(name, value);
    storeText("CustomPath", "/srv/out");
    CropOptions o;
    ASSERT_TRUE(o.load());
    EXPECT_EQ(o.style, 3);
    EXPECT_EQ(o.aspectIndex, 3);
    EXPECT_EQ(o.customX, 5);
    EXPECT_EQ(o.customY, 4);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_EQ(o.showOptions, 0);
    EXPECT_EQ(o.positionX, -10) << "a window left of the main screen";
    EXPECT_EQ(o.positionY, 20);
    EXPECT_EQ(o.windowWidth, 1000);
    EXPECT_EQ(o.windowHeight, 700);
    EXPECT_EQ(o.maximized, 1);
    EXPECT_EQ(o.output.sameAsSource, 1);
    EXPECT_EQ(o.output.addSuffix, 0);
    EXPECT_EQ(o.output.jpegQuality, 50);
    EXPECT_EQ(o.output.customFolder, "/srv/out");
}

TEST_F(CropOptionsTest, AnExistingRootWithoutCropValuesUsesTheTableDefaults) {
    // Makes the key without any values. That alone turns load() to true and the suffix default
    // from 1 to 0, while style and folder keep their first-run defaults.
    createRoot();
    CropOptions o;
    ASSERT_TRUE(o.load());
    EXPECT_EQ(o.output.addSuffix, 0) << "\"FileName\" absent is 0 once settings exist";
    EXPECT_EQ(o.output.customFolder, defaultFolder());
    EXPECT_EQ(o.style, 1);
}

TEST_F(CropOptionsTest, StoreWritesTheFixedSizeAndCustomAspectOnlyWhenChosen) {
    struct Case {
        const char* label;
        int style, aspect;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"free with a preset", 1, 0, {}},
        {"keep aspect with a custom ratio", 2, 3, {"CropAspectCustomX", "CropAspectCustomY"}},
        {"fixed size", 3, 1, {"CropHeight", "CropWidth"}},
        {"fixed size with a custom ratio",
         3,
         3,
         {"CropAspectCustomX", "CropAspectCustomY", "CropHeight", "CropWidth"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets an empty settings folder, since a custom ratio left by an earlier case
        // could otherwise turn up among the names of the next one. The variable is declared after
        // the folder and so is destroyed before it.
        testing_support::TempDir fresh;
        testing_support::ScopedEnv settings("LUMETRA_PRO_CONFIG_DIR", fresh.str());
        CropOptions o;
        o.load();
        o.style = c.style;
        o.aspectIndex = c.aspect;
        // Changed in every case, so the first two also show that an altered width is not stored
        // unless the style is 3.
        o.width = 5000;
        ASSERT_TRUE(o.store());
        std::vector<std::string> expected = kAlwaysStored;
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        // Comparing the whole sorted lists catches a value too many as well as a missing one.
        EXPECT_EQ(storedNames(), sorted(expected));
        if (c.style == 3) {
            EXPECT_EQ(number("CropWidth"), 5000);
        }
    }
}

TEST_F(CropOptionsTest, StoreRoundTripsTheWindowAndOutput) {
    CropOptions o;
    o.load();
    o.positionX = -20;
    o.positionY = 30;
    o.windowWidth = 1111;
    o.windowHeight = 777;
    o.maximized = 1;
    o.showOptions = 0;
    o.output.sameAsSource = 1;
    o.output.addSuffix = 0;
    o.output.jpegQuality = 100;
    ASSERT_TRUE(o.store());
    // The first-run load filled customFolder with the default folder, so the empty text comes from
    // sameAsSource and not from an empty field.
    EXPECT_EQ(text("CustomPath"), "") << "no folder with \"Same as source\"";
    CropOptions back;
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.positionX, -20);
    EXPECT_EQ(back.positionY, 30);
    EXPECT_EQ(back.windowWidth, 1111);
    EXPECT_EQ(back.windowHeight, 777);
    EXPECT_EQ(back.maximized, 1);
    EXPECT_EQ(back.showOptions, 0);
    EXPECT_EQ(back.output.sameAsSource, 1);
    EXPECT_EQ(back.output.addSuffix, 0);
    EXPECT_EQ(back.output.jpegQuality, 100);
}

TEST_F(CropOptionsTest, AStoreThatCannotWriteWritesNothing) {
    // Done before load(), so that loading and storing both meet the unwritable folder.
    blockStore();
    CropOptions o;
    o.load();
    EXPECT_FALSE(o.store());
}

// The figures are compared exactly: 1.333 and 1.777 are cut after three decimals, so a ratio
// computed as 16.0 / 9 would fail. Index 3 is the custom choice and has no preset figures.
TEST(CropAspectRatios, PresetsUseTheProductsFigures) {
    EXPECT_EQ(CropOptions::presetRatio(0), 1.5);
    EXPECT_EQ(CropOptions::presetRatio(1), 1.333);
    EXPECT_EQ(CropOptions::presetRatio(2), 1.777);
    EXPECT_EQ(CropOptions::presetRatio(3), std::nullopt);
    EXPECT_EQ(CropOptions::presetNumbers(2), (std::pair{16, 9}));
    EXPECT_EQ(CropOptions::presetNumbers(3), std::nullopt);
}

TEST_F(CropOptionsTest, ThePortraitChoiceIsStoredWithEveryCrop) {
    CropOptions o;
    o.load();
    EXPECT_EQ(o.aspectPortrait, 0);
    // The enum value is stored as a plain number, 4 here, so reordering CropAspect would change
    // the meaning of saved settings.
    o.aspectIndex = static_cast<int>(dialogs::CropAspect::Picture);
    o.aspectPortrait = 1;
    ASSERT_TRUE(o.store());
    EXPECT_EQ(number("CropAspectPortrait"), 1);
    EXPECT_EQ(number("CropAspect"), 4);
    CropOptions back;
    back.load();
    EXPECT_EQ(back.aspectPortrait, 1);
    EXPECT_EQ(back.aspectIndex, 4);
}

TEST(CropAspectRatios, ThePicturesOwnRatioInTheBoxes) {
    struct Case {
        int width, height;
        std::optional<std::pair<int, int>> numbers;
    };
    // The numbers are a close small ratio, not always the exact one. 4031 x 3023 has no common
    // divisor and still gives 4:3, and 2480 x 3508 reduces to 620:877 but gives 12:17. Neither
    // number passes 999, so 1000 x 1 becomes 999:1, and a zero side gives no ratio.
    const Case cases[] = {
        {4000, 3000, std::pair{4, 3}},   {6000, 4000, std::pair{3, 2}}, {3000, 4000, std::pair{3, 4}},
        {1920, 1080, std::pair{16, 9}},  {4031, 3023, std::pair{4, 3}}, {1000, 1, std::pair{999, 1}},
        {2480, 3508, std::pair{12, 17}}, {500, 500, std::pair{1, 1}},   {0, 300, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CropOptions::pictureNumbers(c.width, c.height), c.numbers) << c.width << " x " << c.height;
}

TEST(CropAspectRatios, CustomRatioFromTheBoxes) {
    struct Case {
        const char *x, *y;
        std::optional<double> ratio;
    };
    // Only the first three characters of a box count: "1234" is taken as 123, and 123 / 2 is 61.5.
    // An empty box, a zero divisor or text that is no number gives no ratio.
    const Case cases[] = {
        {"16", "9", 16.0 / 9},   {"5", "4", 1.25},         {"1234", "2", 61.5},
        {"", "2", std::nullopt}, {"3", "0", std::nullopt}, {"x", "2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CropOptions::customRatio(c.x, c.y), c.ratio) << c.x << ":" << c.y;
}

} // namespace
