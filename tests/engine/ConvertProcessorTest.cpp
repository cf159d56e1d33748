/*
 * Converts pictures between formats in a temporary folder and checks the resulting files, the fate
 * of the sources and the fields the processor changes in the job. Single pictures go through
 * process(), lists through BatchRunner, and results are judged by their detected format, their
 * patches or their exact bytes. Much of it concerns what must not be lost or left behind: sources
 * are deleted only once their replacement exists, refused pictures stay as they were, and metadata
 * blocks do not reach the next picture. The last suite lowers the memory limit in a private
 * configuration folder and reads the estimate from the refusal message.
 */
#include "engine/ConvertProcessor.h"

#include "OddFiles.h"
#include "ProcessorFixtures.h"
#include "TempDir.h"
#include "engine/BatchRunner.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/jpeg/JpegMarkerQueue.h"
#include "settings/CMyRegistry.h"
#include "settings/StringId.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using engine::BatchJob;
using engine::ConvertProcessor;
using jpeg_fixtures::readFile;
using namespace processor_fixtures;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

constexpr int kBmp = imaging::kFormatBmp;
constexpr int kJpg = imaging::kFormatJpeg;
constexpr int kPng = imaging::kFormatPng;
constexpr int kPcx = imaging::kFormatPcx;
constexpr int kTif = imaging::kFormatTiff;
constexpr int kTga = imaging::kFormatTga;

// Encodes straight to memory, without the processor, to give the bytes a conversion at this
// quality is expected to produce.
std::vector<std::uint8_t> jpegAt(const imaging::Image& img, int quality) {
    auto dest = imaging::Dest::openMemory();
    imaging::IS40_WriteJPG(*dest, img, quality);
    return dest->takeMemory();
}

// Keeps sources in pics and custom-folder results in out, so that filesBelow can list exactly what
// a conversion added or removed on either side.
class ConvertProcessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(pics);
        fs::create_directories(out);
        // Metadata blocks wait in a queue that belongs to the process, not to the fixture, so it
        // has to be emptied before each test.
        imaging::IS40_ClearJPGOutputMarkers();
    }

    // Puts one path into the job and processes it. Afterwards job.pictures[0] may name another
    // file, so tests keep the source's path in a variable of their own. Other job settings survive
    // the call, which is why loops set again the ones they depend on.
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

    TempDir dir;
    fs::path pics = dir.path() / "pics";
    fs::path out = dir.path() / "out";
    platform::ScriptedUserInterface ui;
    // The processor is handed ui, so ui has to be declared before it.
    ConvertProcessor processor{ui};
    BatchJob job;
};

struct FormatCase {
    const char* name;
    int from;
    const char* source;
    int to;
    const char* result; ///< beside the source, with the suffix
};

class ConvertFormats : public ConvertProcessorTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ConvertFormats, WritesTheOutputFormatUnderItsExtension) {
    const FormatCase& c = GetParam();
    const std::string source = makeSource(c.source, c.from);
    const auto before = readFile(source);
    job.outputFormat = c.to;
    // Needed for the row that goes from TGA to TGA, which would otherwise be passed over as
    // already in the output format.
    job.skipSameFormat = 0;
    job.addSuffix = 1;
    job.jpegQuality = 100;
    ASSERT_TRUE(process(source));
    EXPECT_FALSE(job.leaveUnchanged);
    const std::string result = (pics / c.result).string();
    EXPECT_EQ(job.pictures[0], result);
    EXPECT_EQ(engine::CFileManager::DetectFormat(result), c.to);
    // The layout of the patches is compared instead of exact pixels, because JPEG changes pixel
    // values even at quality 100.
    EXPECT_EQ(patchGrid(readPicture(result)), "ABC/DEF");
    EXPECT_EQ(readFile(source), before) << "with a suffix the source stays";
    EXPECT_TRUE(ui.messages.empty());
}

// The extension comes from the output format: TIFF is written as .tiff even where sources are
// called .tif. Only the last dot starts an extension, so trip.one.png keeps "trip.one" as its
// title.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertFormats,
                         ::testing::Values(FormatCase{"BmpToJpg", kBmp, "a.bmp", kJpg, "a_cnv.jpg"},
                                           FormatCase{"JpgToPng", kJpg, "a.jpg", kPng, "a_cnv.png"},
                                           FormatCase{"PngToBmp", kPng, "a.png", kBmp, "a_cnv.bmp"},
                                           FormatCase{"BmpToTiff", kBmp, "a.bmp", kTif, "a_cnv.tiff"},
                                           FormatCase{"PngToPcx", kPng, "a.png", kPcx, "a_cnv.pcx"},
                                           FormatCase{"TiffToTga", kTif, "a.tif", kTga, "a_cnv.tga"},
                                           FormatCase{"TgaToTga", kTga, "a.tga", kTga, "a_cnv.tga"},
                                           FormatCase{"PcxToJpg", kPcx, "a.pcx", kJpg, "a_cnv.jpg"},
                                           FormatCase{"TwoDots", kPng, "trip.one.png", kJpg,
                                                      "trip.one_cnv.jpg"},
                                           FormatCase{"NoDot", kPng, "photo", kBmp, "_cnv.bmp"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertProcessorTest, JpegOutputUsesTheChosenQuality) {
    const imaging::Image photo = jpeg_fixtures::makePhoto(64, 48);
    for (const int quality : {75, 25}) {
        // Written anew in each round, because the conversion before it deleted the BMP.
        const std::string source = makeSource("name.bmp", kBmp, photo);
        job.outputFormat = kJpg;
        job.jpegQuality = quality;
        ASSERT_TRUE(process(source));
        EXPECT_EQ(job.pictures[0], (pics / "name.jpg").string());
        // Equal bytes prove the quality exactly; a comparison of sizes or pixels would let a
        // neighbouring value through.
        EXPECT_EQ(readFile(job.pictures[0]), jpegAt(photo, quality)) << quality;
        EXPECT_FALSE(fs::exists(source)) << "beside the source without a suffix the JPEG replaces the BMP";
        fs::remove(job.pictures[0]); // another name.bmp's result would not replace it
    }
}

TEST_F(ConvertProcessorTest, MaximumFileSizeSearchesTheQuality) {
    // At three bytes a pixel this is 160 x 120 x 3 = 57600 bytes raw, well above the 10240 of the
    // limit, while the tiny picture has only 10 x 10 x 3 = 300.
    const imaging::Image photo = jpeg_fixtures::makePhoto(160, 120);
    const imaging::Image tiny = jpeg_fixtures::makePhoto(10, 10);
    const std::string big = makeSource("big.bmp", kBmp, photo);
    const std::string small = makeSource("small.bmp", kBmp, tiny);
    const std::uint64_t limit = 10 * 1024;
    ASSERT_GT(jpegAt(photo, 100).size(), limit) << "the search has work to do";

    job.outputFormat = kJpg;
    job.customFolder = out.string();
    job.addSuffix = 1;
    job.jpegQuality = 100;
    job.maxFileSizeOn = 1;
    job.maxFileSizeKB = 10;
    ASSERT_TRUE(process(big));
    const auto written = readFile((out / "big_cnv.jpg").string());
    EXPECT_LE(written.size(), limit);
    // The lower bound keeps the search from settling on a needlessly poor quality: for a limit of
    // 10240 bytes the file has to reach at least 5120.
    EXPECT_GE(written.size(), limit / 2) << "not far below the limit either";

    // Below the limit in raw size: quality 100 without a search.
    ASSERT_TRUE(process(small));
    EXPECT_EQ(readFile((out / "small_cnv.jpg").string()), jpegAt(tiny, 100));

    // Cannot fit even at quality 0: skipped silently, nothing written.
    job.maxFileSizeKB = 0;
    EXPECT_FALSE(process(big));
    EXPECT_TRUE(job.leaveUnchanged);
    EXPECT_TRUE(job.errorLog.empty());
    // Both files come from the earlier calls; the refused one has added nothing.
    EXPECT_EQ(filesBelow(out), (std::vector<std::string>{"big_cnv.jpg", "small_cnv.jpg"}));

    // The limit plays no part for other formats.
    job.outputFormat = kPng;
    EXPECT_TRUE(process(big));
}

TEST_F(ConvertProcessorTest, SkipsPicturesAlreadyInTheOutputFormatByContent) {
    struct Case {
        const char* name;
        int format;
        int to;
        int skip;
        bool processed;
    };
    // What counts is the detected format, not the extension. The last row switches the rule off,
    // so a JPEG is encoded again as a JPEG.
    const Case cases[] = {
        {"name.jpg", kJpg, kJpg, 1, false},
        {"photo.png", kJpg, kJpg, 1, false}, // a JPEG named .png is a JPEG
        {"a.png", kPng, kPng, 1, false},
        {"b.png", kPng, kJpg, 1, true},
        {"c.jpg", kJpg, kJpg, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = makeSource(c.name, c.format);
        const auto before = readFile(source);
        job.outputFormat = c.to;
        job.skipSameFormat = c.skip;
        job.customFolder = out.string();
        job.addSuffix = 0;
        EXPECT_EQ(process(source), c.processed);
        EXPECT_EQ(job.leaveUnchanged, !c.processed);
        EXPECT_EQ(readFile(source), before);
        if (!c.processed) {
            // A skipped picture keeps its full name, even photo.png, whose content is a JPEG, and
            // the job entry moves on to the copy.
            EXPECT_EQ(job.pictures[0], (out / c.name).string()) << "copied unchanged into the folder";
            EXPECT_EQ(readFile(job.pictures[0]), before);
        } else {
            EXPECT_EQ(engine::CFileManager::DetectFormat(job.pictures[0]), c.to);
        }
    }

    // Beside the source the unchanged copy is the source itself.
    const std::string same = makeSource("same.jpg", kJpg);
    const auto before = readFile(same);
    // With the folder cleared, source and destination are one file, which must come through
    // untouched.
    job.customFolder.clear();
    job.outputFormat = kJpg;
    job.skipSameFormat = 1;
    EXPECT_FALSE(process(same));
    EXPECT_EQ(job.pictures[0], same);
    EXPECT_EQ(readFile(same), before);
}

// Without suffix and folder a conversion replaces its source. If the new name differs, the old
// file has to go; if it is the same, the path has to survive because it now holds the result.
TEST_F(ConvertProcessorTest, ReplacingTheSourceDeletesItOnlyAfterTheWrite) {
    struct Case {
        const char* source;
        int format;
        int to;
        const char* result;
        bool sourceStays;
    };
    // name.tif becomes name.tiff, another path, so the source disappears although the format stays
    // the same. x.jpg and y.tiff already carry the written extension and are replaced in place.
    const Case cases[] = {
        {"name.tif", kTif, kTif, "name.tiff", false}, {"b.jpeg", kJpg, kPng, "b.png", false},
        {"x.jpg", kJpg, kJpg, "x.jpg", true},         {"photo", kPng, kBmp, "photo.bmp", false},
        {"y.tiff", kTif, kTif, "y.tiff", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string source = makeSource(c.source, c.format);
        job.outputFormat = c.to;
        job.skipSameFormat = 0;
        job.customFolder.clear();
        job.addSuffix = 0;
        job.jpegQuality = 100;
        ASSERT_TRUE(process(source));
        const std::string result = (pics / c.result).string();
        EXPECT_EQ(job.pictures[0], result);
        EXPECT_EQ(engine::CFileManager::DetectFormat(result), c.to);
        EXPECT_EQ(patchGrid(readPicture(result)), "ABC/DEF");
        EXPECT_EQ(fs::exists(source), c.sourceStays);
        // A list of exactly one name covers both the deleted source and any file used on the way.
        EXPECT_EQ(filesBelow(pics), std::vector<std::string>{c.result}) << "no temporary file left";
        // The next case compares the whole folder again, so it has to start empty.
        fs::remove(result);
    }
}

// The write is made to fail in two ways, and in both the source has to keep its bytes. The job
// entry still moves to the path that was tried, so on a failed write it names no usable picture.
TEST_F(ConvertProcessorTest, AFailedConversionKeepsTheSource) {
    const std::string source = makeSource("name.tif", kTif);
    const auto before = readFile(source);
    const std::string missing = (dir.path() / "missing").string();
    struct Case {
        const char* name;
        std::string folder;
        std::string result;
        std::string reason;
    };
    fs::create_directories(pics / "name.tiff"); // a folder where the result should go
    const Case cases[] = {{"FolderInTheWay", "", (pics / "name.tiff").string(), " (File exists)"},
                          {"MissingFolder", missing, missing + "/name.tiff", " (No such file or directory)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries are appended to the log, so without this the second case would see the text of
        // the first as well.
        job.errorLog.clear();
        job.outputFormat = kTif;
        job.skipSameFormat = 0;
        job.customFolder = c.folder;
        job.addSuffix = 0;
        EXPECT_FALSE(process(source));
        EXPECT_TRUE(job.leaveUnchanged);
        EXPECT_EQ(job.pictures[0], c.result);
        EXPECT_EQ(job.errorLog, "\r\n" + c.result + " : Cannot write to file. : -err.code- 4" + c.reason);
        EXPECT_EQ(readFile(source), before);
    }
    // A JPEG that cannot fit its limit is given up before the write.
    fs::remove(pics / "name.tiff");
    job.errorLog.clear();
    job.customFolder.clear();
    job.outputFormat = kJpg;
    job.maxFileSizeOn = 1;
    // No JPEG fits into 0 KB, so this attempt ends without a result. That is a rule and not an
    // error, hence the empty log.
    job.maxFileSizeKB = 0;
    EXPECT_FALSE(process(source));
    EXPECT_EQ(readFile(source), before);
    EXPECT_TRUE(job.errorLog.empty());

    // The source is the only file left: neither failed writes nor the abandoned JPEG leave a
    // partial one.
    EXPECT_EQ(filesBelow(pics), std::vector<std::string>{"name.tif"});
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(ui.messages.empty());
}

// Three ways to be unreadable: no picture content, a picture cut off and no file at all. Each
// gives one message, keeps its job entry and, where there is a file, leaves it in place.
TEST_F(ConvertProcessorTest, UnreadablePicturesAreSkippedAndKept) {
    std::ofstream(pics / "text.tif", std::ios::binary) << "not a picture";
    const std::string cut = makeSource("cut.png", kPng, jpeg_fixtures::makePhoto(64, 64));
    // The signature and header of a PNG take its first 33 bytes, so 200 bytes still look like a
    // PNG and the fault shows only while the pixels are read.
    fs::resize_file(cut, 200);
    for (const char* name : {"text.tif", "cut.png", "missing.bmp"}) {
        // Cleared for each name, so that the count below means one message per picture.
        ui.messages.clear();
        const std::string path = (pics / name).string();
        job.outputFormat = kJpg;
        job.customFolder.clear();
        job.addSuffix = 0;
        EXPECT_FALSE(process(path)) << name;
        EXPECT_EQ(job.pictures[0], path);
        EXPECT_EQ(ui.messages.size(), 1u);
    }
    EXPECT_EQ(filesBelow(pics), (std::vector<std::string>{"cut.png", "text.tif"}));
}

TEST_F(ConvertProcessorTest, UnknownOutputFormatsSkipWithoutWriting) {
    // 16 is HEIC, which is read but never written.
    const std::string source = makeSource("a.png", kPng);
    // An output format that cannot be written is refused without a message and without a copy, and
    // the entry stays on the source.
    for (const int format : {0, 2, 7, -1, 16, 18}) {
        job.outputFormat = format;
        job.customFolder.clear();
        job.addSuffix = 0;
        EXPECT_FALSE(process(source)) << format;
        EXPECT_TRUE(job.leaveUnchanged);
        EXPECT_EQ(job.pictures[0], source);
    }
    EXPECT_EQ(filesBelow(pics), std::vector<std::string>{"a.png"});
    EXPECT_TRUE(ui.messages.empty());
}

// Metadata read from one picture waits in a shared queue for the encoder. The test alternates a
// tagged and a plain picture to see that the block is neither lost for its own JPEG nor left over
// for the next.
TEST_F(ConvertProcessorTest, ExifGoesOnlyToTheJpegOfItsOwnPicture) {
    const std::string tagged = makeSource("tagged.jpg", kJpg, jpeg_fixtures::makePhoto(96, 64));
    ASSERT_TRUE(tagJpeg(tagged, 6, true, (dir.path() / "thumb.jpg").string()));
    const std::string plain = makeSource("plain.bmp", kBmp);
    job.customFolder = out.string();
    job.addSuffix = 1;
    job.skipSameFormat = 0;

    // A PNG is written first, so the JPEG encoder never collects the block read from the tagged
    // source; it has to be dropped before the plain picture follows.
    job.outputFormat = kPng;
    ASSERT_TRUE(process(tagged));
    job.outputFormat = kJpg;
    ASSERT_TRUE(process(plain));
    EXPECT_EQ(app1Count((out / "plain_cnv.jpg").string()), 0) << "the PNG's block reached the next JPEG";

    // JPEG to JPEG carries every tag plus the description, also through the size search.
    for (const int sizeLimit : {0, 1}) {
        SCOPED_TRACE(sizeLimit);
        job.maxFileSizeOn = sizeLimit;
        // 96 x 64 x 3 = 18432 raw bytes exceed 12 x 1024 = 12288, so the shortcut for small
        // pictures does not apply and the quality has to be searched.
        job.maxFileSizeKB = 12;
        ASSERT_TRUE(process(tagged));
        const std::string result = (out / "tagged_cnv.jpg").string();
        // Exactly one: the encodings of a size search must neither use the block up nor add it
        // twice.
        EXPECT_EQ(app1Count(result), 1);
        EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-IFD0:Make -IFD0:Orientation -IFD0:Exif_0x00fa"),
                  "Maker\n6\nThe New Description!");
        ASSERT_TRUE(process(plain));
        EXPECT_EQ(app1Count((out / "plain_cnv.jpg").string()), 0);
    }
}

// After a batch each entry tells what became of its picture: a converted file, an unchanged copy
// under its own name, or the source itself where it could not be read.
TEST_F(ConvertProcessorTest, ABatchPointsEveryEntryAtItsResult) {
    const std::string a = makeSource("a.bmp", kBmp);
    const std::string broken = (pics / "b.png").string();
    std::ofstream(broken, std::ios::binary) << "broken";
    const std::string c = makeSource("c.jpg", kJpg);
    const std::string d = makeSource("d.png", kPng);
    job.operation = engine::OperationKind::Convert;
    job.pictures = {a, broken, c, d};
    job.outputFormat = kPng;
    job.skipSameFormat = 1;
    job.customFolder = out.string();
    job.addSuffix = 1;
    engine::NullProgressView progress;
    engine::BatchRunner::run(job, processor, progress);

    EXPECT_EQ(job.processedCount, 2);
    EXPECT_EQ(job.skippedCount, 2);
    EXPECT_EQ(job.pictures,
              (std::vector<std::string>{(out / "a_cnv.png").string(), broken, (out / "c_cnv.png").string(),
                                        (out / "d.png").string()}));
    // d.png is already a PNG, so it is copied without the suffix and counted as skipped; the
    // broken file leaves nothing here.
    EXPECT_EQ(filesBelow(out), (std::vector<std::string>{"a_cnv.png", "c_cnv.png", "d.png"}));
    // The results went to another folder, so the sources stay, unlike in a conversion beside them.
    EXPECT_EQ(filesBelow(pics), (std::vector<std::string>{"a.bmp", "b.png", "c.jpg", "d.png"}));
}

// A pipe, a folder or a device among the pictures is skipped at once; the
// pictures after it are processed as ever.
TEST_F(ConvertProcessorTest, FilesThatAreNoPicturesFilesDoNotStopTheBatch) {
    const std::string a = makeSource("a.bmp", kBmp);
    const std::string pipe = (pics / "pipe.png").string();
    const std::string folder = (pics / "folder.jpg").string();
    const std::string zero = (pics / "zero.jpg").string();
    ASSERT_TRUE(testing_support::makeOddFile(testing_support::OddFile::Fifo, pipe));
    ASSERT_TRUE(testing_support::makeOddFile(testing_support::OddFile::Folder, folder));
    ASSERT_TRUE(testing_support::makeOddFile(testing_support::OddFile::DevZero, zero));
    const std::string c = makeSource("c.jpg", kJpg);
    job.operation = engine::OperationKind::Convert;
    job.pictures = {a, pipe, folder, zero, c};
    job.outputFormat = kPng;
    job.customFolder = out.string();
    job.addSuffix = 1;
    // Opening a pipe without a writer can block for good and /dev/zero has no end, so the batch
    // runs in a child with a time limit: a hang becomes a failed test and not a stuck run.
    const int status = testing_support::runInChildWithin(20, [&] {
        engine::NullProgressView progress;
        engine::BatchRunner::run(job, processor, progress);
        // Checked inside the child, because what it changes in job and ui does not reach the
        // parent, which sees only the status. Three messages are expected, one for each odd file.
        return job.processedCount == 2 && job.skippedCount == 3 && ui.messages.size() == 3 &&
               filesBelow(out) == std::vector<std::string>{"a_cnv.png", "c_cnv.png"};
    });
    EXPECT_EQ(status, 0);
}

// a.jpg and a.png both become a.tiff: the second must not destroy the only
// copy of the first after its source was deleted.
TEST_F(ConvertProcessorTest, TwoSourcesOfOneTitleNeverLoseAPicture) {
    imaging::Image other = patchPicture();
    // Turning the pixel array round moves the last patch to the front, so the grid check below can
    // tell which of the two pictures the TIFF holds.
    std::reverse(other.pixels.begin(), other.pixels.end());
    const std::string jpg = makeSource("a.jpg", kJpg);
    const std::string png = makeSource("a.png", kPng, other);
    const auto pngBytes = readFile(png);
    job.operation = engine::OperationKind::Convert;
    job.pictures = {jpg, png};
    // No folder and no suffix are set, so both pictures aim at a.tiff in pics.
    job.outputFormat = kTif;
    engine::NullProgressView progress;
    engine::BatchRunner::run(job, processor, progress);

    EXPECT_EQ(job.processedCount, 1);
    EXPECT_EQ(job.skippedCount, 1);
    const std::string tiff = (pics / "a.tiff").string();
    // The first picture owns the new name. The second is refused, so its entry stays on the PNG,
    // which keeps its bytes, and the reason goes to the log.
    EXPECT_EQ(job.pictures, (std::vector<std::string>{tiff, png}));
    EXPECT_EQ(patchGrid(readPicture(tiff)), "ABC/DEF");
    EXPECT_FALSE(fs::exists(jpg));
    EXPECT_EQ(readFile(png), pngBytes);
    EXPECT_FALSE(job.errorLog.empty());
}

} // namespace

namespace {

// The quality belongs to the case because it changes the encoder's mode and with it the memory:
// AVIF rises from 31 to 48 MB between 75 and 90, lossless WebP takes 37 MB where quality 75 takes
// 8.
struct BudgetCase {
    const char* name;
    int format;
    int quality;
    int needMegabytes; ///< for a 1024 x 1024 PNG: its 3 MB, under 1 MB of the reader's and the encoder's
};

class ConvertBudget : public ConvertProcessorTest, public ::testing::WithParamInterface<BudgetCase> {};

// Each encoder is counted at what it was measured to take, so the memory
// limit refuses a conversion its encoder would take past the limit (the AV1
// encoder takes about seven times the picture, twelve at full chroma).
TEST_P(ConvertBudget, CountsWhatTheEncoderTakes) {
    const BudgetCase& c = GetParam();
    // Sends the settings to a folder of this test, so the low limit neither touches the user's
    // configuration nor lasts beyond the test.
    testing_support::ScopedEnv config{"LUMETRA_PRO_CONFIG_DIR", (dir.path() / "cfg").string()};
    {
        // The block closes the registry before the conversion starts, so that the limit has been
        // written by the time it is looked up.
        settings::CMyRegistry reg;
        ASSERT_TRUE(reg.openForWriting());
        ASSERT_TRUE(reg.writeNumber(settings::strings::kValuePictureMemoryLimit, 5));
    }
    // 1024 x 1024 x 3 bytes are exactly 3 MB, which the limit of 5 would allow. A refusal
    // therefore shows that the encoder's share is counted too; even the PNG row reaches 7.
    const std::string source = makeSource("big.png", kPng, imaging::Image::rgb(1024, 1024));
    job.outputFormat = c.format;
    job.jpegQuality = c.quality;
    // For the PNG row the source already has the output format; with the rule on it would be
    // passed over before any memory is counted.
    job.skipSameFormat = 0;
    job.customFolder = out.string();
    EXPECT_FALSE(process(source));
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string need =
        "It would need " + std::to_string(c.needMegabytes) + " MB of memory, more than the 5 MB";
    // Only the part with the two figures is looked for, so the wording around it may change, but
    // the estimate has to match to the megabyte.
    EXPECT_NE(ui.messages[0].text.find(need), std::string::npos) << ui.messages[0].text;
    // A refusal for memory leaves neither a result nor an unchanged copy in the folder.
    EXPECT_TRUE(fs::is_empty(out));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertBudget,
                         ::testing::Values(BudgetCase{"Avif", imaging::kFormatAvif, 75, 31},
                                           BudgetCase{"AvifFullChroma", imaging::kFormatAvif, 90, 48},
                                           BudgetCase{"Webp", imaging::kFormatWebp, 75, 8},
                                           BudgetCase{"WebpLossless", imaging::kFormatWebp, 100, 37},
                                           BudgetCase{"Png", kPng, 75, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
