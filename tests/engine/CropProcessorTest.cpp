/*
 * Crops generated pictures and checks the pixels, names and metadata of what is written. Tests set
 * the destination and quality in the job, then call crop(), which fills in the rectangle and runs
 * the processor on one picture; the disabled case goes through BatchRunner to see the counts.
 * Parameter tables cover the rectangles and the choice of destination, and the remaining tests
 * cover JPEG metadata, skipped rectangles and failures. As the JPEG output marker queue is shared
 * beyond the fixture, it is cleared before each test and must be empty after every crop.
 */
#include "engine/CropProcessor.h"

#include "ProcessorFixtures.h"
#include "TempDir.h"
#include "engine/BatchRunner.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/jpeg/JpegMarkerQueue.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using engine::BatchJob;
using engine::CropProcessor;
using namespace processor_fixtures;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

// Job settings that crop() does not touch stay as the test left them. The folders follow dir and
// the processor follows ui, because each is built from the member before it.
class CropProcessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(pics);
        fs::create_directories(out);
        imaging::IS40_ClearJPGOutputMarkers();
    }

    // Writes in the format given, whatever the name says, and returns the full path for use in the
    // job.
    std::string makeSource(const std::string& name, int format, const imaging::Image& img = patchPicture()) {
        const std::string path = (pics / name).string();
        EXPECT_TRUE(writePicture(path, img, format));
        return path;
    }

    // Crops `source` to x, y, w, h with the job's other settings.
    bool crop(const std::string& source, int x, int y, int w, int h) {
        job.pictures = {source};
        // The rectangle belongs to a named picture, so the helper keeps this equal to the single
        // entry in pictures.
        job.cropSource = source;
        job.cropEnabled = 1;
        job.cropX = x;
        job.cropY = y;
        job.cropWidth = w;
        job.cropHeight = h;
        // An earlier call may have left this set, and tests read it after each crop.
        job.leaveUnchanged = false;
        const bool result = processor.processPicture(job, 0);
        EXPECT_TRUE(imaging::JpegMarkerQueue::output().empty()) << "no block outlives its picture";
        return result;
    }

    TempDir dir;
    fs::path pics = dir.path() / "pics";
    fs::path out = dir.path() / "out";
    platform::ScriptedUserInterface ui;
    CropProcessor processor{ui};
    BatchJob job;
};

// The rectangle is in pixels of the 48 x 32 test picture, whose patches are 16 pixels wide and
// high, so the expected grid also gives the size of the cut.
struct RectCase {
    const char* label;
    int x, y, w, h;
    const char* grid; ///< patches of the result (patchGrid)
};

// GoogleTest finds this through the argument's namespace and shows the label in its output instead
// of the raw bytes of the struct.
void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.label;
}

class CropRects : public CropProcessorTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(CropRects, CutTheRectangleClampedToThePicture) {
    const RectCase& c = GetParam();
    const std::string source = makeSource("a.png", imaging::kFormatPng);
    job.sameAsSource = 1;
    ASSERT_TRUE(crop(source, c.x, c.y, c.w, c.h));
    const imaging::Image result = readPicture((pics / "a_cropped.png").string());
    EXPECT_EQ(patchGrid(result), c.grid);
    // With the suffix the result is a separate file, so the original must read back pixel for
    // pixel.
    EXPECT_EQ(readPicture(source).pixels, patchPicture().pixels) << "the source stays";
}

// A rectangle is first normalised, then cut to the picture. From 32, 16 with size 20 x 20 it would
// reach 52, 36 and is cut at 48, 32, which leaves F. Starting at -16 with width 32 it covers
// columns 0 to 15, which is A. Size -16 x -16 from 48, 32 means 32, 16 to 48, 32, again F.
INSTANTIATE_TEST_SUITE_P(Rectangles, CropRects,
                         ::testing::Values(RectCase{"Inside", 16, 0, 32, 32, "BC/EF"},
                                           RectCase{"OnePatch", 0, 16, 16, 16, "D"},
                                           RectCase{"PastTheRightAndBottomEdges", 32, 16, 20, 20, "F"},
                                           RectCase{"StartingLeftOfThePicture", -16, 0, 32, 16, "A"},
                                           RectCase{"NegativeSizeIsNormalised", 48, 32, -16, -16, "F"},
                                           RectCase{"WholePicture", 0, 0, 48, 32, "ABC/DEF"}),
                         [](const ::testing::TestParamInfo<RectCase>& info) {
                             return std::string(info.param.label);
                         });

// Patches would hide an error of one pixel, so this uses a different value for every byte. BMP
// pads its rows to four bytes, and neither 9 nor 6 bytes is a multiple of that, so a slip in the
// padding would show as well.
TEST_F(CropProcessorTest, ExactPixelsOfAOddRectangle) {
    imaging::Image img = imaging::Image::rgb(3, 2);
    for (std::size_t i = 0; i < img.pixels.size(); ++i)
        img.pixels[i] = static_cast<std::uint8_t>(i * 10);
    const std::string source = makeSource("small.bmp", imaging::kFormatBmp, img);
    job.sameAsSource = 1;
    ASSERT_TRUE(crop(source, 1, 1, 2, 1));
    const imaging::Image result = readPicture((pics / "small_cropped.bmp").string());
    ASSERT_EQ(result.width, 2);
    ASSERT_EQ(result.height, 1);
    // Pixel 1, 1 begins at byte (1 * 3 + 1) * 3 = 12, which holds 120. Two pixels are six bytes,
    // up to 170.
    EXPECT_EQ(result.pixels, (std::vector<std::uint8_t>{120, 130, 140, 150, 160, 170}));
}

struct DestinationCase {
    const char* label;
    int sameAsSource;
    bool customFolder;
    int suffix;
    const char* result; ///< below the temporary folder
};

void PrintTo(const DestinationCase& c, std::ostream* os) {
    *os << c.label;
}

class CropDestinations : public CropProcessorTest, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(CropDestinations, FollowSameAsSourceAndTheCropSuffix) {
    const DestinationCase& c = GetParam();
    const std::string source = makeSource("a.png", imaging::kFormatPng);
    job.sameAsSource = c.sameAsSource;
    job.customFolder = c.customFolder ? out.string() : "";
    job.cropAddSuffix = c.suffix;
    // Set to the opposite of cropAddSuffix, so a processor that read the general field would
    // produce the wrong name in every row.
    job.addSuffix = 1 - c.suffix; // Crop has its own name choice
    ASSERT_TRUE(crop(source, 0, 0, 16, 16));
    const std::string want = (dir.path() / c.result).string();
    EXPECT_EQ(job.pictures[0], want);
    // Needed above all where the result replaces a.png: the path exists either way, and just the
    // content shows that the crop was written.
    EXPECT_EQ(patchGrid(readPicture(want)), "A");
}

// sameAsSource wins over a custom folder, and an empty folder falls back to the source's own.
INSTANTIATE_TEST_SUITE_P(
    Destinations, CropDestinations,
    ::testing::Values(DestinationCase{"BesideWithSuffix", 1, false, 1, "pics/a_cropped.png"},
                      DestinationCase{"BesideWithoutSuffixReplacesTheSource", 1, false, 0, "pics/a.png"},
                      DestinationCase{"SameAsSourceWinsOverAFolder", 1, true, 1, "pics/a_cropped.png"},
                      DestinationCase{"CustomFolderWithoutSuffix", 0, true, 0, "out/a.png"},
                      DestinationCase{"CustomFolderWithSuffix", 0, true, 1, "out/a_cropped.png"},
                      DestinationCase{"CustomWithoutAFolderStaysBeside", 0, false, 1, "pics/a_cropped.png"}),
    [](const ::testing::TestParamInfo<DestinationCase>& info) { return std::string(info.param.label); });

// The rectangle is given in the picture as shown, while the file stores it turned. Orientation 6
// shows the stored 160 x 120 as 120 x 160, so a cut of 40 x 30 is stored as 30 x 40 and the tag
// stays 6.
TEST_F(CropProcessorTest, JpegKeepsItsFormatQualityAndExifWithTheDescription) {
    const std::string source =
        makeSource("photo.jpg", imaging::kFormatJpeg, jpeg_fixtures::makePhoto(160, 120));
    ASSERT_TRUE(tagJpeg(source, 6, false, (dir.path() / "thumb.jpg").string()));
    job.sameAsSource = 1;
    job.jpegQuality = 40;
    // Shown 120 x 160; the cut keeps its pixels stored turned under the tag.
    ASSERT_TRUE(crop(source, 60, 50, 40, 30));
    const std::string result = (pics / "photo_cropped.jpg").string();
    EXPECT_EQ(engine::CFileManager::DetectFormat(result), imaging::kFormatJpeg);
    const imaging::Image img = readPicture(result);
    EXPECT_EQ(img.width, 30);
    EXPECT_EQ(img.height, 40);
    EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-IFD0:Make -IFD0:Orientation -IFD0:Exif_0x00fa"),
              "Maker\n6\nThe New Description!");
    // The quality is estimated from the file, so a small difference from 40 is allowed.
    EXPECT_NEAR(std::stoi(exif_fixtures::exiftoolValue(result, "-JPEGQualityEstimate")), 40, 3);
}

// The picture does not exist, so any attempt to read it would show a message. None appears, and
// the entry counts as skipped.
TEST_F(CropProcessorTest, DisabledCropReadsAndWritesNothing) {
    const std::string missing = (pics / "missing.jpg").string();
    job.operation = engine::OperationKind::Crop;
    job.pictures = {missing};
    job.cropSource = missing;
    job.cropEnabled = 0;
    job.cropWidth = job.cropHeight = 10;
    struct : engine::ProgressView {
        void begin(int) override {}
        void step() override {}
    } progress;
    engine::BatchRunner::run(job, processor, progress);
    EXPECT_EQ(job.processedCount, 0);
    EXPECT_EQ(job.skippedCount, 1);
    EXPECT_TRUE(ui.messages.empty());
    // The listing covers files alone, as the two folders from SetUp are there all the time.
    EXPECT_TRUE(filesBelow(dir.path()).empty());
}

// Nothing remains after clamping, which counts as a skip and not as an error: no file, no log
// entry and no message.
TEST_F(CropProcessorTest, RectangleOffThePictureIsSkippedQuietly) {
    const std::string source = makeSource("a.png", imaging::kFormatPng);
    job.sameAsSource = 1;
    // In turn: starting exactly at the right edge, ending exactly at the top edge, having no
    // width, and lying so far out that x + w does not fit into 32 bits.
    for (const auto& [x, y, w, h] :
         {std::array{48, 0, 10, 10}, std::array{0, -20, 10, 20}, std::array{5, 5, 0, 8},
          std::array{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}}) {
        EXPECT_FALSE(crop(source, x, y, w, h)) << x << "," << y << " " << w << "x" << h;
        EXPECT_TRUE(job.leaveUnchanged);
    }
    EXPECT_EQ(filesBelow(pics), std::vector<std::string>{"a.png"});
    EXPECT_TRUE(job.errorLog.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CropProcessorTest, UnreadableSourceShowsTheReaderMessage) {
    const std::string broken = (pics / "broken.jpg").string();
    std::ofstream(broken, std::ios::binary) << "not a picture";
    EXPECT_FALSE(crop(broken, 0, 0, 4, 4));
    EXPECT_TRUE(job.leaveUnchanged);
    EXPECT_EQ(job.pictures[0], broken);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The message has to name the file, so the user can tell which picture was meant.
    EXPECT_NE(ui.messages[0].text.find(broken), std::string::npos);
    EXPECT_EQ(filesBelow(pics), std::vector<std::string>{"broken.jpg"});
}

// The output folder does not exist. The entry still moves to the path chosen for the result, and
// the failure goes to the log under that path.
TEST_F(CropProcessorTest, FailedWriteIsLoggedAndKeepsTheDecidedPath) {
    const std::string source = makeSource("a.png", imaging::kFormatPng);
    job.sameAsSource = 0;
    job.customFolder = (dir.path() / "no-such-folder").string();
    job.cropAddSuffix = 1;
    EXPECT_FALSE(crop(source, 0, 0, 16, 16));
    const std::string result = (dir.path() / "no-such-folder" / "a_cropped.png").string();
    EXPECT_EQ(job.pictures[0], result);
    // Searching backwards from position 0 can match just at the start, so this tests the beginning
    // of the log and leaves the wording of the error open.
    EXPECT_EQ(job.errorLog.rfind("\r\n" + result + " : ", 0), 0u) << job.errorLog;
    EXPECT_TRUE(job.leaveUnchanged);
}

} // namespace
