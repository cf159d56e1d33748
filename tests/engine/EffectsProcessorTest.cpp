/*
 * Runs one effect at a time on real picture files in a temporary directory and checks the result's
 * path, its pixels, its EXIF and what is reported on failure. A test writes a source with
 * makeSource, fills in the fixture's job and calls process, which puts the path into
 * job.pictures[0]. Afterwards that same entry names the result, or still the source if it could
 * not be read. The queue of JPEG output markers lives outside the fixture, so SetUp clears it and
 * process expects it to be empty after each picture.
 */
#include "engine/EffectsProcessor.h"

#include "../imaging/PixelPictures.h"
#include "ProcessorFixtures.h"
#include "TempDir.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/jpeg/JpegMarkerQueue.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using engine::BatchJob;
using engine::EffectsProcessor;
using namespace processor_fixtures;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

class EffectsProcessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(pics);
        fs::create_directories(out);
        imaging::IS40_ClearJPGOutputMarkers();
    }

    // Resets leaveUnchanged first, so a test that finds it true knows the processor set it. The
    // queue check is an EXPECT because ASSERT macros return nothing and cannot stand in a function
    // that returns bool.
    bool process(const std::string& path) {
        job.pictures = {path};
        job.leaveUnchanged = false;
        const bool result = processor.processPicture(job, 0);
        EXPECT_TRUE(imaging::JpegMarkerQueue::output().empty()) << "no block outlives its picture";
        return result;
    }

    std::string makeSource(const std::string& name, int format, const imaging::Image& img = patchPicture()) {
        const std::string path = (pics / name).string();
        EXPECT_TRUE(writePicture(path, img, format));
        return path;
    }

    // The order of declaration matters: pics and out are built from dir, and processor from ui.
    // Destruction runs backwards, so the directory outlives everything that uses it.
    TempDir dir;
    fs::path pics = dir.path() / "pics";
    fs::path out = dir.path() / "out";
    platform::ScriptedUserInterface ui;
    EffectsProcessor processor{ui};
    BatchJob job;
};

struct FlipCase {
    const char* label;
    int option;
    const char* file;
    const char* grid;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FlipCase.
void PrintTo(const FlipCase& c, std::ostream* os) {
    *os << c.label;
}

class FlipResults : public EffectsProcessorTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(FlipResults, CarryTheFlipSuffix) {
    const FlipCase& c = GetParam();
    const std::string source = makeSource("a.png", imaging::kFormatPng);
    job.addSuffix = 1;
    job.effects.effect = engine::kEffectFlip;
    job.effects.flipOption = c.option;
    ASSERT_TRUE(process(source));
    EXPECT_EQ(job.pictures[0], (pics / c.file).string());
    EXPECT_EQ(patchGrid(readPicture(job.pictures[0])), c.grid);
    // The source is read again because the result lies beside it in pics, and only the suffix
    // keeps the two apart.
    EXPECT_EQ(patchGrid(readPicture(source)), "ABC/DEF");
}

// Option 1 swaps the rows, ABC/DEF to DEF/ABC; option 2 reverses each row, ABC to CBA and DEF to
// FED. Option 5 still gets the _flip_v name, but its pixels stay as they were.
INSTANTIATE_TEST_SUITE_P(
    Options, FlipResults,
    ::testing::Values(FlipCase{"HorizontalPutsTheBottomRowOnTop", 1, "a_flip_h.png", "DEF/ABC"},
                      FlipCase{"VerticalMirrorsLeftAndRight", 2, "a_flip_v.png", "CBA/FED"},
                      FlipCase{"OtherOptionWritesUnchanged", 5, "a_flip_v.png", "ABC/DEF"}),
    [](const ::testing::TestParamInfo<FlipCase>& info) { return std::string(info.param.label); });

TEST_F(EffectsProcessorTest, InvertWithoutChannelsIsWrittenUnchangedUnderItsSuffix) {
    const std::string source = makeSource("a.bmp", imaging::kFormatBmp);
    job.customFolder = out.string();
    job.addSuffix = 1;
    job.effects.effect = engine::kEffectInvert;
    job.effects.channelMask = 0;
    ASSERT_TRUE(process(source));
    EXPECT_EQ(job.pictures[0], (out / "a_invert.bmp").string());
    EXPECT_EQ(readPicture(job.pictures[0]).pixels, patchPicture().pixels);
    EXPECT_EQ(engine::CFileManager::DetectFormat(job.pictures[0]), imaging::kFormatBmp);
}

TEST_F(EffectsProcessorTest, GrayPictureStaysGrayUnderTheGrayscaleSuffix) {
    // With all three channels at 90, a weighted mean whose weights add up to one is 90 again, so
    // the pixels can be compared exactly.
    const imaging::Image gray = testing_support::makeFlat(3, 2, {90, 90, 90});
    const std::string source = makeSource("g.tga", imaging::kFormatTga, gray);
    job.customFolder = out.string();
    job.addSuffix = 1;
    job.effects.effect = engine::kEffectGrayscale;
    ASSERT_TRUE(process(source));
    EXPECT_EQ(readPicture((out / "g_grayscale.tga").string()).pixels, gray.pixels);
}

TEST_F(EffectsProcessorTest, OverwritingKeepsTheEntryAndTheExif) {
    const std::string source =
        makeSource("photo.jpg", imaging::kFormatJpeg, jpeg_fixtures::makePhoto(64, 48));
    ASSERT_TRUE(tagJpeg(source, 3, true, (dir.path() / "thumb.jpg").string()));
    // With no suffix and no custom folder the result takes the source's own path; the file list
    // below shows that nothing else is left in pics.
    job.addSuffix = 0;
    job.effects.effect = engine::kEffectSepia;
    ASSERT_TRUE(process(source));
    EXPECT_EQ(job.pictures[0], source);
    EXPECT_EQ(filesBelow(pics), std::vector<std::string>{"photo.jpg"});
    EXPECT_EQ(exif_fixtures::exiftoolValue(source, "-IFD0:Make -IFD0:Orientation -IFD0:Exif_0x00fa"),
              "Maker\n3\nThe New Description!");
    const imaging::Image toned = readPicture(source);
    // The centre pixel of the 64 x 48 picture: row 24, column 32, three bytes per pixel. Red has
    // to exceed blue.
    const std::uint8_t* mid = toned.row(24) + 32 * 3;
    EXPECT_GT(mid[0], mid[2]) << "sepia is warm";
}

TEST_F(EffectsProcessorTest, NewJpegFromJpegCarriesTheExifWithTheDescription) {
    const std::string source =
        makeSource("photo.jpg", imaging::kFormatJpeg, jpeg_fixtures::makePhoto(64, 48));
    ASSERT_TRUE(tagJpeg(source, 0, false, (dir.path() / "thumb.jpg").string()));
    job.customFolder = out.string();
    job.addSuffix = 1;
    job.effects.effect = engine::kEffectGrayscale;
    ASSERT_TRUE(process(source));
    EXPECT_EQ(
        exif_fixtures::exiftoolValue((out / "photo_grayscale.jpg").string(), "-IFD0:Make -IFD0:Exif_0x00fa"),
        "Maker\nThe New Description!");
}

TEST_F(EffectsProcessorTest, UnreadableSourceIsSkippedAndNothingWritten) {
    const std::string broken = (pics / "broken.png").string();
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // process opens the file.
    std::ofstream(broken, std::ios::binary) << "broken";
    job.customFolder = out.string();
    job.addSuffix = 1;
    EXPECT_FALSE(process(broken));
    EXPECT_TRUE(job.leaveUnchanged);
    EXPECT_EQ(job.pictures[0], broken);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(EffectsProcessorTest, FailedWriteIsLoggedAndTheSourceStays) {
    const std::string source = makeSource("a.png", imaging::kFormatPng);
    job.customFolder = (dir.path() / "missing").string();
    job.addSuffix = 1;
    job.effects.effect = engine::kEffectInvert;
    EXPECT_FALSE(process(source));
    const std::string result = (dir.path() / "missing" / "a_invert.png").string();
    // Unlike an unreadable source, a failed write leaves the entry on the result path, though no
    // file exists there.
    EXPECT_EQ(job.pictures[0], result);
    // rfind with position 0 tests for a prefix, so the reason after the colon may vary. It also
    // requires the log to have held nothing before this line.
    EXPECT_EQ(job.errorLog.rfind("\r\n" + result + " : ", 0), 0u) << job.errorLog;
    EXPECT_TRUE(job.leaveUnchanged);
    EXPECT_EQ(readPicture(source).pixels, patchPicture().pixels);
}

} // namespace
