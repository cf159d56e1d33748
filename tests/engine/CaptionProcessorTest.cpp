/*
 * Runs the caption processor on small pictures in a temporary folder and checks both the files it
 * leaves and the fields it changes in the job. A test writes a source picture, fills in the
 * caption settings and either calls process() for one picture or hands a list to BatchRunner. The
 * outcome is read from the return value, job.pictures, job.leaveUnchanged, job.errorLog and the
 * messages collected by ui. The last suite shares one graphic mark among three pictures, where the
 * number of messages and the peak memory tell how often, and whether, the mark was decoded.
 */
#include "engine/CaptionProcessor.h"

#include "../imaging/PixelPictures.h"
#include "ProcessorFixtures.h"
#include "PictureBombs.h"
#include "TempDir.h"
#include "engine/BatchRunner.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/jpeg/JpegMarkerQueue.h"
#include "imaging/text/TextRenderer.h"

#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <fstream>
#include <gtest/gtest.h>

using engine::BatchJob;
using engine::CaptionProcessor;
using namespace processor_fixtures;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

// googletest builds a new fixture object for each test, so job starts fresh there; within one test
// a setting stays in force from one process() call to the next.
class CaptionProcessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(pics);
        fs::create_directories(out);
        // The output marker queue is shared by the whole process, so a block left by an earlier
        // test could end up in a JPEG written here or fail the check in process().
        imaging::IS40_ClearJPGOutputMarkers();
        job.operation = engine::OperationKind::CaptionFrame;
        job.caption.markEnabled = 0;
    }

    // Processes one picture and returns the processor's verdict. Both job fields are set anew
    // because processPicture changes them: pictures[0] ends up naming the result, so a second run
    // on the old entry would take the result as its source.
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

    // Top left, no margins and full opacity put the graphic's first pixel on the picture's first
    // pixel without blending, so tests can name exact coordinates and colours.
    void useGraphic(const std::string& path) {
        job.caption.markEnabled = 1;
        job.caption.markKind = engine::kMarkGraphic;
        job.caption.graphicPath = path;
        job.caption.position = engine::kTopLeft;
        job.caption.marginX = job.caption.marginY = 0;
        job.caption.opacity = 100;
    }

    // Members are initialised in this order: pics and out are built from dir, and processor is
    // handed ui, so dir and ui have to come first.
    TempDir dir;
    fs::path pics = dir.path() / "pics";
    fs::path out = dir.path() / "out";
    platform::ScriptedUserInterface ui;
    CaptionProcessor processor{ui};
    BatchJob job;
};

TEST_F(CaptionProcessorTest, NoMarkNoFramesRewritesThePictureUnderTheSuffix) {
    const std::string source = makeSource("a.png", imaging::kFormatPng);
    job.addSuffix = 1;
    ASSERT_TRUE(process(source));
    // With no custom folder the result goes beside the source, the suffix sits between title and
    // extension, and the job entry follows to the new file.
    EXPECT_EQ(job.pictures[0], (pics / "a_caf.png").string());
    // PNG is lossless, so with neither mark nor frames the pixels must come back identical.
    EXPECT_EQ(readPicture(job.pictures[0]).pixels, patchPicture().pixels);
    EXPECT_FALSE(job.leaveUnchanged);
}

TEST_F(CaptionProcessorTest, FramesEnlargeThePictureInItsOwnFormat) {
    const std::string source = makeSource("a.tga", imaging::kFormatTga);
    job.customFolder = out.string();
    job.addSuffix = 0;
    // Colours keep red in the low byte: 0x0000FF is read back below as {255, 0, 0}.
    job.caption.outer = {1, 10, 0x0000FF};
    job.caption.inner = {1, 10, 0x00FF00};
    ASSERT_TRUE(process(source));
    const std::string result = (out / "a.tga").string();
    EXPECT_EQ(engine::CFileManager::DetectFormat(result), imaging::kFormatTga);
    const imaging::Image img = readPicture(result);
    // Each side gains 10 pixels of outer and 10 of inner frame, so both dimensions grow by 2 x 20
    // = 40, here to 88 x 72.
    EXPECT_EQ(img.width, 48 + 40);
    EXPECT_EQ(img.height, 32 + 40);
    EXPECT_EQ(testing_support::pixel(img, 87, 40), (testing_support::Rgb{255, 0, 0}))
        << "outer at the right edge";
    // Columns 0 to 9 belong to the outer frame, so x = 10 is the first inner one; row 40 lies
    // beside the picture, clear of the frames above and below it.
    EXPECT_EQ(testing_support::pixel(img, 10, 40), (testing_support::Rgb{0, 255, 0}));
}

struct FallbackCase {
    const char* label;
    const char* graphic; ///< file name below pics; "" for no path
    bool messageShown;   ///< the reader's message for a graphic that exists but cannot be read
};

// googletest finds this by argument-dependent lookup and prints the label of a failing parameter
// instead of the raw bytes of the struct.
void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.label;
}

class GraphicFallbacks : public CaptionProcessorTest, public ::testing::WithParamInterface<FallbackCase> {};

// A mark that cannot be used makes the processor return false and still fill the custom folder, so
// false alone does not mean that nothing was written. The suffix is switched on, yet the copy goes
// without it.
TEST_P(GraphicFallbacks, CopyTheSourceUnchangedUnderItsOwnName) {
    const FallbackCase& c = GetParam();
    const std::string source = makeSource("a.png", imaging::kFormatPng);
    std::ofstream((pics / "broken.png").string(), std::ios::binary) << "no picture";
    // 60 x 40 exceeds the 48 x 32 source in both directions; a graphic too large in only one of
    // them is clipped and stamped.
    ASSERT_TRUE(writePicture((pics / "huge.png").string(), imaging::Image::rgb(60, 40), imaging::kFormatPng));
    // An empty name has to stay an empty path: joined to pics it would name the folder itself,
    // which exists, and that is a different case.
    useGraphic(*c.graphic ? (pics / c.graphic).string() : "");
    job.customFolder = out.string();
    job.addSuffix = 1;
    const auto before = jpeg_fixtures::readFile(source);

    EXPECT_FALSE(process(source));
    EXPECT_EQ(job.pictures[0], (out / "a.png").string());
    EXPECT_EQ(jpeg_fixtures::readFile((out / "a.png").string()), before) << "a byte-for-byte copy";
    EXPECT_EQ(filesBelow(out), std::vector<std::string>{"a.png"}) << "no _caf file";
    EXPECT_TRUE(job.leaveUnchanged) << "left as it is, like any operation's rule skip";
    EXPECT_TRUE(job.errorLog.empty());
    EXPECT_EQ(ui.messages.size(), c.messageShown ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Graphics, GraphicFallbacks,
                         ::testing::Values(FallbackCase{"EmptyPath", "", false},
                                           FallbackCase{"MissingFile", "missing.png", false},
                                           FallbackCase{"UnreadableFile", "broken.png", true},
                                           FallbackCase{"LargerBothWays", "huge.png", false}),
                         [](const ::testing::TestParamInfo<FallbackCase>& info) {
                             // The label becomes part of the test's name, so it has to be unique
                             // and may hold only letters, digits and underscores.
                             return std::string(info.param.label);
                         });

// Without a custom folder the destination of the unchanged copy is the source itself, which must
// be neither rewritten nor joined by a suffixed file.
TEST_F(CaptionProcessorTest, FallbackBesideTheSourceLeavesItAsItWas) {
    const std::string source = makeSource("a.png", imaging::kFormatPng);
    const auto before = jpeg_fixtures::readFile(source);
    useGraphic((pics / "missing.png").string());
    job.addSuffix = 1;
    EXPECT_FALSE(process(source));
    EXPECT_EQ(job.pictures[0], source);
    EXPECT_EQ(jpeg_fixtures::readFile(source), before);
    EXPECT_EQ(filesBelow(pics), std::vector<std::string>{"a.png"});
}

TEST_F(CaptionProcessorTest, EachPictureDecidesItsOwnFallback) {
    // A 40 x 40 graphic fits on the 48 x 32 picture one way, not on a 30 x 20 one.
    const std::string big = makeSource("big.png", imaging::kFormatPng);
    const std::string small = makeSource("small.png", imaging::kFormatPng, imaging::Image::rgb(30, 20));
    const std::string big2 = makeSource("big2.png", imaging::kFormatPng);
    ASSERT_TRUE(writePicture((dir.path() / "mark.png").string(),
                             testing_support::makeFlat(40, 40, {9, 200, 9}), imaging::kFormatPng));
    useGraphic((dir.path() / "mark.png").string());
    job.customFolder = out.string();
    job.addSuffix = 1;
    // The picture that falls back stands between two that do not, so a fallback decision carried
    // over to the next picture would show at big2.
    job.pictures = {big, small, big2};
    struct : engine::ProgressView {
        void begin(int) override {}
        void step() override {}
    } progress;
    engine::BatchRunner::run(job, processor, progress);
    // The fallback counts as skipped although its copy is written.
    EXPECT_EQ(job.processedCount, 2);
    EXPECT_EQ(job.skippedCount, 1);
    // The list is in byte order: '2' comes before '_', hence big2_caf ahead of big_caf.
    EXPECT_EQ(filesBelow(out), (std::vector<std::string>{"big2_caf.png", "big_caf.png", "small.png"}));
    const imaging::Image stamped = readPicture((out / "big_caf.png").string());
    // The mark covers columns 0 to 39, and only 32 of its 40 rows find room, so (39, 31) is the
    // last stamped pixel; column 40, checked next, must still show the picture.
    EXPECT_EQ(testing_support::pixel(stamped, 39, 31), (testing_support::Rgb{9, 200, 9}))
        << "clipped at the bottom";
    EXPECT_EQ(testing_support::pixel(stamped, 40, 0), testing_support::pixel(patchPicture(), 40, 0));
}

TEST_F(CaptionProcessorTest, UnreadableSourceIsSkippedWithoutAnyCopy) {
    const std::string broken = (pics / "broken.jpg").string();
    std::ofstream(broken, std::ios::binary) << "broken";
    // On its own an empty graphic path leads to an unchanged copy in out. That out stays empty
    // shows that an unreadable source ends the work without this fallback.
    useGraphic("");
    job.customFolder = out.string();
    EXPECT_FALSE(process(broken));
    EXPECT_TRUE(job.leaveUnchanged);
    EXPECT_EQ(job.pictures[0], broken);
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(CaptionProcessorTest, OverwrittenJpegKeepsItsExifWithTheDescription) {
    const std::string source =
        makeSource("photo.jpg", imaging::kFormatJpeg, jpeg_fixtures::makePhoto(64, 48));
    ASSERT_TRUE(tagJpeg(source, 8, false, (dir.path() / "thumb.jpg").string()));
    // Without suffix and custom folder the result takes the source's own path, so the metadata has
    // to be picked up before the old file is replaced.
    job.addSuffix = 0;
    job.caption.inner = {1, 2, 0};
    ASSERT_TRUE(process(source));
    EXPECT_EQ(job.pictures[0], source);
    // 64 + 2 x 2 = 68. Pixels turned to match orientation 8 would give 48 + 4 = 52 instead.
    EXPECT_EQ(readPicture(source).width, 68);
    EXPECT_EQ(exif_fixtures::exiftoolValue(source, "-IFD0:Make -IFD0:Orientation -IFD0:Exif_0x00fa"),
              "Maker\n8\nThe New Description!");
}

TEST_F(CaptionProcessorTest, FailedWriteIsLogged) {
    const std::string source = makeSource("a.png", imaging::kFormatPng);
    // This folder is not created, so the write has to fail.
    job.customFolder = (dir.path() / "missing").string();
    job.addSuffix = 1;
    EXPECT_FALSE(process(source));
    const std::string result = (dir.path() / "missing" / "a_caf.png").string();
    // The entry names the path that was tried even though no file is there; after a false result
    // it is no proof that the file exists.
    EXPECT_EQ(job.pictures[0], result);
    // rfind starting at 0 can match only at the beginning, which makes this a prefix test; the
    // reason after the colon is left open.
    EXPECT_EQ(job.errorLog.rfind("\r\n" + result + " : ", 0), 0u) << job.errorLog;
    EXPECT_TRUE(job.leaveUnchanged);
}

TEST_F(CaptionProcessorTest, AbsurdFramesSkipThePictureAndWriteNothing) {
    const std::string source = makeSource("a.png", imaging::kFormatPng);
    job.customFolder = out.string();
    // Two sides of 2^30 pixels make 2^31, one more than an int can hold, so a width added up in
    // int would overflow before it could be compared with a limit.
    job.caption.outer = {1, 1 << 30, 0};
    EXPECT_FALSE(process(source));
    EXPECT_TRUE(job.leaveUnchanged);
    // Unlike an unusable mark, a frame that is too large does not even leave an unchanged copy.
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(CaptionProcessorTest, TextCaptionIsStampedInItsColour) {
    // A letter of width 0 is taken to mean that no font was found; the test would then fail for
    // want of text to stamp.
    if (imaging::measureTextLine("x", imaging::FontSpec{"Arial", 12}).width == 0)
        GTEST_SKIP() << "no font installed";
    const std::string source =
        makeSource("night.png", imaging::kFormatPng, testing_support::makeFlat(200, 80, {0, 0, 40}));
    job.customFolder = out.string();
    job.addSuffix = 1;
    job.caption.markEnabled = 1;
    job.caption.markKind = engine::kMarkText;
    job.caption.text = "Harbour 2024";
    job.caption.textColour = 0x00FFFF; // yellow
    ASSERT_TRUE(process(source));
    const imaging::Image img = readPicture((out / "night_caf.png").string());
    // Only exact yellow counts. The flat dark blue background holds none, so the counted pixels
    // come from the text, and blended edge pixels are left out.
    int yellow = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            yellow += testing_support::pixel(img, x, y) == testing_support::Rgb{255, 255, 0};
    EXPECT_GT(yellow, 30);
}

} // namespace

namespace {

// The mark is prepared once for the batch: its header read at the first
// picture, refused there when no picture can take it, decoded at most once
// and only when a picture's canvas can take it.
struct MarkCase {
    const char* label;
    // A function instead of the bytes themselves, because the table is built while tests are being
    // registered, and pngBytes writes files and makes expectations that belong inside a running
    // test.
    std::function<std::vector<std::uint8_t>()> mark;
    std::size_t messages; ///< for the whole batch of three pictures
    int processed;
};

class PreparedMark : public CaptionProcessorTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(PreparedMark, IsReadOnceForTheBatch) {
    const MarkCase& c = GetParam();
    // The name has no extension, so a good mark can be recognised by its content alone.
    const std::string mark = (dir.path() / "mark").string();
    const std::vector<std::uint8_t> bytes = c.mark();
    std::ofstream(mark, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    useGraphic(mark);
    job.customFolder = out.string();
    job.addSuffix = 1;
    job.pictures = {makeSource("a.png", imaging::kFormatPng), makeSource("b.png", imaging::kFormatPng),
                    makeSource("c.png", imaging::kFormatPng)};
    struct : engine::ProgressView {
        void begin(int) override {}
        void step() override {}
    } progress;
    engine::BatchRunner::run(job, processor, progress);
    // Reading the mark again for each picture would give three messages where the table expects
    // one.
    EXPECT_EQ(ui.messages.size(), c.messages);
    EXPECT_EQ(job.processedCount, c.processed);
    EXPECT_EQ(job.skippedCount, 3 - c.processed);
    // The 9 KB run-length mark is 805 MB decoded: never on pictures it cannot be stamped on.
    rusage usage{};
    // ru_maxrss is the highest value since the process started, so tests that ran earlier in the
    // same process count too.
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 300L * 1024) << "peak resident memory in KiB";
}

std::vector<std::uint8_t> pngBytes(const imaging::Image& img) {
    TempDir scratch;
    const std::string path = scratch.file("p.png");
    EXPECT_TRUE(writePicture(path, img, imaging::kFormatPng));
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

INSTANTIATE_TEST_SUITE_P(
    Marks, PreparedMark,
    ::testing::Values(
        MarkCase{"ABombLargerThanEveryPictureIsNeverDecoded", picture_bombs::rleBmp, 0, 0},
        MarkCase{"AHeaderBeyondTheLimitsIsRefusedOnce",
                 [] {
                     std::vector<std::uint8_t> b = picture_bombs::rleBmp();
                     // Offset 18 is the width field of a BMP header. Only these four bytes change,
                     // so the refusal has to come from the header.
                     picture_bombs::putLe(b, 18, 70000, 4);
                     return b;
                 },
                 1, 0},
        MarkCase{"DamageAfterTheHeaderIsToldOnce",
                 [] {
                     // At 40 x 40 the mark fits the 48-pixel width of the pictures, so it is not
                     // turned away for its size and decoding is attempted.
                     std::vector<std::uint8_t> b = pngBytes(testing_support::makeFlat(40, 40, {9, 200, 9}));
                     // A PNG ends with a 12-byte IEND chunk, so losing 30 bytes also damages the
                     // chunk before it, while the header at the front stays readable.
                     b.resize(b.size() - 30);
                     return b;
                 },
                 1, 0},
        MarkCase{"AGoodMarkIsStampedOnEach",
                 [] { return pngBytes(testing_support::makeFlat(20, 10, {9, 200, 9})); }, 0, 3}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.label); });

} // namespace
