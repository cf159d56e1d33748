/*
 * Runs RotateProcessor on small generated pictures and checks the files, the job and the messages
 * it leaves behind. The fixture gives each test its own folder tree, environment, scripted user
 * interface and BatchJob; a test makes a source, sets the job's options and calls process(), which
 * hands the job to processPicture. The outcome is then read from the return value,
 * job.leaveUnchanged, job.pictures[0], job.errorLog and ui.messages. The same job serves several
 * rounds within a test, so options and logs carry over until they are set again. JPEG blocks
 * waiting to be written sit in a queue shared by the whole process, which has to be empty between
 * pictures.
 */
#include "engine/RotateProcessor.h"

#include "OddFiles.h"
#include "PictureBombs.h"
#include "ProcessorFixtures.h"
#include "TempDir.h"
#include "engine/BatchRunner.h"
#include "engine/CExif.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/exif/ExifReader.h"
#include "imaging/jpeg/JpegMarkerQueue.h"
#include "platform/folders/UserFolders.h"
#include "settings/CMyRegistry.h"
#include "settings/StringId.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using engine::BatchJob;
using engine::RotateProcessor;
using jpeg_fixtures::readFile;
using namespace processor_fixtures;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

// Patches are written row by row with a slash between rows. A clockwise quarter turn reads the
// left column from the bottom up as the new top row, so ABC/DEF becomes DA/EB/FC.
constexpr const char* kUpright = "ABC/DEF";

// Formats without a case of their own fall through to .tga, so a newly added format needs a case
// here or its files get that ending.
std::string extensionOf(int format) {
    switch (format) {
    case imaging::kFormatBmp:
        return ".bmp";
    case imaging::kFormatJpeg:
        return ".jpg";
    case imaging::kFormatPng:
        return ".png";
    case imaging::kFormatPcx:
        return ".pcx";
    case imaging::kFormatTiff:
        return ".tif";
    default:
        return ".tga";
    }
}

// A 1-bit picture: a diagonal line and a filled corner, width not a
// multiple of 8.
imaging::Image bilevelPicture(int w, int h) {
    // Pixels are packed eight to a byte with the leftmost in the highest bit: x = 10 is bit 0x20
    // of byte 1.
    imaging::Image img;
    img.width = w;
    img.height = h;
    img.bitsPerPixel = 1;
    // Rounds up to whole bytes: a width of 20 gives (20 + 7) / 8 = 3 bytes, the last four bits of
    // each row being padding.
    img.stride = static_cast<std::size_t>((w + 7) / 8);
    img.pixels.assign(img.stride * static_cast<std::size_t>(h), 0);
    // The diagonal alone would look the same after swapping x and y. The corner block, 3 wide and
    // 2 high, breaks that symmetry: (2, 0) is set while (0, 2) is not, so a mirrored result cannot
    // pass for a turned one.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x == y || (x < 3 && y < 2))
                img.row(y)[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return img;
}

// Uses the bit order of bilevelPicture; x must be below the width, since nothing here stops a read
// into the padding or beyond.
bool bitAt(const imaging::Image& img, int x, int y) {
    return (img.row(y)[x / 8] & (0x80 >> (x % 8))) != 0;
}

// Fixture whose members depend on their order of declaration: the paths are built from dir, and
// the environment variables from the paths. Destruction runs in reverse, so the temporary folder
// goes last.
class RotateProcessorTest : public ::testing::Test {
protected:
    // The members already exist when this runs, so the paths are set but the folders are not there
    // yet. The marker queue is global and could still hold blocks from an earlier test in the same
    // process.
    void SetUp() override {
        fs::create_directories(home);
        fs::create_directories(tmp);
        fs::create_directories(pics);
        fs::create_directories(out);
        fs::create_directories(fixtures);
        imaging::IS40_ClearJPGOutputMarkers();
    }

    // Puts one picture through the processor. The list is replaced and leaveUnchanged reset
    // because the job is reused, while the other options stay as the caller set them. Afterwards
    // job.pictures[0] is whatever entry the processor left. The queue check applies to failures
    // too, so a skipped picture may not leave its EXIF block for the next one.
    bool process(const std::string& path) {
        job.pictures = {path};
        job.leaveUnchanged = false;
        const bool result = processor.processPicture(job, 0);
        EXPECT_TRUE(imaging::JpegMarkerQueue::output().empty()) << "no block outlives its picture";
        return result;
    }

    // A patch picture in `format`; for JPEG, tagged with EXIF unless
    // `orientation` is -1 (0: EXIF without the orientation tag).
    std::string makeSource(const std::string& name, int format, int orientation = -1,
                           bool bigEndian = false) {
        const std::string path = (pics / name).string();
        EXPECT_TRUE(writePicture(path, patchPicture(), format));
        // Orientation is ignored for the other formats, and a JPEG given -1 stays without EXIF.
        if (format == imaging::kFormatJpeg && orientation >= 0) {
            EXPECT_TRUE(tagJpeg(path, orientation, bigEndian, thumbnailFor(name)));
        }
        return path;
    }
    // Kept in the fixtures folder, outside pics, so that tests listing the files below pics do not
    // find thumbnails among the results.
    std::string thumbnailFor(const std::string& name) const {
        return (fixtures / (name + ".thumb.jpg")).string();
    }

    // Has to stay the first member, as the paths below are initialised from it.
    TempDir dir;
    fs::path home = dir.path() / "home";
    fs::path tmp = dir.path() / "tmp";
    fs::path pics = dir.path() / "pics";
    fs::path out = dir.path() / "out";
    fs::path fixtures = dir.path() / "fixtures";
    // Scratch files of old would land in the pictures folder or the
    // temporary folder: both point into the test's own folder.
    ScopedEnv homeEnv{"HOME", home.string()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / ".config").string()};
    ScopedEnv tmpEnv{"TMPDIR", tmp.string()};
    platform::ScriptedUserInterface ui;
    // Built on ui, which therefore has to be declared before it.
    RotateProcessor processor{ui};
    BatchJob job;
};

// One row of the turn table. An angle of 0 asks for the turn given by the EXIF orientation; any
// other angle is applied on top of that orientation.
struct TurnCase {
    const char* name;
    int format;
    int orientation; ///< EXIF orientation of a JPEG source; -1 no EXIF, 0 EXIF without the tag
    int angle;
    bool lossless;
    const char* expected; ///< patches afterwards; nullptr: copied unchanged and skipped
};

// Joins the folders and job of the fixture with a TurnCase parameter, so each row of the table
// runs as a test of its own.
class RotateTurns : public RotateProcessorTest, public ::testing::WithParamInterface<TurnCase> {};

// Into a custom folder with the suffix, so an unchanged copy is visible.
TEST_P(RotateTurns, TurnsThePatchesOrCopiesThePictureUnchanged) {
    const TurnCase& c = GetParam();
    const std::string ext = extensionOf(c.format);
    const std::string source = makeSource(std::string("pic") + ext, c.format, c.orientation);
    // Taken before the run, for two comparisons: the source must stay as it was, and an unchanged
    // copy must equal it byte for byte.
    const auto before = readFile(source);
    job.customFolder = out.string();
    job.addSuffix = 1;
    job.rotateAngle = c.angle;
    job.losslessRotate = c.lossless ? 1 : 0;
    // Keeps the loss of re-encoding small, so the patches can still be told apart in JPEG results.
    job.jpegQuality = 100;

    const bool processed = process(source);
    EXPECT_EQ(readFile(source), before) << "the source is never touched";
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(job.errorLog.empty());
    // Nothing to turn: the processor returns false yet still puts a copy in the custom folder,
    // under the plain name without _rot, and points the entry at it. A false result therefore does
    // not mean that nothing was written.
    if (!c.expected) {
        EXPECT_FALSE(processed);
        EXPECT_TRUE(job.leaveUnchanged);
        EXPECT_EQ(job.pictures[0], (out / ("pic" + ext)).string());
        EXPECT_EQ(readFile(job.pictures[0]), before);
        EXPECT_EQ(filesBelow(out), std::vector<std::string>{"pic" + ext});
        return;
    }
    ASSERT_TRUE(processed);
    EXPECT_FALSE(job.leaveUnchanged);
    const std::string result = (out / ("pic_rot" + ext)).string();
    EXPECT_EQ(job.pictures[0], result);
    // The result has to be the sole file, which also rules out a leftover scratch file in the
    // target folder.
    EXPECT_EQ(filesBelow(out), std::vector<std::string>{"pic_rot" + ext});
    EXPECT_EQ(engine::CFileManager::DetectFormat(result), c.format);
    EXPECT_EQ(patchGrid(readPicture(result)), c.expected);
    // Sources without EXIF are left out. The tool prints one value per line, hence the line breaks
    // in the expected text.
    if (c.orientation >= 0) {
        EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-IFD0:Orientation -IFD0:Make -IFD0:Model"),
                  "1\nMaker\nCam 1")
            << "upright pixels are written as upright, the other tags kept";
        // One block exactly: zero would mean the EXIF was lost, two that it was written both by
        // the encoder's path and by a copy.
        EXPECT_EQ(app1Count(result), 1);
    }
}

constexpr int kJpg = imaging::kFormatJpeg;

// Expected patches combine the orientation with the angle. Orientation 6 shows ABC/DEF as
// DA/EB/FC, so a further -90 gives ABC/DEF back and a further 90 gives FED/CBA. Orientation 5
// shows AD/BE/CF, which 90 turns into CBA/FED. With angle 0, orientations 1 and 9, a missing tag
// and formats without EXIF all mean an unchanged copy. The lossless rows must agree with the
// re-encoding ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotateTurns,
    ::testing::Values(TurnCase{"Png90", imaging::kFormatPng, -1, 90, false, "DA/EB/FC"},
                      TurnCase{"PngMinus90", imaging::kFormatPng, -1, -90, false, "CF/BE/AD"},
                      TurnCase{"Png180", imaging::kFormatPng, -1, 180, false, "FED/CBA"},
                      TurnCase{"Bmp90", imaging::kFormatBmp, -1, 90, false, "DA/EB/FC"},
                      TurnCase{"TgaMinus90", imaging::kFormatTga, -1, -90, false, "CF/BE/AD"},
                      TurnCase{"Pcx180", imaging::kFormatPcx, -1, 180, false, "FED/CBA"},
                      TurnCase{"Tiff24Bit90", imaging::kFormatTiff, -1, 90, false, "DA/EB/FC"},
                      TurnCase{"Jpeg90", kJpg, -1, 90, false, "DA/EB/FC"},
                      // A chosen angle turns the picture as its orientation shows it.
                      TurnCase{"JpegOrientation6ThenMinus90", kJpg, 6, -90, false, "ABC/DEF"},
                      TurnCase{"JpegOrientation6Then90", kJpg, 6, 90, false, "FED/CBA"},
                      TurnCase{"JpegOrientation8Then180", kJpg, 8, 180, false, "DA/EB/FC"},
                      TurnCase{"JpegOrientation5Then90", kJpg, 5, 90, false, "CBA/FED"},
                      TurnCase{"JpegOrientation2Then180", kJpg, 2, 180, false, "DEF/ABC"},
                      TurnCase{"JpegExif180", kJpg, 1, 180, false, "FED/CBA"},
                      TurnCase{"PngBasedOnExif", imaging::kFormatPng, -1, 0, false, nullptr},
                      TurnCase{"BmpBasedOnExif", imaging::kFormatBmp, -1, 0, false, nullptr},
                      TurnCase{"JpegWithoutExif", kJpg, -1, 0, false, nullptr},
                      TurnCase{"JpegWithoutOrientation", kJpg, 0, 0, false, nullptr},
                      TurnCase{"Orientation1", kJpg, 1, 0, false, nullptr},
                      TurnCase{"Orientation2", kJpg, 2, 0, false, "CBA/FED"},
                      TurnCase{"Orientation3", kJpg, 3, 0, false, "FED/CBA"},
                      TurnCase{"Orientation4", kJpg, 4, 0, false, "DEF/ABC"},
                      TurnCase{"Orientation5", kJpg, 5, 0, false, "AD/BE/CF"},
                      TurnCase{"Orientation6", kJpg, 6, 0, false, "DA/EB/FC"},
                      TurnCase{"Orientation7", kJpg, 7, 0, false, "FC/EB/DA"},
                      TurnCase{"Orientation8", kJpg, 8, 0, false, "CF/BE/AD"},
                      TurnCase{"Orientation9", kJpg, 9, 0, false, nullptr},
                      TurnCase{"Lossless90", kJpg, -1, 90, true, "DA/EB/FC"},
                      TurnCase{"LosslessExifMinus90", kJpg, 1, -90, true, "CF/BE/AD"},
                      TurnCase{"LosslessOrientation3Then180", kJpg, 3, 180, true, "ABC/DEF"},
                      TurnCase{"LosslessOrientation6Then90", kJpg, 6, 90, true, "FED/CBA"},
                      TurnCase{"LosslessOrientation7ThenMinus90", kJpg, 7, -90, true, "CBA/FED"},
                      TurnCase{"LosslessOrientation1", kJpg, 1, 0, true, nullptr},
                      TurnCase{"LosslessWithoutExif", kJpg, -1, 0, true, nullptr},
                      TurnCase{"LosslessOrientation2", kJpg, 2, 0, true, "CBA/FED"},
                      TurnCase{"LosslessOrientation3", kJpg, 3, 0, true, "FED/CBA"},
                      TurnCase{"LosslessOrientation4", kJpg, 4, 0, true, "DEF/ABC"},
                      TurnCase{"LosslessOrientation5", kJpg, 5, 0, true, "AD/BE/CF"},
                      TurnCase{"LosslessOrientation6", kJpg, 6, 0, true, "DA/EB/FC"},
                      TurnCase{"LosslessOrientation7", kJpg, 7, 0, true, "FC/EB/DA"},
                      TurnCase{"LosslessOrientation8", kJpg, 8, 0, true, "CF/BE/AD"}),
    [](const auto& info) { return std::string(info.param.name); });

// A camera-sized picture in small: beside the source with the suffix.
TEST_F(RotateProcessorTest, QuarterTurnsExchangeWidthAndHeightAndKeepTheExif) {
    struct Case {
        int angle;
        bool lossless;
        bool bigEndian;
        // Expected size. The 40 x 30 source has 8 columns and 14 rows beyond its whole 16-pixel
        // blocks. Lossless 90 drops the rows (16 x 40), -90 drops the columns, which would land on
        // the top edge (30 x 32), and 180 drops both (32 x 16). Re-encoding trims nothing.
        int width, height;
    };
    // 40 x 30 in 16-pixel blocks: a lossless clockwise turn trims the 14
    // rows of the partial block row that would land on the left edge.
    const Case cases[] = {{90, false, false, 30, 40}, {180, false, true, 40, 30}, {-90, false, true, 30, 40},
                          {90, true, true, 16, 40},   {180, true, false, 32, 16}, {-90, true, false, 30, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.angle << (c.lossless ? " lossless" : ""));
        const std::string source = (pics / "photo.jpg").string();
        ASSERT_TRUE(exif_fixtures::makeExifJpeg(source, {c.bigEndian, 1, true}));
        job.addSuffix = 1;
        job.rotateAngle = c.angle;
        job.losslessRotate = c.lossless;
        ASSERT_TRUE(process(source));
        const std::string result = (pics / "photo_rot.jpg").string();
        EXPECT_EQ(job.pictures[0], result);
        const imaging::Image turned = readPicture(result);
        EXPECT_EQ(turned.width, c.width);
        EXPECT_EQ(turned.height, c.height);
        EXPECT_EQ(CExif::ReadExifNumber(result, CExif::kOrientationTag), 1);
        // The byte order is compared as well, so the EXIF block has to keep the order it came in,
        // MM or II, besides its tags.
        EXPECT_EQ(exif_fixtures::exiftoolValue(result,
                                               "-ExifByteOrder -IFD0:Make -ExifIFD:ISO -GPS:GPSLatitudeRef"),
                  std::string(c.bigEndian ? "MM" : "II") + "\nMaker\n200\nN");
        const auto reader = imaging::ExifReader::fromJpeg(readFile(result));
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->thumbnail(), exif_fixtures::fixtureThumbnail(source)) << "the thumbnail survives";
        // Each round uses the same two names; removing both keeps a result of the previous round
        // from passing as this one's.
        fs::remove(source);
        fs::remove(result);
    }
}

TEST_F(RotateProcessorTest, LosslessTurnsMoveTheCompressedDataWithoutReencoding) {
    // Orientation 1 adds no turn of its own, so the angle of 90 corresponds to the plain Rotate90
    // transform used as reference below.
    const std::string source = makeSource("pic.jpg", imaging::kFormatJpeg, 1);
    job.addSuffix = 1;
    job.rotateAngle = 90;
    job.losslessRotate = 1;
    job.jpegQuality = 10; // must play no part
    ASSERT_TRUE(process(source));

    // The reference comes from running the transform directly on the same source, into memory.
    auto src = imaging::Source::openFile(source);
    auto reference = imaging::Dest::openMemory();
    ASSERT_TRUE(imaging::IS40_JPGTransform(*src, *reference, imaging::kJpegTransformRotate90));
    const auto expected = reference->memory();
    const auto written = readFile(job.pictures[0]);
    // Headers may differ between the two, so each is parsed for the offset of its own scan and the
    // comparison starts there. The four-iterator form of std::equal also fails on different
    // lengths.
    const auto a = imaging::JpegHeader::parse(expected);
    const auto b = imaging::JpegHeader::parse(written);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(std::equal(expected.begin() + static_cast<long>(a->scanOffset()), expected.end(),
                           written.begin() + static_cast<long>(b->scanOffset()), written.end()))
        << "the scan is the transform's, byte for byte";
}

TEST_F(RotateProcessorTest, LosslessRotationLeavesNoScratchFileBehind) {
    // One that turns, one too small to turn (4 rows, less than one block
    // row), one whose destination is missing.
    const std::string good = makeSource("good.jpg", imaging::kFormatJpeg, 6);
    const std::string thin = (pics / "thin.jpg").string();
    ASSERT_TRUE(writePicture(thin, jpeg_fixtures::makePhoto(40, 4), imaging::kFormatJpeg));
    const auto thinBytes = readFile(thin);
    job.addSuffix = 1;
    job.rotateAngle = 90;
    job.losslessRotate = 1;

    // Written beside the source, since no custom folder is set yet; this is the good_rot.jpg in
    // the listing at the end.
    ASSERT_TRUE(process(good));
    EXPECT_FALSE(process(thin)) << "a picture the transform cannot turn is skipped";
    EXPECT_TRUE(job.leaveUnchanged);
    EXPECT_EQ(job.pictures[0], thin) << "nothing was written for it";
    EXPECT_TRUE(job.errorLog.empty());
    EXPECT_EQ(readFile(thin), thinBytes);

    // Set last because it stays in the job. The processor must report the missing folder and not
    // create it.
    job.customFolder = (dir.path() / "missing").string();
    EXPECT_FALSE(process(good));
    EXPECT_EQ(job.errorLog,
              "\r\n" + (dir.path() / "missing" / "good_rot.jpg").string() + " : Could not write to file. (No such file or directory)");
    EXPECT_TRUE(ui.messages.empty()) << "no message for any of them";

    // A scratch file could turn up beside the pictures, in the home folder or in the temporary
    // folder, so the three are listed separately.
    EXPECT_EQ(filesBelow(pics), (std::vector<std::string>{"good.jpg", "good_rot.jpg", "thin.jpg"}));
    EXPECT_TRUE(filesBelow(home).empty()) << "nothing in the pictures folder " << platform::picturesFolder();
    EXPECT_TRUE(filesBelow(tmp).empty());
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

// These pictures are skipped without the copy that a picture with nothing to turn gets: the custom
// folder stays empty and the entry still names the source.
TEST_F(RotateProcessorTest, LosslessRotationSkipsEveryOtherFormat) {
    for (const int format : {imaging::kFormatBmp, imaging::kFormatPng, imaging::kFormatTiff}) {
        const std::string source = makeSource("pic" + extensionOf(format), format);
        job.customFolder = out.string();
        job.addSuffix = 1;
        job.rotateAngle = 90;
        job.losslessRotate = 1;
        EXPECT_FALSE(process(source));
        EXPECT_TRUE(job.leaveUnchanged);
        EXPECT_EQ(job.pictures[0], source);
    }
    EXPECT_TRUE(filesBelow(out).empty());
    EXPECT_TRUE(ui.messages.empty());
}

// The lossless path never decodes pixels: the transform reads every block,
// and a JPEG it finds damaged is treated as one the reader could not read.
TEST_F(RotateProcessorTest, LosslessRotationRefusesDamagedJpegsAsUnreadable) {
    // The undamaged bytes serve as the base for both broken files, so the damage is the sole
    // difference from a JPEG that can be turned.
    const auto good = readFile(makeSource("good.jpg", imaging::kFormatJpeg, 6));
    const std::size_t scan = imaging::JpegHeader::parse(good)->scanOffset(); // past the thumbnail's
    // Overwrites ten bytes, starting 30 past the scan offset. The headers stay intact, so the
    // damage shows only when the compressed blocks are read.
    std::vector<std::uint8_t> badCode = good;
    std::fill(badCode.begin() + static_cast<long>(scan) + 30, badCode.begin() + static_cast<long>(scan) + 40,
              0xFE);
    // Drops the second half of what follows the scan offset: with 1000 bytes there, the last 500
    // go. The headers are whole here too.
    const std::vector<std::uint8_t> cut(good.begin(),
                                        good.end() - static_cast<long>((good.size() - scan) / 2));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"cut.jpg", cut}, {"badcode.jpg", badCode}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (pics / c.name).string();
        jpeg_fixtures::writeFile(path, c.bytes);
        job.customFolder = out.string();
        job.addSuffix = 1;
        job.rotateAngle = 90;
        job.losslessRotate = 1;
        // Messages pile up over the rounds; without this the count of one below would fail on the
        // second file.
        ui.messages.clear();
        EXPECT_FALSE(process(path));
        EXPECT_TRUE(job.leaveUnchanged);
        EXPECT_EQ(job.pictures[0], path) << "an unreadable picture keeps its entry";
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Unrecognized image format (" + path + "), image is skipped");
        // Read failures go to the user interface, whereas write failures go to the error log.
        EXPECT_TRUE(job.errorLog.empty());
    }
    EXPECT_TRUE(filesBelow(out).empty());
}

TEST_F(RotateProcessorTest, OneBitTiffIsTurnedAtItsOwnDepth) {
    const std::string source = (pics / "fax.tif").string();
    const imaging::Image original = bilevelPicture(20, 12);
    // Index 0 is white and index 1 black. The palette is compared after each turn, since swapped
    // entries would invert the picture even with every bit in place.
    const imaging::Palette palette{0xFFFFFF, 0x000000};
    imaging::TiffInfo info;
    info.photometric = 0;
    info.compression = 4;
    info.resolutionUnit = 2;
    // The two resolutions differ on purpose: a quarter turn has to exchange them, which equal
    // values would not reveal.
    info.xResolution = 204;
    info.yResolution = 98;
    {
        // The block ends the writer's life before the processor opens the file, and closing is
        // checked because a failure may only show at that point.
        auto dest = imaging::IS40_OpenFileDest(source);
        ASSERT_GT(imaging::IS40_WriteTIFF(*dest, original, &palette, 4, &info), 0u);
        ASSERT_TRUE(imaging::IS40_CloseDest(std::move(dest)));
    }
    struct Case {
        int angle;
        int width, height;
        float xRes, yRes;
    };
    // Each round reads the untouched source again and replaces the previous result, so the turns
    // do not add up.
    for (const Case& c :
         {Case{90, 12, 20, 98, 204}, Case{180, 20, 12, 204, 98}, Case{-90, 12, 20, 98, 204}}) {
        SCOPED_TRACE(c.angle);
        job.addSuffix = 1;
        job.rotateAngle = c.angle;
        ASSERT_TRUE(process(source)) << job.errorLog;
        auto src = imaging::IS40_OpenFileSource(job.pictures[0]);
        ASSERT_TRUE(src);
        const auto dims = imaging::IS40_GetTIFFDims(*src);
        ASSERT_TRUE(dims);
        EXPECT_EQ(dims->bitsPerPixel, 1);
        EXPECT_EQ(dims->width, c.width);
        EXPECT_EQ(dims->height, c.height);
        EXPECT_FLOAT_EQ(dims->info.xResolution, c.xRes) << "resolutions follow the turn";
        EXPECT_FLOAT_EQ(dims->info.yResolution, c.yRes);
        EXPECT_EQ(dims->info.resolutionUnit, 2);
        imaging::Palette readBack;
        const auto turned = imaging::IS40_ReadTIFF(*src, 1, &readBack);
        ASSERT_TRUE(turned);
        EXPECT_EQ(readBack, palette);
        for (int y = 0; y < original.height; ++y)
            for (int x = 0; x < original.width; ++x) {
                const int w = original.width, h = original.height;
                // Where the source pixel (x, y) lands. In the 20 x 12 picture (0, 0) goes to (11,
                // 0) at the top right for 90, to (0, 19) at the bottom left for -90 and to (19,
                // 11) for 180.
                const bool at = c.angle == 90    ? bitAt(*turned, h - 1 - y, x)
                                : c.angle == -90 ? bitAt(*turned, y, w - 1 - x)
                                                 : bitAt(*turned, w - 1 - x, h - 1 - y);
                // Stops at the first wrong pixel, which keeps one bad turn from printing hundreds
                // of failures.
                ASSERT_EQ(at, bitAt(original, x, y)) << x << "," << y;
            }
    }
}

TEST_F(RotateProcessorTest, UnknownAnglesSkipWithoutWriting) {
    const std::string source = makeSource("pic.png", imaging::kFormatPng);
    // Angles are not normalised: 270, -180 and 360 amount to -90, 180 and 0, but are refused just
    // like 45 and 1.
    for (const int angle : {45, 270, -180, 1, 360}) {
        for (const int lossless : {0, 1}) {
            job.addSuffix = 1;
            job.rotateAngle = angle;
            job.losslessRotate = lossless;
            EXPECT_FALSE(process(source)) << angle;
            EXPECT_TRUE(job.leaveUnchanged);
            EXPECT_EQ(job.pictures[0], source);
        }
    }
    EXPECT_EQ(filesBelow(pics), std::vector<std::string>{"pic.png"});
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RotateProcessorTest, UnreadablePicturesAreSkippedWithTheirMessage) {
    // The temporary stream closes at the end of the statement, leaving a file of zero bytes.
    std::ofstream(pics / "empty.jpg", std::ios::binary);
    std::ofstream(pics / "text.png", std::ios::binary) << "not a picture at all";
    std::ofstream(pics / "anim.gif", std::ios::binary) << "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
    const std::string cut = (pics / "cut.jpg").string();
    ASSERT_TRUE(writePicture(cut, jpeg_fixtures::makePhoto(64, 64), imaging::kFormatJpeg));
    // Made as a proper JPEG first and then shortened, so the file begins correctly and ends too
    // early; the TIFF below is treated the same way.
    fs::resize_file(cut, 400);
    const std::string cutTiff = (pics / "cut.tif").string();
    ASSERT_TRUE(writePicture(cutTiff, patchPicture(), imaging::kFormatTiff));
    fs::resize_file(cutTiff, 60);
    const std::vector<std::string> names{"empty.jpg", "text.png", "anim.gif",
                                         "cut.jpg",   "cut.tif",  "missing.jpg"};
    for (const int lossless : {0, 1}) {
        for (const std::string& name : names) {
            ui.messages.clear();
            // Sends any output to a folder that must still be empty at the end, so a stray result
            // cannot hide among the sources.
            job.customFolder = out.string();
            job.rotateAngle = 90;
            job.losslessRotate = lossless;
            const std::string path = (pics / name).string();
            EXPECT_FALSE(process(path)) << name;
            EXPECT_TRUE(job.leaveUnchanged);
            EXPECT_EQ(job.pictures[0], path) << "an unread picture keeps its entry";
            ASSERT_EQ(ui.messages.size(), 1u) << name;
            // Just the path is looked for, which leaves the wording free to differ with the kind
            // of failure.
            EXPECT_NE(ui.messages[0].text.find(path), std::string::npos);
        }
    }
    // Trying to open a missing picture must not create it.
    EXPECT_FALSE(fs::exists(pics / "missing.jpg"));
    EXPECT_TRUE(filesBelow(out).empty());
}

TEST_F(RotateProcessorTest, FailedWritesAreLoggedAndNeverDamageTheSource) {
    const std::string source = makeSource("pic.jpg", imaging::kFormatJpeg, 6);
    const auto before = readFile(source);
    struct Case {
        const char* name;
        std::string folder;
        bool lossless;
        std::string result;
        const char* error;
    };
    // A folder where the result should be makes the rename fail.
    fs::create_directories(pics / "pic_rot.jpg");
    // Two missing levels; the check at the end looks for the upper one, so creating even part of
    // the path would be noticed.
    const std::string missing = (dir.path() / "no" / "such").string();
    // The wording depends on the path taken: re-encoding adds an error code, lossless does not.
    // The reason in brackets appears for the missing folder but not for the folder in the way.
    const Case cases[] = {
        {"MissingFolder", missing, false, missing + "/pic_rot.jpg",
         "Cannot write to file. : -err.code- 4 (No such file or directory)"},
        {"MissingFolderLossless", missing, true, missing + "/pic_rot.jpg",
         "Could not write to file. (No such file or directory)"},
        {"FolderInTheWay", "", false, (pics / "pic_rot.jpg").string(),
         "Cannot write to file. : -err.code- 4"},
        {"FolderInTheWayLossless", "", true, (pics / "pic_rot.jpg").string(), "Could not write to file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries are appended to the log, and the comparison below expects this round's alone.
        job.errorLog.clear();
        job.customFolder = c.folder;
        job.addSuffix = 1;
        // With angle 0 the turn comes from orientation 6, so there is real work to do and the
        // processor gets as far as writing.
        job.rotateAngle = 0;
        job.losslessRotate = c.lossless;
        EXPECT_FALSE(process(source));
        EXPECT_TRUE(job.leaveUnchanged);
        // Differs from a picture that could not be read, whose entry keeps the source path.
        EXPECT_EQ(job.pictures[0], c.result) << "the entry names the unwritten result";
        EXPECT_EQ(job.errorLog, "\r\n" + c.result + " : " + c.error);
        EXPECT_EQ(readFile(source), before);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "no"));
    // The folder pic_rot.jpg is still there but is not listed, as filesBelow returns files.
    EXPECT_EQ(filesBelow(pics), std::vector<std::string>{"pic.jpg"}) << "no temporary file left";
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RotateProcessorTest, OverwritingTheSourceReplacesItWhole) {
    struct Case {
        int format;
        bool lossless;
        // Expected depth after the turn; it is checked for TIFF alone.
        int bits;
    };
    for (const Case& c : {Case{imaging::kFormatJpeg, false, 24}, Case{imaging::kFormatJpeg, true, 24},
                          Case{imaging::kFormatTiff, false, 24}, Case{imaging::kFormatPng, false, 24}}) {
        SCOPED_TRACE(::testing::Message() << c.format << (c.lossless ? " lossless" : ""));
        const std::string source = makeSource("pic" + extensionOf(c.format), c.format, -1);
        // Without suffix or custom folder the result's path is the source's own, so the finished
        // picture has to take the place of the file it was read from.
        job.addSuffix = 0;
        job.rotateAngle = -90;
        job.losslessRotate = c.lossless;
        job.jpegQuality = 100;
        ASSERT_TRUE(process(source));
        EXPECT_EQ(job.pictures[0], source);
        EXPECT_EQ(patchGrid(readPicture(source)), "CF/BE/AD");
        EXPECT_EQ(filesBelow(pics), std::vector<std::string>{"pic" + extensionOf(c.format)});
        if (c.format == imaging::kFormatTiff) {
            auto src = imaging::IS40_OpenFileSource(source);
            EXPECT_EQ(imaging::IS40_GetTIFFDims(*src)->bitsPerPixel, c.bits);
        }
        // The next case may have another extension, and its listing expects a single file.
        fs::remove(source);
    }
}

TEST_F(RotateProcessorTest, NamesFollowTheSourceAndTheFolder) {
    struct Case {
        const char* source;
        bool custom;
        int suffix;
        const char* result;
    };
    // The suffix goes before the last dot, so trip.one.png becomes trip.one_rot.png. A name
    // without a dot gets it in front: photo becomes _rotphoto.
    for (const Case& c :
         {Case{"trip.one.png", false, 1, "pics/trip.one_rot.png"}, Case{"photo", false, 1, "pics/_rotphoto"},
          Case{"a.png", true, 0, "out/a.png"}, Case{"b.png", true, 1, "out/b_rot.png"}}) {
        const std::string source = (pics / c.source).string();
        // The content is PNG even for the name without an extension, so the format cannot be taken
        // from the name.
        ASSERT_TRUE(writePicture(source, patchPicture(), imaging::kFormatPng));
        // The trailing slash must not show up doubled in the resulting path.
        job.customFolder = c.custom ? out.string() + "/" : "";
        job.addSuffix = c.suffix;
        job.rotateAngle = 180;
        ASSERT_TRUE(process(source)) << c.source;
        EXPECT_EQ(job.pictures[0], (dir.path() / c.result).string());
        EXPECT_EQ(patchGrid(readPicture(job.pictures[0])), "FED/CBA");
    }
}

TEST_F(RotateProcessorTest, ABatchPointsEveryEntryAtItsResult) {
    const std::string a = makeSource("a.png", imaging::kFormatPng);
    const std::string broken = (pics / "b.jpg").string();
    std::ofstream(broken, std::ios::binary) << "broken";
    const std::string c = makeSource("c.jpg", imaging::kFormatJpeg, 6);
    // Follows a JPEG with EXIF and has none itself, so a block left over from c.jpg would show up
    // in this result.
    const std::string d = makeSource("d.jpg", imaging::kFormatJpeg, -1);
    job.operation = engine::OperationKind::Rotate;
    job.pictures = {a, broken, c, d};
    job.addSuffix = 1;
    job.rotateAngle = 90;
    engine::NullProgressView progress;
    engine::BatchRunner::run(job, processor, progress);

    EXPECT_EQ(job.processedCount, 3);
    EXPECT_EQ(job.skippedCount, 1);
    // The list keeps its length and order. The broken file keeps its own path in second place, so
    // later entries do not shift.
    EXPECT_EQ(job.pictures,
              (std::vector<std::string>{(pics / "a_rot.png").string(), broken, (pics / "c_rot.jpg").string(),
                                        (pics / "d_rot.jpg").string()}));
    // The single message belongs to the broken file; the batch goes on after it.
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(app1Count(job.pictures[2]), 1);
    EXPECT_EQ(app1Count(job.pictures[3]), 0) << "the previous picture's EXIF block stays with it";
    EXPECT_EQ(patchGrid(readPicture(job.pictures[0])), "DA/EB/FC");
    EXPECT_EQ(patchGrid(readPicture(job.pictures[2])), "FED/CBA")
        << "a quarter turn of what orientation 6 shows";
    EXPECT_EQ(patchGrid(readPicture(job.pictures[3])), "DA/EB/FC");
}

} // namespace

// A 9 KB run-length bitmap claims 16384 x 16384: 805 MB decoded, twice that
// turned. The turn is refused before anything is decoded.
TEST_F(RotateProcessorTest, APictureTooLargeToTurnWithinTheMemoryLimitIsRefusedUnread) {
    const std::string path = (pics / "bomb.bmp").string();
    {
        const auto bytes = picture_bombs::rleBmp();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    job.customFolder = out.string();
    job.rotateAngle = 90;
    // A child process has a memory peak of its own, unaffected by earlier tests. Its changes to
    // job and ui do not reach the parent, so the conditions are checked inside and come back as
    // one result. At three bytes a pixel, 16384 x 16384 held twice is 1536 MB, just under the 1537
    // reported.
    const int status = testing_support::runInChildWithin(60, [&] {
        const bool processed = process(path);
        return !processed && ui.messages.size() == 1 &&
               ui.messages[0].text.find("It would need 1537 MB of memory, more than the 1024 MB") !=
                   std::string::npos &&
               picture_bombs::peakMegabytes() < 300;
    });
    EXPECT_EQ(status, 0);
    // Files are shared between the processes, so the parent can check this itself.
    EXPECT_TRUE(fs::is_empty(out));
}

// The lossless path holds the picture's blocks, never its pixels; that is
// what the memory limit is checked against.
TEST_F(RotateProcessorTest, ALosslessTurnBeyondTheMemoryLimitIsRefusedWithItsNeed) {
    // Points the settings at the test's own folder, so the tiny limit written below does not end
    // up in the user's configuration.
    ScopedEnv config{"LUMETRA_PRO_CONFIG_DIR", (dir.path() / "cfg").string()};
    {
        // The block closes the settings before the processor runs and looks up the limit.
        settings::CMyRegistry reg;
        ASSERT_TRUE(reg.openForWriting());
        ASSERT_TRUE(reg.writeNumber(settings::strings::kValuePictureMemoryLimit, 2));
    }
    const std::string path = (pics / "big.jpg").string();
    // Full-colour 1024 x 768: 4.5 MB of blocks.
    ASSERT_TRUE(writePicture(path, imaging::Image::rgb(1024, 768), imaging::kFormatJpeg));
    job.customFolder = out.string();
    job.rotateAngle = 90;
    job.losslessRotate = 1;
    EXPECT_FALSE(process(path));
    EXPECT_EQ(job.pictures[0], path);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The blocks take 1024 x 768 x 3 values of two bytes, 4.5 MB, reported rounded up as 5. Pixels
    // would need 2.25 MB, so the number shows that blocks were counted.
    EXPECT_NE(ui.messages[0].text.find("It would need 5 MB of memory, more than the 2 MB"), std::string::npos)
        << ui.messages[0].text;
    EXPECT_TRUE(fs::is_empty(out));
}
