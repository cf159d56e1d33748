/*
 * Checks the resize choices along their whole way: defaults, storing, loading, validation and
 * handing over to a batch job. The resize fields sit next to a nested output object, and both
 * travel together through load(), store() and applyTo(). Tests that compare stored names or values
 * rely on the fixture's view of the settings, so they see what was written and not just what the
 * object reports.
 */
#include "dialogs/models/ResizeOptions.h"

#include "OptionsFixture.h"
#include "engine/BatchJob.h"

#include <gtest/gtest.h>

using dialogs::ResizeOptions;

namespace {

class ResizeOptionsTest : public testing_support::OptionsFixture {};

// The names that one confirmation leaves behind. The comparison sorts both lists, so the order
// here is free, but a value added to store() has to be added here as well or the exact match
// fails.
const std::vector<std::string> kResizeNames = {"ResizeCustomWidth", "ResizeCustomHeight", "ResizeType",
                                               "ResizeKeepAspect",  "ResizeDoNotEnlarge", "Overwrite",
                                               "JpegQuality",       "FileName",           "ResizeMaxFileSize",
                                               "MaxFileSize",       "CustomPath"};

} // namespace

TEST_F(ResizeOptionsTest, FirstRunShowsItsOwnStateAndCreatesNothing) {
    ResizeOptions o;
    // A value other than the default, so the 3 below can only come from load() resetting the
    // field.
    o.resizeType = 1;
    EXPECT_FALSE(o.load());
    EXPECT_EQ(o.resizeType, 3);
    EXPECT_EQ(o.customWidth, 0);
    EXPECT_EQ(o.customHeight, 0);
    EXPECT_EQ(o.keepAspect, 1);
    EXPECT_EQ(o.doNotEnlarge, 1);
    EXPECT_EQ(o.output.sameAsSource, 0);
    EXPECT_EQ(o.output.customFolder, defaultFolder());
    EXPECT_EQ(o.output.jpegQuality, 75);
    EXPECT_EQ(o.output.addSuffix, 0);
    EXPECT_EQ(o.output.maxFileSizeOn, 0);
    EXPECT_EQ(o.output.maxFileSizeKB, 512);
    // Loading must not create the root. Its mere presence makes the next load() return true, and a
    // first run could no longer be recognised.
    EXPECT_FALSE(rootExists());
}

TEST_F(ResizeOptionsTest, FirstConfirmCreatesTheRootWithExactlyTheResizeValues) {
    ResizeOptions o;
    // The result is ignored on purpose: on a first run it is false, but the defaults are filled in
    // all the same.
    o.load();
    ASSERT_TRUE(o.store());
    EXPECT_EQ(storedNames(), sorted(kResizeNames));
    EXPECT_EQ(number("ResizeType"), 3);
    EXPECT_EQ(number("JpegQuality"), 75);
    EXPECT_EQ(number("MaxFileSize"), 512);
    EXPECT_EQ(text("CustomPath"), defaultFolder());
}

TEST_F(ResizeOptionsTest, AbsentValuesKeepTheDefaults) {
    createRoot();
    ResizeOptions o;
    // The root exists but holds no values, so true means that the root was found, not that any
    // setting was read.
    EXPECT_TRUE(o.load());
    EXPECT_EQ(o.resizeType, 3);
    EXPECT_EQ(o.keepAspect, 1);
    EXPECT_EQ(o.doNotEnlarge, 1);
    EXPECT_EQ(o.output.jpegQuality, 75);
    EXPECT_EQ(o.output.maxFileSizeKB, 512);
    EXPECT_EQ(o.output.customFolder, defaultFolder());
}

TEST_F(ResizeOptionsTest, StoredValuesRoundTrip) {
    ResizeOptions o;
    // The values set here differ from the defaults, for example 5 against 3 and 250 against 512,
    // so a field forgotten by store() or load() would come back as its default and fail.
    o.resizeType = 5;
    o.customWidth = 1600;
    o.customHeight = 1200;
    o.keepAspect = 0;
    o.doNotEnlarge = 0;
    o.output.addSuffix = 1;
    o.output.jpegQuality = 60;
    o.output.maxFileSizeOn = 1;
    o.output.maxFileSizeKB = 250;
    o.output.customFolder = "/srv/out";
    ASSERT_TRUE(o.store());

    ResizeOptions back;
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.resizeType, 5);
    EXPECT_EQ(back.customWidth, 1600);
    EXPECT_EQ(back.customHeight, 1200);
    EXPECT_EQ(back.keepAspect, 0);
    EXPECT_EQ(back.doNotEnlarge, 0);
    EXPECT_EQ(back.output.addSuffix, 1);
    EXPECT_EQ(back.output.jpegQuality, 60) << "a quality without a radio is kept";
    EXPECT_EQ(back.output.maxFileSizeOn, 1);
    EXPECT_EQ(back.output.maxFileSizeKB, 250);
    EXPECT_EQ(back.output.customFolder, "/srv/out");
}

TEST_F(ResizeOptionsTest, SameAsSourceStoresAndHandsOnNoFolder) {
    // A stored folder beside an Overwrite of 1 is a mixed state. Overwrite is the stored form of
    // sameAsSource, and it must win over the folder.
    storeText("CustomPath", "/srv/out");
    storeNumber("Overwrite", 1);
    ResizeOptions o;
    ASSERT_TRUE(o.load());
    EXPECT_EQ(o.output.sameAsSource, 1);
    engine::BatchJob job;
    // Filled beforehand to show that applyTo() writes an empty folder over an old one instead of
    // leaving the field alone.
    job.customFolder = "stale";
    o.applyTo(job);
    EXPECT_EQ(job.sameAsSource, 1);
    EXPECT_EQ(job.customFolder, "") << "processors that look only at the folder write beside the source";
    ASSERT_TRUE(o.store());
    // Storing replaces the earlier /srv/out with an empty text, so the old folder does not come
    // back on a later load.
    EXPECT_EQ(text("CustomPath"), "");
}

TEST_F(ResizeOptionsTest, ApplyCopiesEveryResizeChoiceAndTheSizeLimit) {
    ResizeOptions o;
    o.resizeType = 4;
    o.customWidth = 10;
    o.customHeight = 20;
    o.keepAspect = 0;
    o.doNotEnlarge = 0;
    o.output.jpegQuality = 100;
    o.output.addSuffix = 1;
    o.output.customFolder = "/srv/out";
    o.output.maxFileSizeOn = 1;
    o.output.maxFileSizeKB = 64;
    engine::BatchJob job;
    o.applyTo(job);
    EXPECT_EQ(job.resizeType, 4);
    EXPECT_EQ(job.customWidth, 10);
    EXPECT_EQ(job.customHeight, 20);
    EXPECT_EQ(job.keepAspect, 0);
    EXPECT_EQ(job.doNotEnlarge, 0);
    EXPECT_EQ(job.jpegQuality, 100);
    EXPECT_EQ(job.addSuffix, 1);
    EXPECT_EQ(job.sameAsSource, 0);
    EXPECT_EQ(job.customFolder, "/srv/out");
    // Resize takes no extra argument for the limit: its applyTo() hands on both the switch and the
    // size.
    EXPECT_EQ(job.maxFileSizeOn, 1);
    EXPECT_EQ(job.maxFileSizeKB, 64);
}

TEST(ResizeOptionsValidation, OnlyCustomNeedsBothSizesAboveZero) {
    struct Case {
        int type, width, height;
        bool refused;
    };
    // Type 5 is the custom size and needs at least 1 in both directions. With the other types the
    // sizes are not looked at, so even -5 x -5 passes for type 1.
    const Case cases[] = {
        {5, 800, 600, false}, {5, 800, 0, true}, {5, 0, 600, true},  {5, -1, 600, true},
        {5, 1, 1, false},     {3, 0, 0, false},  {1, -5, -5, false}, {4, 0, 0, false},
    };
    for (const Case& c : cases) {
        ResizeOptions o;
        o.resizeType = c.type;
        o.customWidth = c.width;
        o.customHeight = c.height;
        const auto error = o.validate();
        EXPECT_EQ(error.has_value(), c.refused) << c.type << ' ' << c.width << 'x' << c.height;
        // The error may be dereferenced only when there is one. A missing error is already
        // reported by the comparison above.
        if (error) {
            EXPECT_EQ(*error, settings::strings::kCustomDimensionsInvalid);
        }
    }
}

TEST_F(ResizeOptionsTest, UnwritableStoreReportsFailureAndWritesNothing) {
    // The store has to be blocked before store() runs, so that the failure happens at the first
    // write and no root is left behind.
    blockStore();
    ResizeOptions o;
    EXPECT_FALSE(o.store());
    EXPECT_FALSE(rootExists());
}
