// HEIC, AVIF and WebP through the batch: converted with the pixels the
// reference decoders (heif-convert, dwebp) give, turned as the container
// says, with their EXIF; written as WebP and AVIF with the source's EXIF;
// damaged files skipped with a message; a Display P3 photo keeping its
// profile through Resize and turned into the same sRGB colours as lcms2
// makes when written as BMP.

#include "../imaging/CodecTestSupport.h"
#include "../imaging/IccFixtures.h"
#include "../imaging/ModernFixtures.h"
#include "ProcessorFixtures.h"
#include "TempDir.h"
#include "engine/BatchRunner.h"
#include "engine/ConvertProcessor.h"
#include "engine/ResizeProcessor.h"
#include "engine/RotateProcessor.h"
#include "imaging/codecs/FormatDetection.h"
#include "imaging/colour/ColourTransform.h"
#include "imaging/io/FileProbe.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <memory>

using engine::BatchJob;
using engine::OperationKind;
using namespace processor_fixtures;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

// Base of the tests below: a temporary directory, a scripted user interface and helpers to build a
// job, run it and call reference tools. HOME and XDG_CONFIG_HOME point below that directory, so
// code that looks up either does not reach the real user's files. The directory is declared first
// because both variables are built from its path, and it is destroyed last.
class ModernFormats : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv homeEnv{"HOME", (dir.path() / "home").string()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", (dir.path() / "home/.config").string()};
    platform::ScriptedUserInterface ui;

    // Builds a job for a single picture whose result lands beside the source under a suffix, at
    // quality 100. Tests change single fields afterwards. The output format matters to Convert
    // jobs; the Resize tests leave it at JPEG and still expect an AVIF source to give an .avif
    // file.
    BatchJob job(const std::string& source, OperationKind operation,
                 int outputFormat = imaging::kFormatJpeg) {
        BatchJob j;
        j.operation = operation;
        j.pictures = {source};
        j.addSuffix = 1;
        j.sameAsSource = 1;
        j.skipSameFormat = 0;
        j.outputFormat = outputFormat;
        j.jpegQuality = 100;
        return j;
    }

    // Takes the job by reference because the tests read the outcome from it: processedCount,
    // skippedCount, errorLog and pictures[0], which then names the result. An operation other than
    // Resize or Rotate runs as Convert.
    void run(BatchJob& j) {
        std::unique_ptr<engine::PictureProcessor> processor;
        if (j.operation == OperationKind::Resize)
            processor = std::make_unique<engine::ResizeProcessor>(ui);
        else if (j.operation == OperationKind::Rotate)
            processor = std::make_unique<engine::RotateProcessor>(ui);
        else
            processor = std::make_unique<engine::ConvertProcessor>(ui);
        engine::NullProgressView progress;
        engine::BatchRunner::run(j, *processor, progress);
    }

    /// The picture a reference tool decodes into PNG, read back with our PNG reader.
    imaging::Image reference(const std::string& tool, const std::vector<std::string>& args) {
        // heif-convert tells on standard output what it wrote.
        std::vector<std::string> quiet{"-c", "\"$0\" \"$@\" >/dev/null", tool};
        // After sh -c and its script, the next word becomes $0 and the rest become $@, so the tool
        // is started with these arguments. The quotes in the script keep a path with spaces in one
        // piece. Standard error is still shown.
        quiet.insert(quiet.end(), args.begin(), args.end());
        // A tool that fails or is not installed gives an empty picture, which the callers have to
        // check before they trust a comparison.
        if (platform::runAndWait("sh", quiet) != 0)
            return {};
        // The output path must be the last argument, because that is the file read back here.
        return readPicture(args.back());
    }
};

// ---- into JPEG and PNG ----------------------------------------------------

struct SourceCase {
    const char* name;
    // The extension is more than a name: makeSource picks the encoder by it, and the tests derive
    // the expected tags and result extension from it.
    const char* file;
    /// Patches of a JPEG result, which keeps the source's EXIF: the HEIF
    /// sources are stored "ABC/DEF" and read turned a quarter clockwise by
    /// their container; the WebP keeps its stored pixels and its EXIF says
    /// how to show them.
    const char* jpegGrid;
    const char* orientation; ///< EXIF orientation of the JPEG result
};

void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs each test for HEIC, AVIF and WebP. The three sources store the same patches, ABC/DEF, and
// are meant to be seen as DA/EB/FC, but HEIF says so in its container and WebP only in its EXIF.
class ModernSources : public ModernFormats, public ::testing::WithParamInterface<SourceCase> {
protected:
    /// Makes the source and returns its path, with its reference decode in `ref`.
    std::string makeSource(imaging::Image& ref) {
        const std::string file = GetParam().file;
        const std::string path = dir.file(file);
        if (file.ends_with(".webp")) {
            // A camera JPEG with EXIF, made into WebP by cwebp with its metadata.
            const std::string jpeg = dir.file("camera.jpg");
            EXPECT_TRUE(writePicture(jpeg, patchPicture(), imaging::kFormatJpeg));
            // EXIF orientation 6 asks the viewer to turn the picture a quarter clockwise: the left
            // column, read upwards, becomes the top row, so ABC/DEF is shown as DA/EB/FC.
            EXPECT_TRUE(tagJpeg(jpeg, 6, false, dir.file("thumb.jpg")));
            EXPECT_EQ(
                platform::runAndWait("cwebp", {"-quiet", "-q", "95", "-metadata", "exif", jpeg, "-o", path}),
                0);
            // dwebp gives the pixels as stored; shown, they stand upright.
            ref = reference("dwebp", {"-quiet", path, "-o", dir.file("stored.png")});
            // The call before this one is needed for the file it writes, stored.png. Its picture
            // is replaced here by the turned one, so ref is upright for all three sources.
            ref = reference("convert", {dir.file("stored.png"), "-rotate", "90", dir.file("reference.png")});
        } else {
            modern_fixtures::HeifOptions o;
            o.codec = file.ends_with(".avif") ? heif_compression_AV1 : heif_compression_HEVC;
            o.orientation = heif_orientation_rotate_90_cw;
            // With the turn stated in both container and EXIF, a reader that applied both would
            // turn twice and give FED/CBA instead of DA/EB/FC.
            o.exifTiff = modern_fixtures::makeExifTiff(6); // cameras write both
            jpeg_fixtures::writeFile(path, modern_fixtures::encodeHeif(patchPicture(), o));
            ref = reference("heif-convert", {"-q", "100", path, dir.file("reference.png")});
        }
        return path;
    }
};

TEST_P(ModernSources, ConvertToPngGivesTheReferenceDecodersPixels) {
    imaging::Image ref;
    const std::string source = makeSource(ref);
    ASSERT_FALSE(ref.empty()) << "the reference decoder failed";
    BatchJob j = job(source, OperationKind::Convert, imaging::kFormatPng);
    run(j);
    ASSERT_EQ(j.processedCount, 1) << j.errorLog;
    const imaging::Image got = readPicture(j.pictures[0]);
    // PNG is lossless, so the file holds just what our decoder produced and no tolerance is
    // passed.
    EXPECT_TRUE(codec_test::samePixels(got, ref));
    EXPECT_EQ(patchGrid(got), "DA/EB/FC") << "a PNG has no tag to turn it: it is written as shown";
}

// A JPEG can carry the orientation in a tag, so two outcomes are right. HEIF pixels arrive already
// turned and the tag must become 1, or viewers would turn them again. WebP pixels stay as stored,
// and so the tag must stay 6.
TEST_P(ModernSources, ConvertToJpegKeepsOrientationAndExif) {
    imaging::Image ref;
    const std::string source = makeSource(ref);
    ASSERT_FALSE(ref.empty());
    BatchJob j = job(source, OperationKind::Convert);
    run(j);
    ASSERT_EQ(j.processedCount, 1) << j.errorLog;
    const std::string result = j.pictures[0];
    const bool webp = std::string(GetParam().file).ends_with(".webp");
    EXPECT_EQ(fs::path(result).extension(), ".jpg");
    const imaging::Image got = readPicture(result);
    EXPECT_EQ(patchGrid(got), GetParam().jpegGrid);
    // Only the HEIF results can be compared with ref: the WebP result is stored as 48 x 32, while
    // ref was turned to 32 x 48. The tolerance of 12 allows for JPEG loss.
    if (!webp) {
        EXPECT_TRUE(codec_test::samePixels(got, ref, 12)) << "JPEG at quality 100";
    }
    EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-IFD0:Orientation"), GetParam().orientation);
    // The two kinds of source get their EXIF from different helpers, tagJpeg for WebP and
    // makeExifTiff for HEIF, hence the two makes.
    EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-IFD0:Make"), webp ? "Maker" : "Lumetra");
    EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-IFD0:Exif_0x00fa"), "The New Description!");
    if (!webp) {
        EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-ExposureTime"), "0.008");
    }
}

// The limits must apply to the size as shown. 32 x 48 halves to exactly 16 x 24. Had the stored 48
// x 32 of the WebP been fitted instead, the width would allow only a third, about 16 x 11, and the
// height check would fail.
TEST_P(ModernSources, ResizeFitsThePictureAsDisplayed) {
    imaging::Image ref;
    const std::string source = makeSource(ref);
    BatchJob j = job(source, OperationKind::Resize);
    j.resizeType = 5;
    j.customWidth = 16;
    j.customHeight = 24;
    j.keepAspect = 1;
    run(j);
    ASSERT_EQ(j.processedCount, 1) << j.errorLog;
    // Shown 32 x 48 either way: fitted into 16 x 24 it is 16 x 24 as shown.
    const std::string result = j.pictures[0];
    const bool webp = std::string(GetParam().file).ends_with(".webp");
    // AVIF and WebP sources keep their format when resized, while HEIC becomes JPEG.
    const std::string keptExtension = std::string(GetParam().file).ends_with(".avif") ? ".avif"
                                      : webp                                          ? ".webp"
                                                                                      : ".jpg";
    EXPECT_EQ(fs::path(result).filename().string(),
              fs::path(source).stem().string() + "_16x24" + keptExtension);
    EXPECT_EQ(imaging::FileProbe::detectFormat(result),
              imaging::keptFormat(imaging::FileProbe::detectFormat(source)));
    const imaging::Image got = readPicture(result);
    EXPECT_EQ(got.width, 16) << "HEIF pictures are read upright; a WebP result is written upright";
    EXPECT_EQ(got.height, 24);
    // This holds for WebP too, unlike in the conversion to JPEG, where its tag stays 6: here the
    // pixels themselves were turned, so the old value would turn them a second time.
    EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-IFD0:Orientation"), "1")
        << "the result keeps the source's EXIF, saying its pixels stand as shown";
    EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-IFD0:Make"), webp ? "Maker" : "Lumetra");
}

// The grid and the orientation belong together: DA/EB/FC goes with 1 and ABC/DEF with 6. Other
// pairs would show the picture lying on its side. The name becomes part of the test's name, so it
// may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Sources, ModernSources,
                         ::testing::Values(SourceCase{"Heic", "photo.heic", "DA/EB/FC", "1"},
                                           SourceCase{"Avif", "photo.avif", "DA/EB/FC", "1"},
                                           SourceCase{"WebpFromCwebp", "photo.webp", "ABC/DEF", "6"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- writing WebP and AVIF ------------------------------------------------

TEST_F(ModernFormats, WebpAtBestIsLosslessAndLossyMatchesCwebp) {
    const imaging::Image photo = modern_fixtures::makeGradient(96, 64);
    const std::string source = dir.file("photo.png");
    ASSERT_TRUE(writePicture(source, photo, imaging::kFormatPng));

    BatchJob best = job(source, OperationKind::Convert, imaging::kFormatWebp);
    run(best);
    ASSERT_EQ(best.processedCount, 1) << best.errorLog;
    EXPECT_EQ(best.pictures[0], dir.file("photo_cnv.webp"));
    // The result is decoded by dwebp and not by our own reader, so an error shared by our writer
    // and reader cannot hide.
    EXPECT_TRUE(codec_test::samePixels(
        reference("dwebp", {"-quiet", best.pictures[0], "-o", dir.file("best.png")}), photo))
        << "quality 100 is lossless";

    // Both jobs name their result photo_cnv.webp, so the lossy one gets its own folder. The first
    // file therefore stays in place.
    fs::create_directories(dir.path() / "q75");
    BatchJob lossy = job(source, OperationKind::Convert, imaging::kFormatWebp);
    lossy.jpegQuality = 75;
    lossy.customFolder = (dir.path() / "q75").string();
    // Set to 1 by job(), so it is cleared here along with choosing a custom folder.
    lossy.sameAsSource = 0;
    run(lossy);
    ASSERT_EQ(lossy.processedCount, 1) << lossy.errorLog;
    ASSERT_EQ(platform::runAndWait("cwebp", {"-quiet", "-q", "75", source, "-o", dir.file("cwebp.webp")}), 0);
    const imaging::Image ours = reference("dwebp", {"-quiet", lossy.pictures[0], "-o", dir.file("ours.png")});
    const imaging::Image theirs =
        reference("dwebp", {"-quiet", dir.file("cwebp.webp"), "-o", dir.file("theirs.png")});
    EXPECT_TRUE(codec_test::samePixels(ours, theirs, 2)) << "the same encoder settings as cwebp at -q 75";
    // Pixels alone would not reveal wasted bytes, so the size must also lie within 10 % of
    // cwebp's: for a file of 4000 bytes, between 3600 and 4400.
    EXPECT_NEAR(static_cast<double>(fs::file_size(lossy.pictures[0])),
                static_cast<double>(fs::file_size(dir.file("cwebp.webp"))),
                0.1 * fs::file_size(dir.file("cwebp.webp")));
}

// The parameter is the output format, WebP or AVIF.
class ModernResults : public ModernFormats, public ::testing::WithParamInterface<int> {};

// The counterpart of the WebP source above: here the pixels are turned on writing, from ABC/DEF to
// DA/EB/FC, and the orientation goes from 6 to 1. Changing only one of the two would show the
// picture turned wrongly. The other tags must come through.
TEST_P(ModernResults, ConvertedCameraJpegKeepsItsExifAndStandsUpright) {
    const std::string source = dir.file("camera.jpg");
    ASSERT_TRUE(writePicture(source, patchPicture(), imaging::kFormatJpeg));
    ASSERT_TRUE(tagJpeg(source, 6, true, dir.file("thumb.jpg")));
    BatchJob j = job(source, OperationKind::Convert, GetParam());
    run(j);
    ASSERT_EQ(j.processedCount, 1) << j.errorLog;
    const std::string result = j.pictures[0];
    EXPECT_EQ(patchGrid(readPicture(result)), "DA/EB/FC") << "turned as the camera's tag said";
    EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-IFD0:Orientation"), "1");
    EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-IFD0:Make"), "Maker");
    EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-IFD0:Model"), "Cam 1");
    EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-IFD0:Exif_0x00fa"), "The New Description!");
}

INSTANTIATE_TEST_SUITE_P(Formats, ModernResults, ::testing::Values(imaging::kFormatWebp, imaging::kFormatAvif),
                         [](const auto& info) {
                             // The parameter is a bare number, so the test's name is chosen here.
                             // A third format would need its own branch, or it would also be
                             // called Avif and clash.
                             return std::string(info.param == imaging::kFormatWebp ? "Webp" : "Avif");
                         });

TEST_F(ModernFormats, AvifResultsDecodeWithHeifConvert) {
    const imaging::Image photo = modern_fixtures::makeGradient(64, 48);
    const std::string source = dir.file("photo.jpg");
    ASSERT_TRUE(writePicture(source, photo, imaging::kFormatJpeg));
    BatchJob j = job(source, OperationKind::Convert, imaging::kFormatAvif);
    j.jpegQuality = 75;
    run(j);
    ASSERT_EQ(j.processedCount, 1) << j.errorLog;
    EXPECT_EQ(j.pictures[0], dir.file("photo_cnv.avif"));
    const imaging::Image decoded = reference("heif-convert", {j.pictures[0], dir.file("decoded.png")});
    // The comparison is with the picture before it was saved as JPEG, so the tolerance of 16 has
    // to cover two lossy steps, the JPEG source and AVIF at quality 75.
    EXPECT_TRUE(codec_test::samePixels(decoded, photo, 16));
}

TEST_F(ModernFormats, RotatingAHeicWritesAnUprightJpeg) {
    modern_fixtures::HeifOptions o;
    o.orientation = heif_orientation_rotate_90_cw;
    o.exifTiff = modern_fixtures::makeExifTiff(6);
    const std::string source = dir.file("photo.heic");
    jpeg_fixtures::writeFile(source, modern_fixtures::encodeHeif(patchPicture(), o));
    BatchJob j = job(source, OperationKind::Rotate);
    j.rotateAngle = 90;
    run(j);
    ASSERT_EQ(j.processedCount, 1) << j.errorLog;
    EXPECT_EQ(j.pictures[0], dir.file("photo_rot.jpg"));
    // Stored ABC/DEF, turned by the container to DA/EB/FC, then by the job's 90 degrees to
    // FED/CBA. If the EXIF value of 6 were applied as well, the result would be CF/BE/AD.
    EXPECT_EQ(patchGrid(readPicture(j.pictures[0])), "FED/CBA") << "shown DA/EB/FC, turned once more";
    EXPECT_EQ(exif_fixtures::exiftoolValue(j.pictures[0], "-IFD0:Orientation"), "1");
    EXPECT_TRUE(fs::exists(source)) << "the HEIC itself is never replaced";
}

// ---- damaged files --------------------------------------------------------

struct DamageCase {
    const char* name;
    const char* file;
    bool truncate; ///< cut in half, or bytes flipped all through
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedModernFiles : public ModernFormats, public ::testing::WithParamInterface<DamageCase> {};

// Damages a freshly encoded file, runs it through Convert and expects a skip, one message, an
// untouched source and no result file. The damaged bytes are kept in memory so that the file can
// be compared with them afterwards.
TEST_P(DamagedModernFiles, AreSkippedWithAMessageAndLeftAsTheyWere) {
    const DamageCase& c = GetParam();
    const std::string file = c.file;
    std::vector<std::uint8_t> bytes;
    if (file.ends_with(".webp")) {
        bytes = modern_fixtures::encodeWebp(modern_fixtures::makeGradient(64, 48), 80);
    } else {
        modern_fixtures::HeifOptions o;
        o.codec = file.ends_with(".avif") ? heif_compression_AV1 : heif_compression_HEVC;
        bytes = modern_fixtures::encodeHeif(modern_fixtures::makeGradient(64, 48), o);
    }
    if (c.truncate) {
        bytes.resize(bytes.size() / 2);
    } else {
        // The signature stays, the structure after it is broken: the VP8
        // frame header, or HEIF's meta box. (Damage inside coded data may be
        // concealed by the decoder, as video decoders do.)
        const std::size_t from = file.ends_with(".webp") ? 20 : 32;
        // XOR with 0xFF changes each of the 40 bytes whatever its value. The encoded file must
        // reach past the range, so it needs at least 60 bytes for WebP and 72 for HEIF.
        for (std::size_t i = from; i < from + 40; ++i)
            bytes[i] ^= 0xFF;
    }
    const std::string source = dir.file(file);
    jpeg_fixtures::writeFile(source, bytes);

    BatchJob j = job(source, OperationKind::Convert);
    run(j);
    EXPECT_EQ(j.processedCount, 0);
    EXPECT_EQ(j.skippedCount, 1);
    // An ASSERT, because the next check reads element 0, which does not exist if no message came.
    ASSERT_EQ(ui.messageTexts().size(), 1u);
    // The expected text is built from the same localized string, so the test does not depend on
    // the language or on the wording.
    EXPECT_EQ(ui.messageTexts()[0],
              settings::formatMessage(settings::LoadLocalizedString(settings::strings::kUnrecognizedFormat),
                                      {source}));
    EXPECT_EQ(jpeg_fixtures::readFile(source), bytes);
    // The name a successful conversion would have used: for cut.heic this is cut_cnv.jpg in the
    // same directory.
    EXPECT_FALSE(
        fs::exists(fs::path(source).replace_filename(fs::path(source).stem().string() + "_cnv.jpg")));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedModernFiles,
                         ::testing::Values(DamageCase{"TruncatedHeic", "cut.heic", true},
                                           DamageCase{"TruncatedAvif", "cut.avif", true},
                                           DamageCase{"TruncatedWebp", "cut.webp", true},
                                           DamageCase{"CorruptHeic", "bad.heic", false},
                                           DamageCase{"CorruptAvif", "bad.avif", false},
                                           DamageCase{"CorruptWebp", "bad.webp", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Display P3 -----------------------------------------------------------

std::vector<std::uint8_t> displayP3Profile() {
    // The numbers are x and y pairs for red, green, blue and the white point, which is D65.
    // Display P3 uses the sRGB curve, so it differs from sRGB only in its primaries.
    const auto p3 = imaging::makeRgbProfile({0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290},
                                            imaging::TransferCurve::Srgb, "Display P3");
    // If the profile cannot be made the result is empty, which the test checks before it uses the
    // bytes.
    return p3 ? *p3 : std::vector<std::uint8_t>{};
}

// The ICC profile exiv2 prints for the file, read independently of our code.
std::vector<std::uint8_t> exiv2Profile(const std::string& path, const std::string& scratch) {
    // A shell is needed for the redirection, as exiv2 prints the profile to standard output. The
    // extra "sh" fills $0, so path is $1 and scratch is $2. On failure the empty result cannot
    // equal the profile, which the test has found not to be empty.
    if (platform::runAndWait("sh", {"-c", "exiv2 -pC \"$1\" > \"$2\"", "sh", path, scratch}) != 0)
        return {};
    return jpeg_fixtures::readFile(scratch);
}

TEST_F(ModernFormats, DisplayP3PhotoKeepsItsProfileThroughResizeAndBecomesSrgbAsBmp) {
    const auto p3 = displayP3Profile();
    ASSERT_FALSE(p3.empty());
    const std::string profilePath = dir.file("p3.icc");
    jpeg_fixtures::writeFile(profilePath, p3);
    const std::string source = dir.file("phone.jpg");
    // The generated gradient has no profile yet, so -profile only attaches this one and leaves the
    // pixel values alone.
    ASSERT_EQ(platform::runAndWait("convert", {"-size", "64x48", "gradient:#e02010-#10c0f0", "-quality", "98",
                                               "-profile", profilePath, source}),
              0);
    // Makes sure the source really carries the profile, byte for byte; otherwise the checks below
    // would say nothing about our code.
    ASSERT_EQ(exiv2Profile(source, dir.file("source.icc")), p3);

    BatchJob resize = job(source, OperationKind::Resize);
    resize.resizeType = 5;
    resize.customWidth = 32;
    resize.customHeight = 24;
    run(resize);
    ASSERT_EQ(resize.processedCount, 1) << resize.errorLog;
    EXPECT_EQ(exiv2Profile(resize.pictures[0], dir.file("resized.icc")), p3);

    // Starts again from the source and not from the resized file, so its pixels can be compared
    // with the source's own, converted by lcms2.
    BatchJob bmp = job(source, OperationKind::Convert, imaging::kFormatBmp);
    run(bmp);
    ASSERT_EQ(bmp.processedCount, 1) << bmp.errorLog;
    // lcms2 itself, from the pixels as decoded, to its built-in sRGB.
    imaging::Image want = readPicture(source);
    ASSERT_FALSE(want.empty());
    {
        // An lcms2 handle is a plain void pointer, so unique_ptr with the matching close function
        // owns it. The transform is declared last and thus deleted before the two profiles, also
        // when the ASSERT leaves the test early.
        const std::unique_ptr<void, decltype(&cmsCloseProfile)> in(
            cmsOpenProfileFromMem(p3.data(), static_cast<cmsUInt32Number>(p3.size())), cmsCloseProfile);
        const std::unique_ptr<void, decltype(&cmsCloseProfile)> out(cmsCreate_sRGBProfile(), cmsCloseProfile);
        const std::unique_ptr<void, decltype(&cmsDeleteTransform)> t(
            cmsCreateTransform(in.get(), TYPE_RGB_8, out.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0),
            cmsDeleteTransform);
        ASSERT_TRUE(t);
        // Converts in place, which works because input and output have the same pixel layout.
        // Going row by row makes no assumption about how rows follow each other in memory.
        for (int y = 0; y < want.height; ++y)
            cmsDoTransform(t.get(), want.row(y), want.row(y), static_cast<cmsUInt32Number>(want.width));
    }
    const imaging::Image got = readPicture(bmp.pictures[0]);
    // One step per channel is allowed for rounding.
    EXPECT_TRUE(codec_test::samePixels(got, want, 1));
    // Guards the check above: if the conversion hardly changed these colours, a BMP written
    // without it would pass as well. At least some of the picture must differ from the source by
    // more than 3.
    EXPECT_FALSE(codec_test::samePixels(got, readPicture(source), 3)) << "the colours did move";
}

} // namespace
