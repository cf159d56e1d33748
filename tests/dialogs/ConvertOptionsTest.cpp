/*
 * Checks the conversion settings model: its first-run state, the round trip through the settings
 * store, the copy into a batch job, and the rules that tie the controls to the output format.
 * Formats are held as numeric codes, which differ from their positions in the list, and both
 * directions are tested. The quality and the output folder are shared with other dialogs, as is
 * the size limit in KB, but the switch that turns the limit on is stored separately.
 */
#include "dialogs/models/ConvertOptions.h"

#include "OptionsFixture.h"
#include "engine/BatchJob.h"

#include <gtest/gtest.h>

using dialogs::ConvertOptions;

namespace {

class ConvertOptionsTest : public testing_support::OptionsFixture {};

} // namespace

TEST_F(ConvertOptionsTest, FirstRunShowsItsOwnStateAndTheFirstConfirmStoresTheConvertValues) {
    ConvertOptions o;
    // PNG is set beforehand so that the JPG expected below must come from load(), although load()
    // returns false.
    o.outputFormat = 4;
    EXPECT_FALSE(o.load());
    EXPECT_EQ(o.outputFormat, 3) << "JPG";
    EXPECT_EQ(o.skipSameFormat, 1);
    EXPECT_EQ(o.inputFormat, 0);
    EXPECT_EQ(o.output.jpegQuality, 75);
    EXPECT_EQ(o.output.maxFileSizeOn, 0);
    EXPECT_EQ(o.output.maxFileSizeKB, 512);
    EXPECT_EQ(o.output.sameAsSource, 0);
    EXPECT_EQ(o.output.addSuffix, 0);
    EXPECT_EQ(o.output.customFolder, defaultFolder());
    EXPECT_FALSE(rootExists());

    ASSERT_TRUE(o.store());
    EXPECT_EQ(storedNames(),
              sorted({"ConvertInputFormat", "ConvertOutputFormat", "JpegQuality", "ConvertSkipFile",
                      "FileName", "Overwrite", "ConvertMaxFileSize", "MaxFileSize", "CustomPath"}));
    EXPECT_EQ(number("ConvertMaxFileSize"), 0);
    EXPECT_EQ(number("ConvertSkipFile"), 1);
    EXPECT_EQ(number("ConvertOutputFormat"), 3);
}

TEST_F(ConvertOptionsTest, StoredValuesRoundTripIncludingTheInputFormat) {
    // Storing a single value already creates the root, so load() succeeds and fills in the rest
    // from defaults.
    storeNumber("ConvertInputFormat", 6);
    ConvertOptions o;
    ASSERT_TRUE(o.load());
    EXPECT_EQ(o.inputFormat, 6);
    o.outputFormat = 4;
    o.skipSameFormat = 0;
    o.output.maxFileSizeOn = 1;
    // Zero differs from the default of 512, so getting it back shows that it is not mistaken for a
    // missing value.
    o.output.maxFileSizeKB = 0;
    o.output.customFolder = "/srv/cnv";
    ASSERT_TRUE(o.store());
    EXPECT_EQ(number("ConvertInputFormat"), 6) << "carried through unchanged";

    ConvertOptions back;
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.inputFormat, 6);
    EXPECT_EQ(back.outputFormat, 4);
    EXPECT_EQ(back.skipSameFormat, 0);
    EXPECT_EQ(back.output.maxFileSizeOn, 1);
    EXPECT_EQ(back.output.maxFileSizeKB, 0) << "a limit of 0 KB is accepted";
    EXPECT_EQ(back.output.customFolder, "/srv/cnv");
}

TEST_F(ConvertOptionsTest, SizeLimitSwitchIsConvertsOwn) {
    // The resize switch is turned on as a decoy. If load() read that name, the limit would come
    // out switched on here.
    storeNumber("ResizeMaxFileSize", 1);
    storeNumber("MaxFileSize", 300);
    ConvertOptions o;
    ASSERT_TRUE(o.load());
    EXPECT_EQ(o.output.maxFileSizeOn, 0);
    EXPECT_EQ(o.output.maxFileSizeKB, 300) << "the size itself is shared";
}

TEST_F(ConvertOptionsTest, ApplyCopiesFormatsSkipAndTheSizeLimit) {
    ConvertOptions o;
    o.outputFormat = 14;
    o.skipSameFormat = 0;
    o.inputFormat = 2;
    o.output.jpegQuality = 25;
    // With the source folder chosen, the custom folder set on the next line must not reach the
    // job, which gets an empty one.
    o.output.sameAsSource = 1;
    o.output.customFolder = "/srv/cnv";
    o.output.maxFileSizeOn = 1;
    o.output.maxFileSizeKB = 90;
    engine::BatchJob job;
    o.applyTo(job);
    EXPECT_EQ(job.outputFormat, 14);
    EXPECT_EQ(job.skipSameFormat, 0);
    EXPECT_EQ(job.inputFormat, 2);
    EXPECT_EQ(job.jpegQuality, 25);
    EXPECT_EQ(job.sameAsSource, 1);
    EXPECT_EQ(job.customFolder, "");
    EXPECT_EQ(job.maxFileSizeOn, 1);
    EXPECT_EQ(job.maxFileSizeKB, 90);
}

TEST(ConvertOptionsFormats, ListOrderTextsAndCodes) {
    // Newer formats only ever join at the end, so stored list positions hold.
    const std::pair<const char*, int> list[] = {{"JPG", 3}, {"BMP", 1},  {"TIFF", 6},  {"PNG", 4},
                                                {"PCX", 5}, {"TGA", 14}, {"WEBP", 15}, {"AVIF", 17}};
    // Each row is checked both ways: TIFF, for example, has code 6 but list position 2. A code
    // outside the list gives -1, and an unknown text such as "JPEG" gives no value, since the
    // entry reads "JPG".
    for (std::size_t i = 0; i < std::size(list); ++i) {
        const auto& [text, code] = list[i];
        EXPECT_EQ(ConvertOptions::formatIndex(code), static_cast<int>(i)) << text;
        EXPECT_EQ(ConvertOptions::formatFromText(text), code) << text;
    }
    EXPECT_EQ(ConvertOptions::formatIndex(2), -1);
    EXPECT_EQ(ConvertOptions::formatFromText("JPEG"), std::nullopt);
    ConvertOptions o;
    EXPECT_TRUE(o.jpegOutput());
    o.outputFormat = 4;
    EXPECT_FALSE(o.jpegOutput());
    EXPECT_EQ(ConvertOptions::formatIndex(16), -1) << "HEIC is read only";
}

TEST(ConvertOptionsFormats, WebpAndAvifTakeTheQualityButNotTheSizeLimit) {
    ConvertOptions o;
    for (const int code : {15, 17}) {
        o.outputFormat = code;
        // The box stays disabled even with the limit switched on, so a switch left on from JPG
        // does not open it for these formats.
        for (const int limitOn : {0, 1}) {
            o.output.maxFileSizeOn = limitOn;
            EXPECT_TRUE(o.qualityRadiosEnabled()) << code << " " << limitOn;
            EXPECT_FALSE(o.sizeLimitSwitchEnabled()) << code;
            EXPECT_FALSE(o.sizeLimitBoxEnabled()) << code;
        }
    }
    o.outputFormat = 4;
    EXPECT_FALSE(o.qualityRadiosEnabled()) << "PNG has no quality";
}

TEST(ConvertOptionsFormats, TheQualityGroupIsTitledForTheFormat) {
    using settings::strings::kConvertJpegQualityTitle;
    using settings::strings::kConvertQualityTitle;
    // PNG and BMP keep the JPEG title although they are not JPEG; only WEBP and AVIF change it.
    // One object takes all the codes in turn, so the title must also change back after AVIF.
    const std::pair<int, settings::strings::StringId> cases[] = {
        {3, kConvertJpegQualityTitle}, {15, kConvertQualityTitle},    {17, kConvertQualityTitle},
        {4, kConvertJpegQualityTitle}, {1, kConvertJpegQualityTitle},
    };
    ConvertOptions o;
    for (const auto& [code, title] : cases) {
        o.outputFormat = code;
        EXPECT_EQ(o.qualityTitle(), title) << code;
    }
}
