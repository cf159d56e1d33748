/*
 * Checks that operations act on a picture as a viewer displays it, not as its pixels happen to be
 * stored. Pictures are grids of coloured patches: pictureOfGrid paints one from a string and
 * patchGrid reads one back, so a wrong turn or mirroring shows up as different letters. The main
 * test stores the patches for a given orientation, tags the file, runs a batch and compares what
 * ImageMagick shows with the grid expected of the operation. Two smaller tests look at the stored
 * pixels and tag of converted results, and at turnUpright alone.
 */
#include "engine/UprightPicture.h"

#include "../imaging/CodecTestSupport.h"
#include "ProcessorFixtures.h"
#include "TempDir.h"
#include "engine/BatchRunner.h"
#include "engine/ConvertProcessor.h"
#include "engine/ProcessorFactory.h"
#include "imaging/IS40Pixels.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using engine::BatchJob;
using engine::OperationKind;
using namespace processor_fixtures;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

// Patches laid out as `grid` says ("CF/BE/AD": three rows of two).
imaging::Image pictureOfGrid(const std::string& grid) {
    std::vector<std::string> rows;
    // Cuts the string at each slash; for "CF/BE/AD" these are at 2 and 5. For the last row find
    // gives npos, and substr cuts the oversized length off at the end of the string.
    for (std::size_t start = 0;;) {
        const std::size_t slash = grid.find('/', start);
        rows.push_back(grid.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // The first row sets the width, so all rows must be equally long: "CF/BE/AD" becomes two
    // patches wide and three high.
    imaging::Image img = imaging::Image::rgb(static_cast<int>(rows.front().size()) * kPatch,
                                             static_cast<int>(rows.size()) * kPatch);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const char name =
                rows[static_cast<std::size_t>(y / kPatch)][static_cast<std::size_t>(x / kPatch)];
            // A letter that is not in kColours matches nothing, and its pixels stay as the new
            // image had them.
            for (const Colour& c : kColours)
                if (c.name == name) {
                    std::uint8_t* p = img.row(y) + x * 3;
                    p[0] = c.r;
                    p[1] = c.g;
                    p[2] = c.b;
                }
        }
    return img;
}

// What to store under each orientation so that a viewer shows "ABC/DEF".
const char* const kStoredFor[9] = {"",         "ABC/DEF",  "CBA/FED",  "FED/CBA", "DEF/ABC",
                                   "AD/BE/CF", "CF/BE/AD", "FC/EB/DA", "DA/EB/FC"};

// setUp runs after the test's common settings and may override them; its folder is a place for
// extra files such as the graphic.
struct Operation {
    const char* label;
    OperationKind kind;
    std::function<void(BatchJob&, const fs::path& folder)> setUp;
    const char* shown; ///< the result's patches as a viewer shows them
};

// Each operation on a picture shown as "ABC/DEF" and what a viewer must
// show of its result.
const Operation kOperations[] = {
    {"ConvertToPng", OperationKind::Convert,
     [](BatchJob& j, const fs::path&) { j.outputFormat = imaging::kFormatPng; }, "ABC/DEF"},
    {"ConvertToBmp", OperationKind::Convert,
     [](BatchJob& j, const fs::path&) { j.outputFormat = imaging::kFormatBmp; }, "ABC/DEF"},
    {"ConvertToTiff", OperationKind::Convert,
     [](BatchJob& j, const fs::path&) {
         j.outputFormat = imaging::kFormatTiff;
         // Half of the sources are TIFF already and would otherwise be skipped as having the
         // wanted format.
         j.skipSameFormat = 0;
     },
     "ABC/DEF"},
    {"ConvertToJpeg", OperationKind::Convert,
     [](BatchJob& j, const fs::path&) {
         j.outputFormat = imaging::kFormatJpeg;
         j.skipSameFormat = 0;
     },
     "ABC/DEF"},
    {"FlipHorizontal", OperationKind::Effects,
     [](BatchJob& j, const fs::path&) {
         // The expected grid shows what the constant means here: the two rows change places, so
         // ABC/DEF becomes DEF/ABC. kFlipVertical reverses the letters within each row instead.
         j.effects = {engine::kEffectFlip, 7, 0, engine::kFlipHorizontal};
     },
     "DEF/ABC"},
    {"FlipVertical", OperationKind::Effects,
     [](BatchJob& j, const fs::path&) {
         j.effects = {engine::kEffectFlip, 7, 0, engine::kFlipVertical};
     },
     "CBA/FED"},
    {"InvertNoChannel", OperationKind::Effects,
     [](BatchJob& j, const fs::path&) {
         j.effects = {engine::kEffectInvert, 0, 0, 0};
     },
     "ABC/DEF"},
    // A patch-sized graphic in B's colour, opaque, in the bottom right corner.
    {"GraphicBottomRight", OperationKind::CaptionFrame,
     [](BatchJob& j, const fs::path& folder) {
         // Kept in the test's top folder, apart from the pictures and the results.
         const std::string mark = (folder / "mark.png").string();
         ASSERT_TRUE(writePicture(mark, pictureOfGrid("B"), imaging::kFormatPng));
         j.caption.markEnabled = 1;
         j.caption.markKind = engine::kMarkGraphic;
         j.caption.graphicPath = mark;
         j.caption.opacity = 100;
         j.caption.position = engine::kBottomRight;
         j.caption.marginX = j.caption.marginY = 0;
     },
     "ABC/DEB"},
    {"CropRightTwoThirds", OperationKind::Crop,
     [](BatchJob& j, const fs::path&) {
         // The rectangle is given in displayed coordinates: leaving out the first column of
         // ABC/DEF gives BC/EF. Under orientation 6 the pixels are stored as CF/BE/AD, where the
         // same area is the upper two rows, starting at 0,0.
         j.cropEnabled = 1;
         j.cropX = kPatch;
         j.cropY = 0;
         j.cropWidth = 2 * kPatch;
         j.cropHeight = 2 * kPatch;
     },
     "BC/EF"},
    // Enlarged into a square box: 96 x 64 as displayed, read back at 48 x 32.
    {"ResizeIntoABox", OperationKind::Resize,
     [](BatchJob& j, const fs::path&) {
         // The box is square, so a picture stored on its side, as under orientations 5 to 8, is
         // enlarged by the same factor of two.
         j.resizeType = 5;
         j.customWidth = j.customHeight = 6 * kPatch;
         j.keepAspect = 1;
         j.doNotEnlarge = 0;
     },
     "ABC/DEF"},
    {"RotateClockwise", OperationKind::Rotate, [](BatchJob& j, const fs::path&) { j.rotateAngle = 90; },
     "DA/EB/FC"},
};

struct DisplayedCase {
    const Operation* operation;
    int orientation;
    int format; ///< of the source: JPEG with an EXIF tag, or TIFF with its own tag
};

// GoogleTest finds this overload through the type's namespace and prints the label and orientation
// where it would otherwise dump the bytes of the struct.
void PrintTo(const DisplayedCase& c, std::ostream* os) {
    *os << c.operation->label << " on orientation " << c.orientation;
}

class OperationsJudgeAsDisplayed : public ::testing::TestWithParam<DisplayedCase> {
protected:
    TempDir dir;
};

// Whatever the orientation a camera stored the picture with, and whether
// the result keeps the tag (a JPEG) or cannot (every other format), a viewer
// shows the result as the operation did it to the picture it showed. The
// pictures are tagged by exiftool and shown by ImageMagick, both
// independent of this code.
TEST_P(OperationsJudgeAsDisplayed, ViewerShowsTheOperationDoneToWhatItShowed) {
    const DisplayedCase& c = GetParam();
    // Without ImageMagick the case is skipped, but a missing exiftool fails it at the tagging
    // step.
    if (!codec_test::haveConvert())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const fs::path pics = dir.path() / "pics";
    const fs::path out = dir.path() / "out";
    fs::create_directories(pics);
    fs::create_directories(out);
    const std::string source =
        (pics / (c.format == imaging::kFormatJpeg ? "photo.jpg" : "photo.tif")).string();
    // Orientations run from 1 to 8 and index the table directly; its entry 0 is only a filler.
    ASSERT_TRUE(writePicture(source, pictureOfGrid(kStoredFor[c.orientation]), c.format));
    ASSERT_EQ(platform::runAndWait("exiftool", {"-q", "-overwrite_original",
                                                "-Orientation#=" + std::to_string(c.orientation), source}),
              0);
    const std::string scratch = (dir.path() / "shown.ppm").string();
    // The untouched source is shown first. If the tag or the stored grid were wrong, the test
    // stops here instead of blaming the operation.
    const auto sourceShown = codec_test::referenceDecode(source, scratch);
    ASSERT_TRUE(sourceShown);
    ASSERT_EQ(patchGrid(*sourceShown), "ABC/DEF") << "the fixture itself";

    BatchJob job;
    job.operation = c.operation->kind;
    job.pictures = {source};
    job.customFolder = out.string();
    job.sameAsSource = 0;
    job.addSuffix = 1;
    job.cropAddSuffix = 1;
    // The highest quality keeps the patch colours close enough to be recognised after another JPEG
    // encoding.
    job.jpegQuality = 100;
    // Comes last so that the operation's own options win over the common ones above.
    c.operation->setUp(job, dir.path());
    platform::ScriptedUserInterface ui;
    const auto processor = engine::processorFor(job.operation, ui);
    // The run needs somewhere to report its progress; this view ignores it.
    struct : engine::ProgressView {
        void begin(int) override {}
        void step() override {}
    } progress;
    engine::BatchRunner::run(job, *processor, progress);
    ASSERT_EQ(job.processedCount, 1) << job.errorLog;

    auto shown = codec_test::referenceDecode(job.pictures[0], scratch);
    ASSERT_TRUE(shown) << job.pictures[0];
    if (job.operation == OperationKind::Resize) {
        // The size is checked before the picture is shrunk, since shrinking to 48 x 32 would hide
        // a wrong result size. The shrinking brings the patches back to the size patchGrid is used
        // with elsewhere.
        ASSERT_EQ(shown->width, 2 * 48);
        ASSERT_EQ(shown->height, 2 * 32);
        *shown = imaging::IS40_ResizeImage(*shown, 48, 32);
    }
    EXPECT_EQ(patchGrid(*shown), c.operation->shown);
}

std::vector<DisplayedCase> allCases() {
    std::vector<DisplayedCase> cases;
    // The loop variable has to be a reference: the cases keep its address, which must point into
    // kOperations and not at a copy that is gone after each pass.
    for (const Operation& op : kOperations)
        for (const int format : {imaging::kFormatJpeg, imaging::kFormatTiff})
            for (int orientation = 1; orientation <= 8; ++orientation)
                cases.push_back({&op, orientation, format});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, OperationsJudgeAsDisplayed, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<DisplayedCase>& info) {
                             // Gives names such as ConvertToPng_JpegOrientation6, unique because
                             // label, format and orientation all take part.
                             return std::string(info.param.operation->label) +
                                    (info.param.format == imaging::kFormatJpeg ? "_Jpeg" : "_Tiff") +
                                    "Orientation" + std::to_string(info.param.orientation);
                         });

// A JPEG result carries the source's EXIF block, orientation included, and
// keeps its pixels stored as the source had them: the tag stays true and
// the rest of the block (maker, thumbnail) stays as the camera wrote it.
TEST(UprightPictureTest, JpegResultsKeepTheTagAndOtherResultsStandUpright) {
    TempDir dir;
    const std::string source = dir.file("photo.jpg");
    ASSERT_TRUE(writePicture(source, pictureOfGrid(kStoredFor[6]), imaging::kFormatJpeg));
    ASSERT_TRUE(tagJpeg(source, 6, false, dir.file("thumb.jpg")));
    for (const int format : {imaging::kFormatJpeg, imaging::kFormatPng}) {
        BatchJob job;
        job.operation = OperationKind::Convert;
        job.pictures = {source};
        job.customFolder = dir.str();
        // The results go into the source's own folder, so the suffix keeps the JPEG result from
        // taking the place of the source, which the PNG pass still has to read.
        job.addSuffix = 1;
        job.skipSameFormat = 0;
        job.outputFormat = format;
        platform::ScriptedUserInterface ui;
        engine::ConvertProcessor processor(ui);
        ASSERT_TRUE(processor.processPicture(job, 0));
        // These are the pixels as stored, with no orientation applied: the JPEG must still read
        // CF/BE/AD beside its tag 6, while the PNG must already be turned to ABC/DEF.
        const imaging::Image stored = readPicture(job.pictures[0]);
        if (format == imaging::kFormatJpeg) {
            EXPECT_EQ(patchGrid(stored), kStoredFor[6]);
            EXPECT_EQ(exif_fixtures::exiftoolValue(job.pictures[0], "-IFD0:Orientation -IFD0:Make"),
                      "6\nMaker");
        } else {
            EXPECT_EQ(patchGrid(stored), "ABC/DEF");
        }
    }
}

// For each orientation the record starts with the pixels a camera would store, such as CF/BE/AD
// for 6, and must end as ABC/DEF.
TEST(UprightPictureTest, TurnUprightAppliesTheOrientationOnce) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        engine::PictureRecord record;
        record.image = pictureOfGrid(kStoredFor[orientation]);
        record.orientation = orientation;
        ASSERT_TRUE(engine::turnUpright(record));
        EXPECT_EQ(patchGrid(record.image), "ABC/DEF") << orientation;
        // Setting the orientation back to 1 belongs to the turn: if it stayed at 6, the second
        // call would turn the pixels again.
        EXPECT_EQ(record.orientation, 1);
        ASSERT_TRUE(engine::turnUpright(record));
        EXPECT_EQ(patchGrid(record.image), "ABC/DEF") << "a second call changes nothing";
    }
}

} // namespace
