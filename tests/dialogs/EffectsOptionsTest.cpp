/*
 * Follows the effects options from the settings store into the object, back into the store and on
 * into a batch job. The tests fill the store through the fixture's helpers, then check what load
 * and the static readers make of absent, valid and out-of-range values. Storing is checked by the
 * names of the values it leaves behind.
 */
#include "dialogs/models/EffectsOptions.h"

#include "OptionsFixture.h"
#include "engine/BatchJob.h"

#include <filesystem>
#include <gtest/gtest.h>

using dialogs::EffectsOptions;

namespace {

class EffectsOptionsTest : public testing_support::OptionsFixture {};

} // namespace

TEST_F(EffectsOptionsTest, FirstRunIsGrayscaleIntoTheDefaultFolderWithTheSuffixedName) {
    EffectsOptions o;
    // Starts from something other than the default, so the check below proves that load resets the
    // effect even when it returns false.
    o.effect = engine::kEffectFlip;
    EXPECT_FALSE(o.load());
    EXPECT_EQ(o.effect, engine::kEffectGrayscale);
    EXPECT_EQ(o.output.jpegQuality, 75);
    EXPECT_EQ(o.output.sameAsSource, 0);
    EXPECT_EQ(o.output.addSuffix, 1);
    EXPECT_EQ(o.output.customFolder, defaultFolder());
    // Loading must not create the settings root as a side effect.
    EXPECT_FALSE(rootExists());
}

TEST_F(EffectsOptionsTest, StoredEffectAndQualityAreReadAsTheListAndRadiosCanShowThem) {
    struct Case {
        std::uint32_t storedEffect;
        std::uint32_t storedQuality;
        int effect;
        int quality;
    };
    // An effect outside 1, 2, 4 and 8 falls back to grayscale, and a quality no radio offers, such
    // as 60 or 0, to 75. The two fall back independently.
    const Case cases[] = {
        {2, 25, engine::kEffectInvert, 25},    {4, 50, engine::kEffectSepia, 50},
        {8, 100, engine::kEffectFlip, 100},    {1, 75, engine::kEffectGrayscale, 75},
        {3, 60, engine::kEffectGrayscale, 75}, {16, 0, engine::kEffectGrayscale, 75},
    };
    for (const Case& c : cases) {
        storeNumber("EfectsOptions", c.storedEffect);
        storeNumber("JpegQuality", c.storedQuality);
        EffectsOptions o;
        ASSERT_TRUE(o.load());
        EXPECT_EQ(o.effect, c.effect) << c.storedEffect;
        EXPECT_EQ(o.output.jpegQuality, c.quality) << c.storedQuality;
        EXPECT_EQ(o.output.addSuffix, 0) << "no stored name choice keeps the original name";
    }
}

TEST_F(EffectsOptionsTest, PanelsStartFromTheirStoredValuesOrTheirDefaults) {
    // No settings root exists yet; createRoot below then covers a root that lacks the values.
    EXPECT_EQ(EffectsOptions::storedChannelMask(), 7);
    EXPECT_EQ(EffectsOptions::storedMainColour(), 0x0080FFu);
    EXPECT_EQ(EffectsOptions::storedFlipOption(), engine::kFlipVertical);

    createRoot();
    EXPECT_EQ(EffectsOptions::storedChannelMask(), 7) << "a root without the value";
    EXPECT_EQ(EffectsOptions::storedFlipOption(), engine::kFlipVertical);

    // Only the three low bits count: 9 is binary 1001 and gives 1. A stored 0 is a valid mask and
    // is not replaced by the default 7.
    const std::pair<std::uint32_t, int> masks[] = {{0, 0}, {1, 1}, {6, 6}, {9, 1}};
    for (const auto& [stored, mask] : masks) {
        storeNumber("EfectsInvert", stored);
        EXPECT_EQ(EffectsOptions::storedChannelMask(), mask) << stored;
    }
    // Only 1 and 2 are accepted as they are; 0 and 3 both give 2.
    const std::pair<std::uint32_t, int> flips[] = {{1, 1}, {2, 2}, {0, 2}, {3, 2}};
    for (const auto& [stored, option] : flips) {
        storeNumber("FlipOption", stored);
        EXPECT_EQ(EffectsOptions::storedFlipOption(), option) << stored;
    }
    storeNumber("EfectsSepia", 0x123456);
    EXPECT_EQ(EffectsOptions::storedMainColour(), 0x123456u);
}

TEST_F(EffectsOptionsTest, StoreWritesAPanelsValueOnlyWhenThePanelWasShown) {
    struct Case {
        const char* name;
        bool invert, sepia, flip;
        std::vector<std::string> panelValues;
    };
    const Case cases[] = {
        {"none", false, false, false, {}},
        {"invert", true, false, false, {"EfectsInvert"}},
        {"sepia and flip", false, true, true, {"EfectsSepia", "FlipOption"}},
        {"all", true, true, true, {"EfectsInvert", "EfectsSepia", "FlipOption"}},
    };
    for (const Case& c : cases) {
        // Each round needs an empty store, or panel values written by the previous round would
        // still be listed.
        std::filesystem::remove_all(dir.path() / "config");
        EffectsOptions o;
        // Returns false here, as the store is empty, but fills in the defaults that the lines
        // below partly replace.
        o.load();
        o.effect = engine::kEffectSepia;
        o.channelMask = 3;
        o.mainColour = 0x00FF00;
        o.flipOption = 1;
        o.invertShown = c.invert;
        o.sepiaShown = c.sepia;
        o.flipShown = c.flip;
        ASSERT_TRUE(o.store()) << c.name;
        // These five are written whichever panels were shown; a panel's own value joins them only
        // if its flag is set.
        std::vector<std::string> expected{"EfectsOptions", "JpegQuality", "Overwrite", "CustomPath",
                                          "FileName"};
        expected.insert(expected.end(), c.panelValues.begin(), c.panelValues.end());
        EXPECT_EQ(storedNames(), sorted(expected)) << c.name;
        EXPECT_EQ(number("EfectsOptions"), 4) << c.name;
    }
    // Reads what the last round left behind, so the case that shows all panels must stay last in
    // the table.
    EXPECT_EQ(number("EfectsInvert"), 3);
    EXPECT_EQ(number("EfectsSepia"), 0x00FF00);
    EXPECT_EQ(number("FlipOption"), 1);
}

TEST_F(EffectsOptionsTest, ApplyCopiesTheEffectAndTheOutputWithoutASizeLimit) {
    EffectsOptions o;
    o.effect = engine::kEffectInvert;
    o.channelMask = 5;
    o.mainColour = 0x010203;
    o.flipOption = 1;
    o.output.jpegQuality = 50;
    o.output.addSuffix = 1;
    o.output.customFolder = "/srv/fx";
    // Switched on here although the job must end up with 0: this dialog does not pass a size limit
    // on.
    o.output.maxFileSizeOn = 1;
    engine::BatchJob job;
    o.applyTo(job);
    EXPECT_EQ(job.effects.effect, engine::kEffectInvert);
    EXPECT_EQ(job.effects.channelMask, 5);
    EXPECT_EQ(job.effects.mainColour, 0x010203u);
    EXPECT_EQ(job.effects.flipOption, 1);
    EXPECT_EQ(job.jpegQuality, 50);
    EXPECT_EQ(job.addSuffix, 1);
    EXPECT_EQ(job.customFolder, "/srv/fx");
    EXPECT_EQ(job.maxFileSizeOn, 0);
}
