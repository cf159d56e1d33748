/*
 * Runs real picture batches over files in a temporary folder and checks which files are written,
 * replaced, kept or removed. The tests share one fixture: it paints small one-colour pictures,
 * runs a job with the processor for its operation, and reads the folder back as "path:colour", so
 * a picture that overwrote another shows up as a wrong letter. Table-driven cases cover output
 * names that clash and write-protected files. Single tests cover repeated entries, symbolic links,
 * very long names, batches stopped by a signal and leftover temporary files. Some checks run in a
 * child process, because they need another user's rights or end in that process being killed.
 */
#include "engine/OutputClaims.h"

#include "ProcessorFixtures.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "engine/BatchRunner.h"
#include "engine/ConvertProcessor.h"
#include "engine/ResizeProcessor.h"
#include "engine/RotateProcessor.h"
#include "platform/fs/AtomicReplace.h"

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using engine::BatchJob;
using engine::OperationKind;
using namespace processor_fixtures;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

// One letter standing for one RGB colour. The letter is what the tests write after the colon in
// "a.jpg:R".
struct Paint {
    char name;
    std::uint8_t r, g, b;
};
// The colours lie far apart on purpose. Summed over the three channels, R and B differ by 420, and
// G differs from each of them by 390, so a pixel within 60 of one of them cannot also be within 60
// of another.
constexpr Paint kPaints[] = {{'R', 230, 20, 20}, {'B', 20, 20, 230}, {'G', 20, 200, 20}};

// Chooses the format from the extension alone, compared case-sensitively. Anything that is not
// .png, .bmp, .tif or .tiff, including no extension, is written as JPEG.
int formatOf(const std::string& path) {
    const std::string ext = fs::path(path).extension().string();
    if (ext == ".png")
        return imaging::kFormatPng;
    if (ext == ".bmp")
        return imaging::kFormatBmp;
    if (ext == ".tif" || ext == ".tiff")
        return imaging::kFormatTiff;
    return imaging::kFormatJpeg;
}

// A letter that is not in kPaints matches no entry, so the image keeps whatever pixels Image::rgb
// gave it.
imaging::Image solid(char colour, int w = 16, int h = 16) {
    imaging::Image img = imaging::Image::rgb(w, h);
    for (const Paint& p : kPaints)
        if (p.name == colour)
            for (std::size_t i = 0; i < img.pixels.size(); i += 3) {
                // The loop steps by three bytes and writes at i, i + 1 and i + 2, so the buffer
                // length has to be a multiple of three, with no padding at the row ends.
                img.pixels[i] = p.r;
                img.pixels[i + 1] = p.g;
                img.pixels[i + 2] = p.b;
            }
    return img;
}

// The colour a picture shows in its middle; '?' when unreadable or none.
char colourOf(const std::string& path) {
    const imaging::Image img = readPicture(path);
    if (img.empty())
        return '?';
    // Three bytes per pixel: in a 16 x 16 picture this points at row 8, byte 24 of that row. The
    // middle is used because it stays the middle after a turn or a resize.
    const std::uint8_t* p = img.row(img.height / 2) + (img.width / 2) * 3;
    // JPEG does not give back exact values, so the match allows a summed difference below 60. For
    // example (225, 25, 22) is 5 + 5 + 2 = 12 away from R and counts as R.
    for (const Paint& c : kPaints)
        if (std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) < 60)
            return c.name;
    return '?';
}

// Every operation other than Rotate and Resize gets the convert processor.
std::unique_ptr<engine::PictureProcessor> processorFor(OperationKind op, platform::UserInterface& ui) {
    switch (op) {
    case OperationKind::Rotate:
        return std::make_unique<engine::RotateProcessor>(ui);
    case OperationKind::Resize:
        return std::make_unique<engine::ResizeProcessor>(ui);
    default:
        return std::make_unique<engine::ConvertProcessor>(ui);
    }
}

// Splits the log on the premise that each entry starts with a line break instead of ending with
// one. "\r\nA\r\nB" gives "A" and "B": the first break is at 0 and the next at 3, so one character
// is taken from position 2, and the last entry runs to the end. Text before the first break is
// dropped, and an empty log gives no lines.
std::vector<std::string> logLines(const std::string& log) {
    std::vector<std::string> lines;
    for (std::size_t at = log.find("\r\n"); at != std::string::npos;) {
        const std::size_t next = log.find("\r\n", at + 2);
        lines.push_back(log.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2));
        at = next;
    }
    return lines;
}

// Gives each test its own folder tree and its own HOME and XDG_CONFIG_HOME, so that the settings
// of the user running the tests play no part. The work folder is not created here; makePicture or
// the test itself does that.
class BatchSafetyTest : public ::testing::Test {
protected:
    std::string at(const std::string& relative) const { return (root / relative).string(); }

    // Creates missing parent folders, so a test can name "a/x.jpg" directly. A failed ASSERT_TRUE
    // leaves only this function and the calling test goes on, though the failure is recorded.
    void makePicture(const std::string& relative, char colour, int w = 16, int h = 16) {
        fs::create_directories(fs::path(at(relative)).parent_path());
        ASSERT_TRUE(writePicture(at(relative), solid(colour, w, h), formatOf(relative)));
    }

    // Every file below the root as "path:colour".
    std::vector<std::string> filesWithColours() const {
        // The result is compared as a whole vector, so the expected lists have to follow the order
        // in which filesBelow returns the paths. A file that cannot be read as a picture appears
        // with '?'.
        std::vector<std::string> out;
        for (const std::string& f : filesBelow(root))
            out.push_back(f + ":" + colourOf(at(f)));
        return out;
    }

    // Builds a fresh processor for each run. The job is changed in place: its counts, picture list
    // and error log are what the tests look at afterwards.
    void run(BatchJob& job) {
        auto processor = processorFor(job.operation, ui);
        engine::NullProgressView progress;
        engine::BatchRunner::run(job, *processor, progress);
    }

    // Declared first because root and both environment values are built from its path, and members
    // are initialised in the order of declaration.
    TempDir dir;
    // The pictures live in a subfolder next to "home", so files written to the home folder do not
    // turn up in the listings of root.
    fs::path root = dir.path() / "work";
    ScopedEnv homeEnv{"HOME", (dir.path() / "home").string()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", (dir.path() / "home/.config").string()};
    platform::ScriptedUserInterface ui;
};

// Two pictures of one batch that lead to one file: the later is left as it
// is and logged with both names, whatever the operation.
struct ClashCase {
    // Also the suffix of the generated test name, so it must be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    OperationKind operation;
    std::vector<std::string> files; ///< "path:colour" made before the run
    // Paths below the root in batch order. Where two pictures lead to one new file, the order
    // decides which of them gets it.
    std::vector<std::string> listed;
    const char* customFolder = ""; ///< relative to the root; "" beside the source
    int outputFormat = imaging::kFormatPng;
    // With 1, a picture already in the output format is not rewritten and counts as skipped, which
    // is why a.png adds to the skipped count in JpgOntoPngOfTheBatch.
    int skipSameFormat = 1;
    int lossless = 0;
    int smallBox = 1; ///< resize to 8 x 8; 0: a 1024 x 768 box the pictures are too small for
    int noClobber = 0;
    int processed = 0;
    // Counts more than clashes: pictures already in the right format and pictures copied unchanged
    // are in it too. It can therefore be larger than the number of logged lines.
    int skipped = 0;
    std::vector<std::string> after;                          ///< every file afterwards, "path:colour"
    // A picture that was written is listed under its new path, while one left alone keeps its old
    // path. The positions in the list do not change.
    std::vector<std::string> entries;                        ///< the picture list afterwards
    std::vector<std::pair<std::string, std::string>> logged; ///< (file not written, picture left as it is)
};

// Adds the table parameter to the shared fixture, so each case starts with an empty tree of its
// own.
class BatchClashes : public BatchSafetyTest, public ::testing::WithParamInterface<ClashCase> {};

TEST_P(BatchClashes, LaterPictureIsLeftAsItIsAndLogged) {
    const ClashCase& c = GetParam();
    // The last two characters are the colon and the colour letter: "a/x.jpg:R" gives the path
    // "a/x.jpg" and the colour 'R'.
    for (const std::string& f : c.files)
        makePicture(f.substr(0, f.size() - 2), f.back());
    BatchJob job;
    job.operation = c.operation;
    for (const std::string& p : c.listed)
        job.pictures.push_back(at(p));
    // An empty folder name means that results go beside their sources, and sameAsSource has to
    // agree with that choice.
    job.customFolder = *c.customFolder ? at(c.customFolder) : "";
    job.sameAsSource = *c.customFolder ? 0 : 1;
    // Without a suffix the result keeps the base name of its source, and that is what makes two
    // sources lead to the same file.
    job.addSuffix = 0;
    job.outputFormat = c.outputFormat;
    job.skipSameFormat = c.skipSameFormat;
    job.rotateAngle = 90;
    job.losslessRotate = c.lossless;
    // Type 5 takes the custom 8 x 8 box set below, so the 16 x 16 pictures shrink. Type 3 is the
    // 1024 x 768 box they already fit into, so they count as unchanged.
    job.resizeType = c.smallBox ? 5 : 3;
    job.customWidth = 8;
    job.customHeight = 8;
    job.noClobber = c.noClobber;
    if (*c.customFolder)
        fs::create_directories(job.customFolder);

    run(job);
    EXPECT_EQ(job.processedCount, c.processed);
    EXPECT_EQ(job.skippedCount, c.skipped);
    EXPECT_EQ(filesWithColours(), c.after);
    std::vector<std::string> entries;
    for (const std::string& e : c.entries)
        entries.push_back(at(e));
    // The list is compared in full, so an entry that was moved, lost or pointed at a file it did
    // not produce fails the case.
    EXPECT_EQ(job.pictures, entries);
    const std::vector<std::string> lines = logLines(job.errorLog);
    // This has to be an ASSERT: the loop below uses the same index for both lists, and unequal
    // lengths would read past the end of c.logged.
    ASSERT_EQ(lines.size(), c.logged.size()) << job.errorLog;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // rfind with position 0 can match only at the very start, so each line must begin with the
        // file that was not written, followed by " : ".
        EXPECT_EQ(lines[i].rfind(at(c.logged[i].first) + " : ", 0), 0u) << lines[i];
        // The search starts behind the first name. In NoClobberKeepsThePictureItself both names
        // are a.png, and a search from 0 would be satisfied by the first one alone.
        EXPECT_NE(lines[i].find(at(c.logged[i].second), at(c.logged[i].first).size()), std::string::npos)
            << lines[i];
    }
    // A clash goes to the log only and must not bring up a message, which would hold up an
    // unattended batch.
    EXPECT_TRUE(ui.messages.empty());
}

constexpr int kTif = imaging::kFormatTiff;

// A picture of the batch is never overwritten by another, even one listed earlier: in
// RotateIntoTheFolderOfAnotherPicture a/x.png gives way to b/x.png. When the target is a new file,
// the first picture takes it: in JpgAndPngToOneNewTiff a.jpg becomes a.tiff and its source goes,
// while a.png stays. UnchangedCopiesOfSameNamesIntoOneFolder skips both pictures, yet out/x.jpg is
// still created as a copy of the first. NoClobberLeavesThePictureBesideItself logs nothing,
// because an unchanged picture beside its source needs no write.
INSTANTIATE_TEST_SUITE_P(Cases, BatchClashes,
                         ::testing::Values(ClashCase{.name = "JpgOntoPngOfTheBatch",
                                                     .operation = OperationKind::Convert,
                                                     .files = {"a.jpg:R", "a.png:B"},
                                                     .listed = {"a.jpg", "a.png"},
                                                     .skipped = 2,
                                                     .after = {"a.jpg:R", "a.png:B"},
                                                     .entries = {"a.jpg", "a.png"},
                                                     .logged = {{"a.png", "a.jpg"}}},
                                           ClashCase{
                                               .name = "JpgOntoPngOfTheBatchWithoutSkippingTheSameFormat",
                                               .operation = OperationKind::Convert,
                                               .files = {"a.jpg:R", "a.png:B"},
                                               .listed = {"a.jpg", "a.png"},
                                               .skipSameFormat = 0,
                                               .processed = 1,
                                               .skipped = 1,
                                               .after = {"a.jpg:R", "a.png:B"},
                                               .entries = {"a.jpg", "a.png"},
                                               .logged = {{"a.png", "a.jpg"}}},
                                           ClashCase{.name = "PngRewrittenFirstThenJpgOntoIt",
                                                     .operation = OperationKind::Convert,
                                                     .files = {"a.jpg:R", "a.png:B"},
                                                     .listed = {"a.png", "a.jpg"},
                                                     .skipSameFormat = 0,
                                                     .processed = 1,
                                                     .skipped = 1,
                                                     .after = {"a.jpg:R", "a.png:B"},
                                                     .entries = {"a.png", "a.jpg"},
                                                     .logged = {{"a.png", "a.jpg"}}},
                                           ClashCase{.name = "BmpOntoTiffOfTheBatch",
                                                     .operation = OperationKind::Convert,
                                                     .files = {"a.bmp:R", "a.tiff:B"},
                                                     .listed = {"a.bmp", "a.tiff"},
                                                     .outputFormat = kTif,
                                                     .skipped = 2,
                                                     .after = {"a.bmp:R", "a.tiff:B"},
                                                     .entries = {"a.bmp", "a.tiff"},
                                                     .logged = {{"a.tiff", "a.bmp"}}},
                                           ClashCase{.name = "JpgAndPngToOneNewTiff",
                                                     .operation = OperationKind::Convert,
                                                     .files = {"a.jpg:R", "a.png:B"},
                                                     .listed = {"a.jpg", "a.png"},
                                                     .outputFormat = kTif,
                                                     .processed = 1,
                                                     .skipped = 1,
                                                     .after = {"a.png:B", "a.tiff:R"},
                                                     .entries = {"a.tiff", "a.png"},
                                                     .logged = {{"a.tiff", "a.png"}}},
                                           ClashCase{.name = "ConvertSameNamesIntoOneFolder",
                                                     .operation = OperationKind::Convert,
                                                     .files = {"a/x.jpg:R", "b/x.bmp:B"},
                                                     .listed = {"a/x.jpg", "b/x.bmp"},
                                                     .customFolder = "out",
                                                     .processed = 1,
                                                     .skipped = 1,
                                                     .after = {"a/x.jpg:R", "b/x.bmp:B", "out/x.png:R"},
                                                     .entries = {"out/x.png", "b/x.bmp"},
                                                     .logged = {{"out/x.png", "b/x.bmp"}}},
                                           ClashCase{.name = "ResizeSameNamesIntoOneFolder",
                                                     .operation = OperationKind::Resize,
                                                     .files = {"a/x.jpg:R", "b/x.jpg:B"},
                                                     .listed = {"a/x.jpg", "b/x.jpg"},
                                                     .customFolder = "out",
                                                     .processed = 1,
                                                     .skipped = 1,
                                                     .after = {"a/x.jpg:R", "b/x.jpg:B", "out/x.jpg:R"},
                                                     .entries = {"out/x.jpg", "b/x.jpg"},
                                                     .logged = {{"out/x.jpg", "b/x.jpg"}}},
                                           ClashCase{.name = "UnchangedCopiesOfSameNamesIntoOneFolder",
                                                     .operation = OperationKind::Resize,
                                                     .files = {"a/x.jpg:R", "b/x.jpg:B"},
                                                     .listed = {"a/x.jpg", "b/x.jpg"},
                                                     .customFolder = "out",
                                                     .smallBox = 0,
                                                     .skipped = 2,
                                                     .after = {"a/x.jpg:R", "b/x.jpg:B", "out/x.jpg:R"},
                                                     .entries = {"out/x.jpg", "b/x.jpg"},
                                                     .logged = {{"out/x.jpg", "b/x.jpg"}}},
                                           ClashCase{.name = "RotateSameNamesIntoOneFolder",
                                                     .operation = OperationKind::Rotate,
                                                     .files = {"a/x.png:R", "b/x.png:B"},
                                                     .listed = {"a/x.png", "b/x.png"},
                                                     .customFolder = "out",
                                                     .processed = 1,
                                                     .skipped = 1,
                                                     .after = {"a/x.png:R", "b/x.png:B", "out/x.png:R"},
                                                     .entries = {"out/x.png", "b/x.png"},
                                                     .logged = {{"out/x.png", "b/x.png"}}},
                                           ClashCase{.name = "LosslessRotateSameNamesIntoOneFolder",
                                                     .operation = OperationKind::Rotate,
                                                     .files = {"a/x.jpg:R", "b/x.jpg:B"},
                                                     .listed = {"a/x.jpg", "b/x.jpg"},
                                                     .customFolder = "out",
                                                     .lossless = 1,
                                                     .processed = 1,
                                                     .skipped = 1,
                                                     .after = {"a/x.jpg:R", "b/x.jpg:B", "out/x.jpg:R"},
                                                     .entries = {"out/x.jpg", "b/x.jpg"},
                                                     .logged = {{"out/x.jpg", "b/x.jpg"}}},
                                           ClashCase{.name = "RotateIntoTheFolderOfAnotherPicture",
                                                     .operation = OperationKind::Rotate,
                                                     .files = {"a/x.png:R", "b/x.png:B"},
                                                     .listed = {"a/x.png", "b/x.png"},
                                                     .customFolder = "b",
                                                     .processed = 1,
                                                     .skipped = 1,
                                                     .after = {"a/x.png:R", "b/x.png:B"},
                                                     .entries = {"a/x.png", "b/x.png"},
                                                     .logged = {{"b/x.png", "a/x.png"}}},
                                           // --no-clobber: no file that is there is written over.
                                           ClashCase{.name = "NoClobberKeepsAFileOfNoPicture",
                                                     .operation = OperationKind::Resize,
                                                     .files = {"a.jpg:R", "b.jpg:B", "out/a.jpg:G"},
                                                     .listed = {"a.jpg", "b.jpg"},
                                                     .customFolder = "out",
                                                     .noClobber = 1,
                                                     .processed = 1,
                                                     .skipped = 1,
                                                     .after = {"a.jpg:R", "b.jpg:B", "out/a.jpg:G", "out/b.jpg:B"},
                                                     .entries = {"a.jpg", "out/b.jpg"},
                                                     .logged = {{"out/a.jpg", "a.jpg"}}},
                                           ClashCase{.name = "NoClobberKeepsThePictureItself",
                                                     .operation = OperationKind::Rotate,
                                                     .files = {"a.png:R"},
                                                     .listed = {"a.png"},
                                                     .noClobber = 1,
                                                     .skipped = 1,
                                                     .after = {"a.png:R"},
                                                     .entries = {"a.png"},
                                                     .logged = {{"a.png", "a.png"}}},
                                           ClashCase{.name = "NoClobberLossless",
                                                     .operation = OperationKind::Rotate,
                                                     .files = {"a.jpg:R", "out/a.jpg:G"},
                                                     .listed = {"a.jpg"},
                                                     .customFolder = "out",
                                                     .lossless = 1,
                                                     .noClobber = 1,
                                                     .skipped = 1,
                                                     .after = {"a.jpg:R", "out/a.jpg:G"},
                                                     .entries = {"a.jpg"},
                                                     .logged = {{"out/a.jpg", "a.jpg"}}},
                                           ClashCase{.name = "NoClobberUnchangedCopy",
                                                     .operation = OperationKind::Resize,
                                                     .files = {"a.jpg:R", "out/a.jpg:G"},
                                                     .listed = {"a.jpg"},
                                                     .customFolder = "out",
                                                     .smallBox = 0,
                                                     .noClobber = 1,
                                                     .skipped = 1,
                                                     .after = {"a.jpg:R", "out/a.jpg:G"},
                                                     .entries = {"a.jpg"},
                                                     .logged = {{"out/a.jpg", "a.jpg"}}},
                                           ClashCase{.name = "NoClobberLeavesThePictureBesideItself",
                                                     .operation = OperationKind::Resize,
                                                     .files = {"a.jpg:R"},
                                                     .listed = {"a.jpg"},
                                                     .smallBox = 0,
                                                     .noClobber = 1,
                                                     .skipped = 1,
                                                     .after = {"a.jpg:R"},
                                                     .entries = {"a.jpg"},
                                                     .logged = {}},
                                           ClashCase{.name = "NoClobberConvertKeepsItsSource",
                                                     .operation = OperationKind::Convert,
                                                     .files = {"a.jpg:R", "a.png:G", "b.jpg:B"},
                                                     .listed = {"a.jpg", "b.jpg"},
                                                     .noClobber = 1,
                                                     .processed = 1,
                                                     .skipped = 1,
                                                     .after = {"a.jpg:R", "a.png:G", "b.png:B"},
                                                     .entries = {"a.jpg", "b.png"},
                                                     .logged = {{"a.png", "a.jpg"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file listed more than once, by any spelling, is processed once: a
// quarter turn stays a quarter turn.
TEST_F(BatchSafetyTest, AFileListedTwiceIsProcessedOnce) {
    // The first path of each list is the one expected to survive. In the two link cases it is the
    // link, so the check is not tied to the plain name being listed first.
    const struct {
        const char* name;
        std::vector<std::string> listed;
    } cases[] = {{"same path", {"p/a.png", "p/a.png"}},
                 {"other spelling", {"p/a.png", "p/./a.png", "p/../p/a.png"}},
                 {"symbolic link", {"p/link.png", "p/a.png"}},
                 {"hard link", {"p/hard.png", "p/a.png"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The run rewrites the picture, so each case has to start from an unturned one. Otherwise
        // the grid at the end would depend on the cases before it.
        fs::remove_all(root);
        fs::create_directories(root / "p");
        ASSERT_TRUE(writePicture(at("p/a.png"), patchPicture(), imaging::kFormatPng));
        // The target is relative to the folder of the link, so it resolves to p/a.png.
        fs::create_symlink("a.png", root / "p/link.png");
        ASSERT_EQ(::link(at("p/a.png").c_str(), at("p/hard.png").c_str()), 0);
        BatchJob job;
        job.operation = OperationKind::Rotate;
        job.rotateAngle = 90;
        for (const std::string& p : c.listed)
            job.pictures.push_back(at(p));
        run(job);
        EXPECT_EQ(job.processedCount, 1);
        // Repeats are taken out of the list before anything is counted, so they are not reported
        // as skipped.
        EXPECT_EQ(job.skippedCount, 0);
        EXPECT_EQ(job.pictures, std::vector<std::string>{at(c.listed.front())});
        // A grid ABC/DEF turned once clockwise reads DA/EB/FC. A second turn of the same file
        // would give FED/CBA, so the patches reveal what the counts alone might hide.
        EXPECT_EQ(patchGrid(readPicture(at(c.listed.front()))), "DA/EB/FC") << "one quarter turn";
    }
}

TEST_F(BatchSafetyTest, ListsWithoutRepeatsAndRenameNamesStayInStep) {
    fs::create_directories(root);
    for (const char* n : {"a.png", "b.png"})
        makePicture(n, 'R');
    BatchJob job;
    // One real repeat, a.png at index 2, and one path listed twice that does not exist.
    job.pictures = {at("a.png"), at("b.png"), at("a.png"), at("missing.png"), at("missing.png")};
    // Names belong to pictures by index, so dropping a picture has to drop the name at the same
    // index.
    job.newNames = {"1", "2", "3", "4", "5"};
    engine::dropRepeatedPictures(job);
    // Paths that are not there cannot be told apart: they stay for their message.
    EXPECT_EQ(job.pictures,
              (std::vector<std::string>{at("a.png"), at("b.png"), at("missing.png"), at("missing.png")}));
    // "3" went with the second a.png. Had the names been left alone, the first missing.png would
    // have moved to index 2 and picked up "3" in place of its own "4".
    EXPECT_EQ(job.newNames, (std::vector<std::string>{"1", "2", "4", "5"}));
}

// Write-protected files as a user sees them: run in a child process as an
// ordinary user over a folder of that user's.
struct ProtectedCase {
    const char* name;
    OperationKind operation;
    const char* picture;
    // Set with chmod after the picture is written, so the umask of the test process does not alter
    // it.
    mode_t pictureMode;
    // In such a folder anyone may create files, but only the owner of the file, the owner of the
    // folder or root may remove or rename an entry. The mode of the file itself does not matter
    // for that.
    bool stickyFolderOfAnother; ///< the folder is shared (1777) and belongs to another user
    int processed;
    std::vector<std::string> after; ///< files afterwards, "path:colour:mode"
    // Counts lines only; their text is not compared. A case can have both a processed picture and
    // a line, when the result was written but the source could not be removed.
    int logLines;
};

class BatchProtection : public BatchSafetyTest, public ::testing::WithParamInterface<ProtectedCase> {};

// The parent prepares owners and modes, the child runs the batch without privileges, and the
// parent then inspects the folder.
TEST_P(BatchProtection, ProtectedFilesAreNeitherReplacedNorRemoved) {
    const ProtectedCase& c = GetParam();
    ASSERT_TRUE(testing_support::giveToUnprivileged(dir.path(), root));
    makePicture(c.picture, 'R');
    const std::string picture = at(c.picture);
    const auto nobody = testing_support::kUnprivilegedId;
    // Only root may give a file to another user, so the call is expected to succeed under root and
    // to fail with -1 for anyone else. User 0 as the owner makes the picture a stranger's file for
    // the child.
    ASSERT_EQ(
        ::chown(picture.c_str(), c.stickyFolderOfAnother ? 0 : nobody, c.stickyFolderOfAnother ? 0 : nobody),
        ::geteuid() == 0 ? 0 : -1);
    ASSERT_EQ(::chmod(picture.c_str(), c.pictureMode), 0);
    if (c.stickyFolderOfAnother) {
        ASSERT_EQ(::chown(root.c_str(), 0, 0), ::geteuid() == 0 ? 0 : -1);
        // The leading 1 is the sticky bit; the rest lets everybody create files in the folder.
        ASSERT_EQ(::chmod(root.c_str(), 01777), 0);
    }
    // The umask of 022 is fixed in the child so that new files get a predictable mode: 0666
    // without 022 is the 644 expected for a.png.
    const int rc = testing_support::runUnprivileged([&] {
        ::umask(022);
        BatchJob job;
        job.operation = c.operation;
        job.pictures = {picture};
        job.sameAsSource = 1;
        job.rotateAngle = 180;
        job.outputFormat = imaging::kFormatPng;
        job.resizeType = 5;
        job.customWidth = job.customHeight = 8;
        run(job);
        // Changes to the job stay in the child's memory, so both numbers travel back in the return
        // value: one picture processed and one line logged gives 11. This works as long as there
        // are fewer than ten lines.
        return job.processedCount * 10 + static_cast<int>(logLines(job.errorLog).size());
    });
    EXPECT_EQ(rc, c.processed * 10 + c.logLines);
    std::vector<std::string> after;
    for (const std::string& f : filesBelow(root)) {
        struct stat st {};
        ::stat(at(f).c_str(), &st);
        char mode[8];
        // Keeps the permission bits together with the set-id and sticky bits, and drops the file
        // type. The longest text is "7777", which fits the buffer.
        std::snprintf(mode, sizeof mode, "%o", st.st_mode & 07777);
        after.push_back(f + ":" + colourOf(at(f)) + ":" + mode);
    }
    EXPECT_EQ(after, c.after);
}

// A read-only picture is not replaced in place, although its owner could do so through the folder:
// it stays as it was, with one line logged. Converting it still writes the PNG and counts as
// processed; only the removal of the source is refused and logged. In the shared folder the source
// has mode 0666, so what protects it is the sticky bit and not its own mode. A writable picture
// turned in place keeps 640 and does not get the 644 of a new file.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchProtection,
    ::testing::Values(
        ProtectedCase{
            "RotateReadOnlyInPlace", OperationKind::Rotate, "a.png", 0444, false, 0, {"a.png:R:444"}, 1},
        ProtectedCase{
            "ResizeReadOnlyInPlace", OperationKind::Resize, "a.jpg", 0444, false, 0, {"a.jpg:R:444"}, 1},
        ProtectedCase{"RotateWritableInPlaceKeepsTheMode",
                      OperationKind::Rotate,
                      "a.png",
                      0640,
                      false,
                      1,
                      {"a.png:R:640"},
                      0},
        ProtectedCase{"ConvertKeepsAReadOnlySource",
                      OperationKind::Convert,
                      "a.jpg",
                      0444,
                      false,
                      1,
                      {"a.jpg:R:444", "a.png:R:644"},
                      1},
        ProtectedCase{"ConvertKeepsASourceOfAnotherInASharedFolder",
                      OperationKind::Convert,
                      "a.jpg",
                      0666,
                      true,
                      1,
                      {"a.jpg:R:666", "a.png:R:644"},
                      1},
        ProtectedCase{"ConvertRemovesAWritableSource",
                      OperationKind::Convert,
                      "a.jpg",
                      0644,
                      false,
                      1,
                      {"a.png:R:644"},
                      0}),
    [](const auto& info) { return std::string(info.param.name); });

// Results are written through symbolic links; the links stay links.
TEST_F(BatchSafetyTest, LinksAreWrittenThroughAndStayLinks) {
    // Creates the folder real as well, which the dangling link below relies on.
    makePicture("real/a.png", 'R');
    fs::create_symlink("real/a.png", root / "a.png");
    makePicture("src/b.png", 'B');
    fs::create_directories(root / "out");
    // The link points at a file that does not exist yet. Its target is relative to out, so it
    // leads to real/elsewhere.png under the root.
    fs::create_symlink("../real/elsewhere.png", root / "out/b.png");

    BatchJob rotate;
    rotate.operation = OperationKind::Rotate;
    rotate.rotateAngle = 180;
    rotate.pictures = {at("a.png")};
    run(rotate);
    EXPECT_EQ(rotate.processedCount, 1);
    // Renaming a finished temporary file onto the link's own path would put a regular file there
    // and leave real/a.png unturned, so the link and its target are both checked.
    EXPECT_TRUE(fs::is_symlink(root / "a.png"));
    EXPECT_EQ(fs::read_symlink(root / "a.png"), "real/a.png");
    EXPECT_EQ(colourOf(at("real/a.png")), 'R');

    BatchJob convert;
    convert.operation = OperationKind::Convert;
    convert.outputFormat = imaging::kFormatPng;
    // b.png is already a PNG and would otherwise be skipped without a write.
    convert.skipSameFormat = 0;
    convert.customFolder = at("out");
    convert.pictures = {at("src/b.png")};
    run(convert);
    EXPECT_EQ(convert.processedCount, 1);
    EXPECT_TRUE(fs::is_symlink(root / "out/b.png"));
    EXPECT_EQ(colourOf(at("real/elsewhere.png")), 'B') << "a dangling link's target is created";
}

// Names of up to 255 bytes, the most a folder entry can hold.
TEST_F(BatchSafetyTest, LongestLegalNamesAreWritten) {
    // 251 letters and the four bytes of ".png" make 255. A temporary name made by adding to this
    // one would be too long for the folder.
    const std::string name = std::string(251, 'n') + ".png";
    // The picture is wider than high, so a quarter turn can be seen in its size: 48 x 32 becomes
    // 32 x 48.
    makePicture("p/" + name, 'R', 48, 32);
    BatchJob job;
    job.operation = OperationKind::Rotate;
    job.rotateAngle = 90;
    job.pictures = {at("p/" + name)};
    run(job);
    EXPECT_EQ(job.processedCount, 1) << job.errorLog;
    EXPECT_EQ(readPicture(at("p/" + name)).width, 32);
    // Also shows that no temporary file was left beside the picture.
    EXPECT_EQ(filesBelow(root), std::vector<std::string>{"p/" + name});
}

// SIGTERM or SIGINT in the middle of a batch leaves no temporary file: the
// batch runs in a child process that is stopped while a write is under way.
TEST_F(BatchSafetyTest, TerminatingABatchLeavesNoTemporaryFile) {
    // Both signals go through the same steps, each with a new tree and a new child.
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        fs::remove_all(root);
        // Large pictures make each write take long enough for the parent to notice its temporary
        // file.
        for (int i = 0; i < 6; ++i)
            makePicture("p/pic" + std::to_string(i) + ".jpg", 'R', 1200, 900);
        // fork copies unwritten stdio buffers, so text still waiting in them could be printed by
        // the child as well.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Named temporaries, so the parent can see a write under way.
            platform::AtomicReplace::allowUnnamedTemporaries(false);
            // The child repeats the batch until the signal ends it, so it does not run out of work
            // before the parent looks, and it never falls through into the parent's part of the
            // test.
            for (;;) {
                BatchJob job;
                job.operation = OperationKind::Convert;
                job.outputFormat = imaging::kFormatPng;
                job.customFolder = at("out");
                fs::create_directories(job.customFolder);
                for (int i = 0; i < 6; ++i)
                    job.pictures.push_back(at("p/pic" + std::to_string(i) + ".jpg"));
                run(job);
            }
        }
        bool seen = false;
        // Looks up to 20000 times with a pause of 500 microseconds, so it gives up after roughly
        // ten seconds instead of hanging.
        for (int tries = 0; tries < 20000 && !seen; ++tries) {
            // The child may not have created the out folder yet. With an error code the iterator
            // is then simply empty, where the other overload would throw.
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(root / "out", ec))
                seen = seen || platform::AtomicReplace::isTemporaryName(e.path().filename().string());
            if (!seen)
                ::usleep(500);
        }
        ::kill(pid, sig);
        int status = 0;
        // Waiting for the child to end comes before the folder is examined, so whatever it does on
        // the signal is finished by then.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Checked only after the child was stopped and collected, so a failure here does not leave
        // it running. Without a write under way, the search for leftovers would prove nothing.
        EXPECT_TRUE(seen) << "no write was caught under way";
        // The process must die of the signal and not exit normally, so that a shell or a script
        // sees it as interrupted. WTERMSIG has a meaning only when this holds.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        for (const std::string& f : filesBelow(root))
            EXPECT_FALSE(platform::AtomicReplace::isTemporaryName(fs::path(f).filename().string())) << f;
    }
}

// What a killed run (SIGKILL, power loss) left is swept away at the next
// batch that writes to the folder, once it is clearly stale.
TEST_F(BatchSafetyTest, NextRunSweepsStaleTemporariesOfTheFoldersItWrites) {
    makePicture("p/a.png", 'R');
    fs::create_directories(root / "out");
    fs::create_directories(root / "elsewhere");
    // Two shapes of temporary name are tried, one in the output folder and one beside the source
    // picture, and both are expected to go.
    const std::string inOut = at("out/.lumetra-Xy12Zw34.tmp");
    const std::string beside = at("p/.a.png.tmp-q1W2e3");
    const std::string fresh = at("out/.lumetra-Fresh123.tmp");
    const std::string untouched = at("elsewhere/.lumetra-Other123.tmp");
    for (const std::string& f : {inOut, beside, fresh, untouched}) {
        std::ofstream(f) << "partial";
        // The fresh file keeps its present time. It differs from inOut in age but not in folder or
        // kind of name, so its survival shows that age decides.
        if (f != fresh) {
            const std::time_t then = std::time(nullptr) - 300;
            // The first entry is the access time and the second the modification time. Both are
            // set 300 seconds back, which the sweep has to treat as stale.
            const struct timeval times[2] = {{then, 0}, {then, 0}};
            ::utimes(f.c_str(), times);
        }
    }
    BatchJob job;
    job.operation = OperationKind::Convert;
    // The source is a PNG, so asking for BMP makes sure the batch has something to write into out.
    job.outputFormat = imaging::kFormatBmp;
    job.customFolder = at("out");
    job.pictures = {at("p/a.png")};
    run(job);
    EXPECT_EQ(job.processedCount, 1);
    EXPECT_FALSE(fs::exists(inOut));
    EXPECT_FALSE(fs::exists(beside));
    EXPECT_TRUE(fs::exists(fresh)) << "it may belong to a batch running now";
    EXPECT_TRUE(fs::exists(untouched)) << "only the folders the batch writes are swept";
}

} // namespace
