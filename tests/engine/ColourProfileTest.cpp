// Colour profiles travel with the pictures through every operation that
// re-encodes them, into each result format that can hold one.

#include "../imaging/IccFixtures.h"
#include "../imaging/ModernFixtures.h"
#include "ProcessorFixtures.h"
#include "TempDir.h"
#include "engine/BatchRunner.h"
#include "engine/CaptionProcessor.h"
#include "engine/ConvertProcessor.h"
#include "engine/CropProcessor.h"
#include "engine/EffectsProcessor.h"
#include "engine/ResizeProcessor.h"
#include "engine/RotateProcessor.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using engine::BatchJob;
using engine::OperationKind;
using namespace processor_fixtures;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

// One row of the table at the end. The extension of source decides how the fixture is made and
// whether it gets EXIF tags; result is both the expected file name and the file whose profile is
// read back. Rows that leave the last three members out mean JPEG output, no lossless rotation and
// a profile that must survive.
struct ProfileCase {
    const char* name;
    OperationKind operation;
    const char* source; ///< made by ImageMagick with the profile
    const char* result;
    int outputFormat = imaging::kFormatJpeg;
    int lossless = 0;
    // False means the result must hold no profile at all, so the test compares with an empty
    // vector and does not skip the check.
    bool carried = true;
};

// The members are built in declaration order, and both environment values are made from
// dir.path(), so dir has to stay first. Destruction runs in reverse, so the folder outlives the
// two variables that point into it.
class ColourProfiles : public ::testing::TestWithParam<ProfileCase> {
protected:
    TempDir dir;
    // HOME and XDG_CONFIG_HOME both lead below the temporary folder, so code that looks settings
    // up through them does not meet those of the user running the tests.
    ScopedEnv homeEnv{"HOME", (dir.path() / "home").string()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", (dir.path() / "home/.config").string()};
    platform::ScriptedUserInterface ui;
};

// Makes a source with a known profile, runs one operation through BatchRunner and compares the
// result's profile byte for byte. A JPEG segment has room for 65519 profile bytes beside its ICC
// header, so 150000 bytes need three segments, and a writer that drops or reorders one fails the
// comparison.
TEST_P(ColourProfiles, ResultCarriesTheSourcesProfile) {
    const ProfileCase& c = GetParam();
    // Large enough for three JPEG segments, like a camera's or a print profile.
    const auto profile = icc_fixtures::makeProfile("Wide gamut", "RGB ", 150000);
    // ImageMagick takes the profile by file name, so it has to be on disk; the HEIF branch passes
    // the bytes directly.
    const std::string profilePath = dir.file("wide.icc");
    jpeg_fixtures::writeFile(profilePath, profile);
    const std::string source = dir.file(c.source);
    const std::string sourceName = c.source;
    if (sourceName.ends_with(".heic") || sourceName.ends_with(".avif")) {
        // libheif's own encoder, as ImageMagick leaves the profile out.
        modern_fixtures::HeifOptions o;
        // Both containers come from the same encoder; the codec alone makes the file an AVIF or a
        // HEIC.
        o.codec = sourceName.ends_with(".avif") ? heif_compression_AV1 : heif_compression_HEVC;
        o.iccProfile = profile;
        jpeg_fixtures::writeFile(source,
                                 modern_fixtures::encodeHeif(modern_fixtures::makeGradient(64, 48), o));
    } else {
        ASSERT_EQ(platform::runAndWait(
                      "convert", {"-size", "64x48", "gradient:red-blue", "-profile", profilePath, source}),
                  0);
    }
    // Checked before the operation runs. Without it the BMP row, which expects an empty profile,
    // would also pass with a source that never had one.
    ASSERT_EQ(icc_fixtures::profileInFile(source), profile) << "the fixture holds the profile";
    const bool jpegSource = std::string(c.source).ends_with(".jpg");
    // The tags are added after the profile check, so the final comparison also shows that tagging
    // left the profile in place. Orientation 1 means the stored pixels are already upright.
    if (jpegSource) {
        ASSERT_TRUE(tagJpeg(source, 1, false, dir.file("thumb.jpg")));
    }

    // One job serves every operation: the size, angle, format and crop fields are all filled,
    // whichever processor the row picks. The 32 x 24 target is where the _32x24 in the expected
    // names comes from.
    BatchJob job;
    job.operation = c.operation;
    job.pictures = {source};
    job.addSuffix = 1;
    job.sameAsSource = 1;
    job.resizeType = 5;
    job.customWidth = 32;
    job.customHeight = 24;
    job.rotateAngle = 90;
    job.losslessRotate = c.lossless;
    job.outputFormat = c.outputFormat;
    job.cropEnabled = 1;
    // Crop names its picture separately, so this has to be the same path as the entry in pictures.
    job.cropSource = source;
    job.cropWidth = 32;
    job.cropHeight = 24;
    std::unique_ptr<engine::PictureProcessor> processor;
    switch (c.operation) {
    case OperationKind::Resize:
        processor = std::make_unique<engine::ResizeProcessor>(ui);
        break;
    case OperationKind::Rotate:
        processor = std::make_unique<engine::RotateProcessor>(ui);
        break;
    case OperationKind::Effects:
        processor = std::make_unique<engine::EffectsProcessor>(ui);
        break;
    case OperationKind::CaptionFrame:
        processor = std::make_unique<engine::CaptionProcessor>(ui);
        break;
    case OperationKind::Crop:
        processor = std::make_unique<engine::CropProcessor>(ui);
        break;
    // The Convert rows arrive here, as no other operation in the table lacks a case of its own.
    default:
        processor = std::make_unique<engine::ConvertProcessor>(ui);
        break;
    }
    engine::NullProgressView progress;
    engine::BatchRunner::run(job, *processor, progress);

    // Stops here if the picture was skipped, with the job's log as the explanation, since the
    // checks below would then read a result that was never written.
    ASSERT_EQ(job.processedCount, 1) << job.errorLog;
    // The run replaces the entry with the path of the result.
    EXPECT_EQ(job.pictures[0], dir.file(c.result));
    EXPECT_EQ(icc_fixtures::profileInFile(dir.file(c.result)),
              c.carried ? profile : std::vector<std::uint8_t>{});
    // Needs JPEG on both sides: the tags were put into JPEG sources alone, and this looks for them
    // in a JPEG result. It catches a writer that keeps one kind of metadata block at the cost of
    // the other.
    if (jpegSource && std::string(c.result).ends_with(".jpg")) {
        EXPECT_EQ(exif_fixtures::exiftoolValue(dir.file(c.result), "-IFD0:Make"), "Maker")
            << "the EXIF block travels beside the profile";
    }
}

constexpr int kPng = imaging::kFormatPng;
constexpr int kTif = imaging::kFormatTiff;
constexpr int kBmp = imaging::kFormatBmp;
constexpr int kWebp = imaging::kFormatWebp;
constexpr int kAvif = imaging::kFormatAvif;

// The name member becomes part of the test name, so it must be unique and made of letters, digits
// or underscores. The two JPEG rotations share source and result and differ in the lossless flag
// alone, which covers both ways of turning. Resize, Rotate, Effects and Crop rows keep the
// source's format although outputFormat stays at JPEG, except that a HEIC source becomes a JPEG.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColourProfiles,
    ::testing::Values(ProfileCase{"ResizeJpeg", OperationKind::Resize, "a.jpg", "a_32x24.jpg"},
                      ProfileCase{"ResizePng", OperationKind::Resize, "a.png", "a_32x24.png"},
                      ProfileCase{"ResizeTiff", OperationKind::Resize, "a.tif", "a_32x24.tif"},
                      ProfileCase{"RotateJpegReencoded", OperationKind::Rotate, "a.jpg", "a_rot.jpg"},
                      ProfileCase{"RotateJpegLossless", OperationKind::Rotate, "a.jpg", "a_rot.jpg",
                                  imaging::kFormatJpeg, 1},
                      ProfileCase{"RotatePng", OperationKind::Rotate, "a.png", "a_rot.png"},
                      ProfileCase{"RotateTiff", OperationKind::Rotate, "a.tif", "a_rot.tif"},
                      ProfileCase{"ConvertJpegToPng", OperationKind::Convert, "a.jpg", "a_cnv.png", kPng},
                      ProfileCase{"ConvertJpegToTiff", OperationKind::Convert, "a.jpg", "a_cnv.tiff", kTif},
                      ProfileCase{"ConvertPngToJpeg", OperationKind::Convert, "a.png", "a_cnv.jpg"},
                      ProfileCase{"ConvertTiffToJpeg", OperationKind::Convert, "a.tif", "a_cnv.jpg"},
                      ProfileCase{"EffectsPng", OperationKind::Effects, "a.png", "a_grayscale.png"},
                      ProfileCase{"CaptionFrameJpeg", OperationKind::CaptionFrame, "a.jpg", "a_caf.jpg"},
                      ProfileCase{"CropTiff", OperationKind::Crop, "a.tif", "a_cropped.tif"},
                      ProfileCase{"ConvertJpegToWebp", OperationKind::Convert, "a.jpg", "a_cnv.webp", kWebp},
                      ProfileCase{"ConvertJpegToAvif", OperationKind::Convert, "a.jpg", "a_cnv.avif", kAvif},
                      ProfileCase{"ResizeWebp", OperationKind::Resize, "a.webp", "a_32x24.webp"},
                      ProfileCase{"ConvertWebpToJpeg", OperationKind::Convert, "a.webp", "a_cnv.jpg"},
                      ProfileCase{"ConvertAvifToPng", OperationKind::Convert, "a.avif", "a_cnv.png", kPng},
                      ProfileCase{"ResizeHeicWritesJpeg", OperationKind::Resize, "a.heic", "a_32x24.jpg"},
                      // BMP holds no profile: its pixels are converted to sRGB instead
                      // (ModernFormatsTest checks the colours).
                      ProfileCase{"ConvertJpegToBmp", OperationKind::Convert, "a.jpg", "a_cnv.bmp", kBmp, 0,
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
