/*
 * Checks the rotate choices from first run through storing and loading to the batch job, and their
 * link with the output values shared with other dialogs. A separate custom folder flag mirrors the
 * destination choice, and chooseSameAsSource() is the call that changes both together. The last
 * test stores through the resize options and loads through the rotate options to show which values
 * the two have in common.
 */
#include "dialogs/models/RotateOptions.h"

#include "OptionsFixture.h"
#include "dialogs/models/ResizeOptions.h"
#include "engine/BatchJob.h"

#include <gtest/gtest.h>

using dialogs::RotateOptions;

namespace {

class RotateOptionsTest : public testing_support::OptionsFixture {};

} // namespace

TEST_F(RotateOptionsTest, FirstRunShowsItsOwnStateAndTheFirstConfirmStoresTheRotateValues) {
    RotateOptions o;
    // A leftover angle, so the 0 below shows that load() resets the field even on a first run.
    o.rotateAngle = 90;
    EXPECT_FALSE(o.load());
    EXPECT_EQ(o.rotateAngle, 0) << "Based on EXIF";
    EXPECT_EQ(o.losslessRotate, 0);
    EXPECT_EQ(o.customFolderFlag, 1);
    EXPECT_EQ(o.output.jpegQuality, 75);
    EXPECT_EQ(o.output.sameAsSource, 0);
    EXPECT_EQ(o.output.addSuffix, 0);
    EXPECT_EQ(o.output.customFolder, defaultFolder());
    EXPECT_FALSE(rootExists());

    ASSERT_TRUE(o.store());
    // No size limit is among these names, because Rotate does not offer one.
    EXPECT_EQ(storedNames(), sorted({"RotateAngle", "JpegQuality", "RotateCustomFolder", "FileName",
                                     "Overwrite", "RotateLossless", "CustomPath"}));
    EXPECT_EQ(number("RotateLossless"), 0);
    EXPECT_EQ(number("RotateCustomFolder"), 1);
}

TEST_F(RotateOptionsTest, StoredValuesRoundTripIncludingAnglesWithoutARadio) {
    RotateOptions o;
    o.rotateAngle = 45;
    o.losslessRotate = 1;
    // The flag says 0 while sameAsSource is still 0, a pair that chooseSameAsSource() does not
    // produce. It shows that store() writes the flag as it stands instead of deriving it from the
    // destination.
    o.customFolderFlag = 0;
    o.output.jpegQuality = 25;
    o.output.addSuffix = 1;
    o.output.customFolder = "/srv/rot";
    ASSERT_TRUE(o.store());
    EXPECT_EQ(number("RotateCustomFolder"), 0);

    RotateOptions back;
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.rotateAngle, 45);
    EXPECT_EQ(back.losslessRotate, 1);
    EXPECT_EQ(back.customFolderFlag, 0) << "read back as stored, whatever the destination";
    EXPECT_EQ(back.output.jpegQuality, 25);
    EXPECT_EQ(back.output.addSuffix, 1);
    EXPECT_EQ(back.output.customFolder, "/srv/rot");
}

TEST_F(RotateOptionsTest, DestinationChoiceKeepsTheFlagInStep) {
    RotateOptions o;
    o.output.customFolder = "/srv/rot";
    // One call moves both fields in opposite directions: true gives sameAsSource 1 and flag 0. The
    // folder text is left alone, which is why switching back below finds /srv/rot again.
    o.chooseSameAsSource(true);
    EXPECT_EQ(o.output.sameAsSource, 1);
    EXPECT_EQ(o.customFolderFlag, 0);
    engine::BatchJob job;
    o.applyTo(job);
    EXPECT_EQ(job.customFolder, "") << "Rotate tells the destinations apart by the folder";
    o.chooseSameAsSource(false);
    EXPECT_EQ(o.output.sameAsSource, 0);
    EXPECT_EQ(o.customFolderFlag, 1);
    EXPECT_EQ(o.output.customFolder, "/srv/rot");
}

TEST_F(RotateOptionsTest, ApplyCopiesRotationAndOutputButNoSizeLimit) {
    RotateOptions o;
    o.rotateAngle = -90;
    o.losslessRotate = 1;
    o.output.jpegQuality = 50;
    o.output.addSuffix = 1;
    o.output.customFolder = "/srv/rot";
    // Switched on in the options so that the 0 expected in the job shows that Rotate leaves the
    // limit out.
    o.output.maxFileSizeOn = 1;
    engine::BatchJob job;
    o.applyTo(job);
    EXPECT_EQ(job.rotateAngle, -90);
    EXPECT_EQ(job.losslessRotate, 1);
    EXPECT_EQ(job.jpegQuality, 50);
    EXPECT_EQ(job.addSuffix, 1);
    EXPECT_EQ(job.customFolder, "/srv/rot");
    EXPECT_EQ(job.maxFileSizeOn, 0);
}

TEST_F(RotateOptionsTest, SharedOutputValuesComeFromTheLastConfirmedDialog) {
    dialogs::ResizeOptions resize;
    resize.load();
    resize.output.sameAsSource = 1;
    resize.output.addSuffix = 1;
    resize.output.jpegQuality = 100;
    ASSERT_TRUE(resize.store());

    RotateOptions rotate;
    // Rotate has stored nothing yet, but load() returns true because the root written by Resize is
    // enough.
    ASSERT_TRUE(rotate.load());
    EXPECT_EQ(rotate.output.sameAsSource, 1);
    EXPECT_EQ(rotate.output.addSuffix, 1);
    EXPECT_EQ(rotate.output.jpegQuality, 100);
    EXPECT_EQ(rotate.rotateAngle, 0) << "Rotate's own values are still absent";
    // With no stored value the flag takes its default of 1, although the shared sameAsSource is 1
    // as well. After load() the two need not agree; they do once chooseSameAsSource() has run.
    EXPECT_EQ(rotate.customFolderFlag, 1);
}
