/*
 * Checks how command-line words turn into an operation kind and a filled BatchJob, and how bad
 * input is reported. The tests hand over an argument list that starts with the operation name;
 * option values land in the job's fields and the remaining words in its pictures. A refused list
 * is recognised by a false result together with a fragment of the error text, so the wording may
 * change as long as the fragment stays in it.
 */
#include "extension/BatchCommandLine.h"

#include <gtest/gtest.h>

using engine::BatchJob;
using engine::OperationKind;
using extension::applyBatchOptions;

namespace {

// Fields other than the operation keep BatchJob's own defaults, which the check for a JPEG quality
// of 75 relies on.
BatchJob jobFor(OperationKind op) {
    BatchJob j;
    j.operation = op;
    return j;
}

} // namespace

TEST(BatchCommandLineTest, OperationNames) {
    std::string error;
    EXPECT_EQ(extension::batchOperation({"resize", "a.jpg"}, error), OperationKind::Resize);
    EXPECT_FALSE(extension::batchOperation({"shrink"}, error));
    EXPECT_NE(error.find("shrink"), std::string::npos);
    // An empty list has no operation name to look at and must still be refused.
    EXPECT_FALSE(extension::batchOperation({}, error));
}

TEST(BatchCommandLineTest, ResizeOptionsOverrideTheDefaults) {
    BatchJob j = jobFor(OperationKind::Resize);
    // Filled beforehand so that the test can tell whether "--dest same" clears a stored folder as
    // well as setting the flag.
    j.customFolder = "/stored";
    std::string error;
    ASSERT_TRUE(applyBatchOptions({"resize", "--preset", "2", "--keep-aspect", "on", "--dest", "same",
                                   "--name", "suffix", "photo.jpg", "b c.png"},
                                  j, error))
        << error;
    EXPECT_EQ(j.resizeType, 2);
    EXPECT_EQ(j.keepAspect, 1);
    EXPECT_EQ(j.sameAsSource, 1);
    EXPECT_EQ(j.customFolder, "");
    EXPECT_EQ(j.addSuffix, 1);
    EXPECT_EQ(j.jpegQuality, 75) << "untouched options keep their defaults";
    EXPECT_EQ(j.pictures, (std::vector<std::string>{"photo.jpg", "b c.png"}));

    BatchJob k = jobFor(OperationKind::Resize);
    // Without a preset, a custom width and height select type 5. One --max-size sets both the
    // switch and the limit, and "--" ends the options, so the last word counts as a file despite
    // its dashes.
    ASSERT_TRUE(applyBatchOptions({"resize", "--width", "300", "--height", "200", "--max-size", "100",
                                   "--dest", "/out", "--", "--weird-name.jpg"},
                                  k, error));
    EXPECT_EQ(k.resizeType, 5);
    EXPECT_EQ(k.customWidth, 300);
    EXPECT_EQ(k.customHeight, 200);
    EXPECT_EQ(k.maxFileSizeOn, 1);
    EXPECT_EQ(k.maxFileSizeKB, 100);
    EXPECT_EQ(k.sameAsSource, 0);
    EXPECT_EQ(k.customFolder, "/out");
    EXPECT_EQ(k.pictures, std::vector<std::string>{"--weird-name.jpg"});
}

TEST(BatchCommandLineTest, RotateAndConvertOptions) {
    std::string error;
    BatchJob r = jobFor(OperationKind::Rotate);
    ASSERT_TRUE(applyBatchOptions({"rotate", "--angle", "-90", "--lossless", "on", "x.jpg"}, r, error))
        << error;
    EXPECT_EQ(r.rotateAngle, -90);
    EXPECT_EQ(r.losslessRotate, 1);
    // The job is reused on purpose: the angle must go from -90 to 0, not keep its earlier value.
    ASSERT_TRUE(applyBatchOptions({"rotate", "--angle", "exif", "x.jpg"}, r, error));
    EXPECT_EQ(r.rotateAngle, 0);

    BatchJob c = jobFor(OperationKind::Convert);
    ASSERT_TRUE(applyBatchOptions({"convert", "--format", "tiff", "--skip-same", "off", "x.jpg"}, c, error));
    EXPECT_EQ(c.outputFormat, 6);
    EXPECT_EQ(c.skipSameFormat, 0);
}

TEST(BatchCommandLineTest, UsageErrorsSayWhatIsWrong) {
    struct Case {
        OperationKind op;
        std::vector<std::string> args;
        const char* mentions;
    };
    // The rows include options that another operation accepts, such as --angle with resize. "7x"
    // must be refused as a whole, not read as 7.
    const Case cases[] = {
        {OperationKind::Resize, {"resize", "--preset", "9", "a.jpg"}, "--preset"},
        {OperationKind::Resize, {"resize", "--preset"}, "needs a value"},
        {OperationKind::Resize, {"resize", "--angle", "90", "a.jpg"}, "--angle"},
        {OperationKind::Resize, {"resize", "--quality", "101", "a.jpg"}, "--quality"},
        {OperationKind::Resize, {"resize", "--quality", "7x", "a.jpg"}, "7x"},
        {OperationKind::Resize, {"resize", "--keep-aspect", "maybe", "a.jpg"}, "maybe"},
        {OperationKind::Rotate, {"rotate", "--angle", "45", "a.jpg"}, "45"},
        {OperationKind::Rotate, {"rotate", "--max-size", "100", "a.jpg"}, "--max-size"},
        {OperationKind::Convert, {"convert", "--format", "gif", "a.jpg"}, "gif"},
        {OperationKind::Convert, {"convert", "--format", "png"}, "no files"},
        {OperationKind::Convert, {"convert", "--bogus", "1", "a.jpg"}, "--bogus"},
    };
    for (const Case& c : cases) {
        BatchJob j = jobFor(c.op);
        std::string error;
        // The second word labels a failing row, so a new row needs at least two words.
        EXPECT_FALSE(applyBatchOptions(c.args, j, error)) << c.args[1];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}
