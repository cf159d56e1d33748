/*
 * Checks OutputOptions on its ways out and in: the text for the folder box, the values applyTo
 * copies into an engine::BatchJob, and the values loadShared and storeShared exchange with the
 * settings root. Cases that store do so through a CMyRegistry in an inner block, so that object is
 * gone before the results are read back. The lookup of quality levels is static and needs no
 * fixture.
 */
#include "dialogs/models/OutputOptions.h"

#include "OptionsFixture.h"
#include "engine/BatchJob.h"

#include <gtest/gtest.h>

using dialogs::OutputOptions;

namespace {

class OutputOptionsTest : public testing_support::OptionsFixture {};

} // namespace

TEST(OutputOptionsLevels, QualityRadioForEachStoredNumber) {
    // Only exact levels match. 60 must give -1, though 60 / 25 - 1 in whole numbers would give 1,
    // and zero or negative numbers give -1 too.
    const std::pair<int, int> cases[] = {{25, 0}, {50, 1}, {75, 2}, {100, 3}, {60, -1}, {0, -1}, {-25, -1}};
    for (const auto& [quality, index] : cases)
        EXPECT_EQ(OutputOptions::qualityLevelIndex(quality), index) << quality;
}

TEST_F(OutputOptionsTest, FolderBoxShowsTheShortNameOnlyForTheDefaultFolder) {
    struct Case {
        int sameAsSource;
        std::string folder;
        std::string shown;
        std::string handedOn;
    };
    // The short name is for display only: the first case shows "Pictures/Lumetra Pro" but hands on
    // the full path. With sameAsSource set, both texts are empty whatever folder is held.
    const Case cases[] = {
        {0, defaultFolder(), "Pictures/Lumetra Pro", defaultFolder()},
        {0, "/srv/out", "/srv/out", "/srv/out"},
        {1, "/srv/out", "", ""},
        {1, defaultFolder(), "", ""},
    };
    for (const Case& c : cases) {
        OutputOptions o;
        o.sameAsSource = c.sameAsSource;
        o.customFolder = c.folder;
        EXPECT_EQ(o.folderBoxText(), c.shown) << c.folder;
        EXPECT_EQ(o.destinationFolder(), c.handedOn) << c.folder;
        EXPECT_EQ(o.customFolder, c.folder) << "the folder is kept for a later \"Custom folder\"";
    }
}

TEST_F(OutputOptionsTest, ApplyCopiesTheSizeLimitOnlyWhenAsked) {
    OutputOptions o;
    o.jpegQuality = 50;
    o.addSuffix = 1;
    o.customFolder = "/srv/out";
    o.maxFileSizeOn = 1;
    o.maxFileSizeKB = 100;
    for (const bool withLimit : {false, true}) {
        // A new job for each pass, so that the run without the limit shows the job's own defaults,
        // 0 and 512, untouched by the 1 and 100 held in the options.
        engine::BatchJob job;
        o.applyTo(job, withLimit);
        EXPECT_EQ(job.jpegQuality, 50);
        EXPECT_EQ(job.addSuffix, 1);
        EXPECT_EQ(job.sameAsSource, 0);
        EXPECT_EQ(job.customFolder, "/srv/out");
        EXPECT_EQ(job.maxFileSizeOn, withLimit ? 1 : 0);
        EXPECT_EQ(job.maxFileSizeKB, withLimit ? 100 : 512);
    }
}

TEST_F(OutputOptionsTest, SharedValuesRoundTripAndEmptyPathMeansTheDefaultFolder) {
    {
        settings::CMyRegistry reg;
        ASSERT_TRUE(reg.openForWriting());
        OutputOptions o;
        o.sameAsSource = 1;
        o.addSuffix = 1;
        o.jpegQuality = 60;
        o.customFolder = "/srv/out";
        o.storeShared(reg);
    }
    EXPECT_EQ(text("CustomPath"), "") << "\"Same as source\" stores no folder";
    settings::CMyRegistry reg;
    ASSERT_TRUE(reg.openForReading());
    OutputOptions back;
    back.loadShared(reg);
    EXPECT_EQ(back.sameAsSource, 1);
    EXPECT_EQ(back.addSuffix, 1);
    EXPECT_EQ(back.jpegQuality, 60);
    // The "/srv/out" set above does not survive: sameAsSource made the stored path empty, and an
    // empty path is loaded as the default folder.
    EXPECT_EQ(back.customFolder, defaultFolder());
}

// Set by hand in the settings file: read with the shared values, handed to
// the job, never written by a dialog.
TEST_F(OutputOptionsTest, HandSetSettingsReachTheJobAndAreNeverStored) {
    // What is stored by hand and what the job must then hold. Rows that leave out stripLevel
    // expect 0.
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::uint32_t>> stored;
        int useTrash;
        int keepFileTimes;
        int qualityFromSource;
        int stripLevel = 0;
    };
    // Strip levels 1 and 3 pass through unchanged, while 7 is no known level and must reach the
    // job as 0, which strips nothing.
    const Case cases[] = {{"Defaults", {}, 1, 0, 0},
                          {"TrashOff", {{"UseTrash", 0}}, 0, 0, 0},
                          {"EveryResultKeepsTheDate", {{"KeepFileTimes", 1}}, 1, 1, 0},
                          {"JpegKeepsItsQuality", {{"JpegQualityFromSource", 1}}, 1, 0, 1},
                          {"ResultsLeaveOutTheLocation", {{"StripMetadata", 1}}, 1, 0, 0, 1},
                          {"ResultsKeepOnlyOrientationAndProfile", {{"StripMetadata", 3}}, 1, 0, 0, 3},
                          {"NoLevelStripsNothing", {{"StripMetadata", 7}}, 1, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // All cases share one settings root, so the four values are reset first; otherwise the 0
        // from "TrashOff" would carry over into the later cases. "Defaults" therefore reads stored
        // values, not absent ones.
        storeNumber("UseTrash", 1);
        storeNumber("KeepFileTimes", 0);
        storeNumber("JpegQualityFromSource", 0);
        storeNumber("StripMetadata", 0);
        for (const auto& [name, value] : c.stored)
            storeNumber(name, value);
        settings::CMyRegistry reg;
        ASSERT_TRUE(reg.openForReading());
        OutputOptions o;
        o.loadShared(reg);
        engine::BatchJob job;
        // These four values are copied even though the size limit is not asked for.
        o.applyTo(job, false);
        EXPECT_EQ(job.useTrash, c.useTrash);
        EXPECT_EQ(job.keepFileTimes, c.keepFileTimes);
        EXPECT_EQ(job.jpegQualityFromSource, c.qualityFromSource);
        EXPECT_EQ(job.stripLevel, c.stripLevel);
    }
    // Stores 0 for each value, while the options below hold something else, so a write by
    // storeShared would show up as a changed number.
    storeNumber("UseTrash", 0);
    storeNumber("KeepFileTimes", 0);
    storeNumber("JpegQualityFromSource", 0);
    storeNumber("StripMetadata", 0);
    {
        settings::CMyRegistry reg;
        ASSERT_TRUE(reg.openForWriting());
        OutputOptions o;
        o.useTrash = 1;
        o.keepFileTimes = 1;
        o.jpegQualityFromSource = 1;
        o.stripMetadata = 2;
        o.storeShared(reg);
    }
    EXPECT_EQ(number("UseTrash"), 0) << "a dialog's OK leaves the setting as the user set it";
    EXPECT_EQ(number("KeepFileTimes"), 0);
    EXPECT_EQ(number("JpegQualityFromSource"), 0);
    EXPECT_EQ(number("StripMetadata"), 0);
}
