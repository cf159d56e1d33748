// What the photographer owns survives every operation: a file that is not
// the picture's own is never replaced in place of the original, a replaced
// original keeps its dates and can be restored from the Trash, and every
// picture's file is opened once per operation.

#include "BatchFixtures.h"
#include "PrivateHome.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/Trash.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace batch_fixtures;
using namespace processor_fixtures;
namespace fs = std::filesystem;

// A date well before the test ran, for telling kept times from new ones.
constexpr std::time_t kOldModified = 1588672800; // 2020-05-05 10:00 UTC
// Exactly 604800 seconds after the modification time. The two differ so that a result with its
// access and modification times swapped fails the tests.
constexpr std::time_t kOldAccessed = 1589277600; // a week later

std::vector<std::uint8_t> bytesOf(const std::string& path) {
    return jpeg_fixtures::readFile(path);
}

// Gives a file both old times. The helper returns void because ASSERT_EQ needs that, and a failure
// leaves only this helper, not the test that called it.
void setTimes(const std::string& path) {
    // utimensat takes the access time first and the modification time second.
    const timespec times[2] = {{kOldAccessed, 0}, {kOldModified, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The result starts zeroed and the return code of ::stat is not looked at, so a missing file shows
// a modification time of 0. That matches neither old date, and the comparisons in the tests then
// fail.
struct stat statOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// Returns what follows "key=" on the first line that starts with it: for the key Path, the line
// "Path=/x/a.jpg" gives "/x/a.jpg". A file that cannot be opened and a key that is not there both
// give an empty string.
std::string infoValue(const std::string& info, const std::string& key) {
    std::ifstream in(info);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

// Shared ground of the tests below: pictures go to pics/ and the Trash is looked for under home/
// in the same test directory, so what a test finds in the Trash can be compared as a complete
// list.
class OriginalKeeperTest : public testing::Test, protected testing_support::PrivateHome {
protected:
    platform::ScriptedUserInterface ui;

    std::string trashFiles() const { return dir.file("home/.local/share/Trash/files"); }
    std::string trashInfo() const { return dir.file("home/.local/share/Trash/info"); }
    // The Trash folder need not exist before something is moved there, so its absence counts as an
    // empty list and not as an error.
    std::vector<std::string> trashed() const {
        return fs::exists(trashFiles()) ? filesBelow(trashFiles()) : std::vector<std::string>{};
    }

    // Writes the patch picture into pics/ and returns its path, or an empty string when it could
    // not be encoded. HEIC has an encoder of its own that reports failure by returning no bytes; a
    // test asking for HEIC has to check for the empty path and skip.
    std::string picture(const std::string& name, int format) {
        const std::string path = dir.file("pics/" + name);
        fs::create_directories(dir.file("pics"));
        if (format == imaging::kFormatHeic) {
            modern_fixtures::HeifOptions o;
            const auto bytes = modern_fixtures::encodeHeif(patchPicture(), o);
            if (bytes.empty())
                return {};
            jpeg_fixtures::writeFile(path, bytes);
        } else if (!writePicture(path, patchPicture(), format)) {
            return {};
        }
        return path;
    }
};

// Operations that keep the source's format; a HEIC source is written as JPEG.
std::vector<Operation> keepingFormat() {
    std::vector<Operation> ops;
    // Conversions are left out because they choose their own result format;
    // UnrelatedPictureOfConversion covers them.
    for (const Operation& op : everyOperation())
        if (op.kind != OperationKind::Convert && !op.lossless)
            ops.push_back(op);
    return ops;
}

// In-place work on a HEIC gives a result named .jpg, so the result's path can belong to a
// different picture. These tests run that clash for each operation that keepingFormat returns.
class UnrelatedPicture : public OriginalKeeperTest, public testing::WithParamInterface<Operation> {};

// A phone's pair IMG_0001.heic + IMG_0001.jpg, the HEIC worked on in place.
TEST_P(UnrelatedPicture, IsNeverReplacedByAResultOfAnotherName) {
    const std::string heic = picture("IMG_0001.heic", imaging::kFormatHeic);
    if (heic.empty())
        GTEST_SKIP() << "no HEVC encoder";
    const std::string jpg = dir.file("pics/IMG_0001.jpg");
    // A photo, not the patch picture, so that a result written over it would show up as changed
    // bytes.
    ASSERT_TRUE(writePicture(jpg, jpeg_fixtures::makePhoto(40, 30), imaging::kFormatJpeg));
    const auto heicBefore = bytesOf(heic);
    const auto jpgBefore = bytesOf(jpg);

    // With false and no folder given, the result is meant for the source's own place:
    // IMG_0001.heic leads to IMG_0001.jpg, which is taken.
    BatchJob job = makeJob(GetParam(), {heic}, false);
    run(job, ui);
    EXPECT_EQ(job.processedCount, 0);
    EXPECT_EQ(job.skippedCount, 1);
    EXPECT_EQ(bytesOf(jpg), jpgBefore) << "the other original is untouched";
    EXPECT_EQ(bytesOf(heic), heicBefore);
    EXPECT_EQ(job.pictures[0], heic) << "the picture is left as it is";
    // The log has to name both files, the one in the way and the one left unprocessed, so that the
    // user can sort out the clash.
    EXPECT_NE(job.errorLog.find(jpg), std::string::npos) << job.errorLog;
    EXPECT_NE(job.errorLog.find(heic), std::string::npos) << job.errorLog;
    ASSERT_EQ(job.skipNotes.size(), 1u);
    EXPECT_EQ(job.skipNotes[0].reason, engine::SkipReason::WriteFailed);
    EXPECT_EQ(job.skipNotes[0].result, jpg);
    EXPECT_TRUE(trashed().empty());

    // Without the other file there, the result is written beside the HEIC.
    fs::remove(jpg);
    // A fresh job, since the first one already holds a skipped picture and its log.
    BatchJob again = makeJob(GetParam(), {heic}, false);
    run(again, ui);
    EXPECT_EQ(again.processedCount, 1) << again.errorLog;
    EXPECT_EQ(engine::CFileManager::DetectFormat(jpg), imaging::kFormatJpeg);
    // The HEIC stays because the result has another name and replaces nothing. An in-place
    // conversion differs: there the source goes to the Trash.
    EXPECT_EQ(bytesOf(heic), heicBefore);
}

INSTANTIATE_TEST_SUITE_P(Operations, UnrelatedPicture, testing::ValuesIn(keepingFormat()),
                         [](const testing::TestParamInfo<Operation>& info) { return std::string(info.param.name); });

// One conversion whose result path is already taken. The field `other` names the file written
// there beforehand, except for "dangling.png", which is only a marker: no file of that name is
// made, and scan.png becomes a symbolic link instead.
struct ConversionCase {
    const char* label;
    const char* source;
    int from;
    const char* other;
    int to;
};

class UnrelatedPictureOfConversion : public OriginalKeeperTest,
                                     public testing::WithParamInterface<ConversionCase> {};

TEST_P(UnrelatedPictureOfConversion, IsNotReplacedAndTheSourceStays) {
    const ConversionCase& c = GetParam();
    const std::string source = picture(c.source, c.from);
    const std::string other = dir.file(std::string("pics/") + c.other);
    // One side is made a std::string so that the text is compared and not the two pointers.
    if (c.other == std::string("dangling.png")) {
        // The link's target does not exist. fs::exists follows links and would call scan.png
        // absent, so a check built on it alone would take the path for free.
        fs::create_symlink(dir.file("nowhere.png"), dir.file("pics/scan.png"));
    } else {
        ASSERT_TRUE(writePicture(other, jpeg_fixtures::makePhoto(20, 20), c.to));
    }
    // Built from the source's stem and the target format, as in scan.tif to scan.png or a.jpeg to
    // a.jpg. The field `other` cannot serve here, because in the link case it does not name the
    // occupied path.
    const std::string result = dir.file(std::string("pics/") + fs::path(c.source).stem().string() +
                                        (c.to == imaging::kFormatPng ? ".png" : ".jpg"));
    // A link to nothing has no bytes to read, so an empty vector stands in for them.
    const auto otherBefore = fs::is_symlink(result) ? std::vector<std::uint8_t>{} : bytesOf(result);
    const auto sourceBefore = bytesOf(source);

    BatchJob job = makeJob({"Convert", OperationKind::Convert}, {source}, false, {}, c.to);
    run(job, ui);
    EXPECT_EQ(job.skippedCount, 1);
    EXPECT_EQ(bytesOf(source), sourceBefore) << "the source is not removed";
    // Asked again after the run on purpose: had the link been replaced by a real picture, the
    // other branch would compare that picture with the empty vector and fail.
    if (fs::is_symlink(result)) {
        EXPECT_FALSE(fs::exists(dir.file("nowhere.png"))) << "nothing written through the link";
    } else {
        EXPECT_EQ(bytesOf(result), otherBefore);
    }
    EXPECT_NE(job.errorLog.find(result), std::string::npos);
    EXPECT_NE(job.errorLog.find(source), std::string::npos);
    EXPECT_TRUE(trashed().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnrelatedPictureOfConversion,
    testing::Values(ConversionCase{"TiffBesideAPng", "scan.tif", imaging::kFormatTiff, "scan.png", imaging::kFormatPng},
                    ConversionCase{"JpegNamedJpegBesideAJpg", "a.jpeg", imaging::kFormatJpeg, "a.jpg",
                                   imaging::kFormatJpeg},
                    ConversionCase{"BesideALinkToNothing", "scan.tif", imaging::kFormatTiff, "dangling.png",
                                   imaging::kFormatPng}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.label); });

// Every operation in place, lossless rotation and a conversion to the
// source's own format included.
std::vector<Operation> inPlaceOperations() {
    return everyOperation();
}

// Replaces a JPEG in place with each operation under three conditions: a working Trash, the Trash
// switched off, and a Trash that cannot be created.
class ReplacedOriginal : public OriginalKeeperTest, public testing::WithParamInterface<Operation> {};

TEST_P(ReplacedOriginal, KeepsItsDatesAndComesBackFromTheTrash) {
    const std::string source = picture("a.jpg", imaging::kFormatJpeg);
    const auto before = bytesOf(source);
    setTimes(source); // after the read, which moves the access time
    // Resolved while the original is still there. The Trash record is expected to hold the real
    // path, which differs from `source` if a folder above it is a symbolic link.
    const std::string canonical = fs::canonical(source).string();

    BatchJob job = makeJob(GetParam(), {source}, false);
    run(job, ui);
    ASSERT_EQ(job.processedCount, 1) << job.errorLog;
    ASSERT_EQ(job.pictures[0], source);
    // Looked at before anything reads the file, which moves its access time.
    const struct stat st = statOf(source);
    EXPECT_EQ(st.st_mtime, kOldModified) << "sort by date keeps the album in order";
    EXPECT_EQ(st.st_atime, kOldAccessed);
    EXPECT_NE(bytesOf(source), before);

    // The Trash starts out empty, so the original keeps its plain name, and a second entry would
    // mean it was trashed twice.
    ASSERT_EQ(trashed(), std::vector<std::string>{"a.jpg"});
    const std::string info = trashInfo() + "/a.jpg.trashinfo";
    EXPECT_EQ(infoValue(info, "Path"), platform::Trash::encodePath(canonical));
    std::tm tm {};
    ASSERT_NE(strptime(infoValue(info, "DeletionDate").c_str(), "%Y-%m-%dT%H:%M:%S", &tm), nullptr);
    // The deletion date is local time without a zone, and strptime does not fill in the daylight
    // saving flag. With -1, mktime works it out itself; the zero left from the initialisation
    // would put the time an hour off in summer.
    tm.tm_isdst = -1;
    EXPECT_LT(std::abs(std::difftime(std::time(nullptr), std::mktime(&tm))), 120);
    // "Restore" in the file manager: the trashed file goes back to its path.
    fs::rename(trashFiles() + "/a.jpg", source);
    // The rename has overwritten the processed picture, so equal bytes prove that the Trash held
    // the untouched original.
    EXPECT_EQ(bytesOf(source), before);
    EXPECT_TRUE(job.notices.empty());
}

TEST_P(ReplacedOriginal, StaysOutOfTheTrashWhenTheSettingIsOff) {
    const std::string source = picture("a.jpg", imaging::kFormatJpeg);
    BatchJob job = makeJob(GetParam(), {source}, false);
    job.useTrash = 0;
    run(job, ui);
    ASSERT_EQ(job.processedCount, 1) << job.errorLog;
    EXPECT_TRUE(trashed().empty());
    // Even the empty Trash folder must not appear when the setting is off.
    EXPECT_FALSE(fs::exists(dir.file("home/.local/share/Trash")));
}

TEST_P(ReplacedOriginal, IsReplacedAllTheSameWhereNoTrashCanBeUsed) {
    const std::string source = picture("a.jpg", imaging::kFormatJpeg);
    const auto before = bytesOf(source);
    // The place of the trash is taken by a file.
    fs::create_directories(dir.file("home/.local/share"));
    // A regular file at this path keeps a folder from being created there, so trashing fails while
    // the rest of the home directory stays writable.
    std::ofstream(dir.file("home/.local/share/Trash")) << "not a folder";
    BatchJob job = makeJob(GetParam(), {source}, false);
    run(job, ui);
    ASSERT_EQ(job.processedCount, 1) << job.errorLog;
    EXPECT_NE(bytesOf(source), before);
    // Losing the safety copy does not stop the operation, but it has to be reported: one notice
    // for the picture, which the summary below turns into a detail row and a counted note.
    ASSERT_EQ(job.notices.size(), 1u);
    EXPECT_EQ(job.notices[0].picture, source);
    EXPECT_NE(job.notices[0].text.find("Trash"), std::string::npos) << job.notices[0].text;

    const engine::BatchSummary summary = engine::BatchRunner::summarize(job);
    ASSERT_EQ(summary.details.size(), 1u);
    EXPECT_EQ(summary.details[0].picture, source);
    EXPECT_EQ(summary.details[0].reason, job.notices[0].text);
    EXPECT_NE(summary.notes.find("1 original(s) could not be kept in the Trash"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Operations, ReplacedOriginal, testing::ValuesIn(inPlaceOperations()),
                         [](const testing::TestParamInfo<Operation>& info) { return std::string(info.param.name); });

TEST_F(OriginalKeeperTest, AConversionsSourceGoesToTheTrashAndItsResultTakesItsDates) {
    const std::string source = picture("scan.tif", imaging::kFormatTiff);
    setTimes(source);
    const auto before = bytesOf(source);
    BatchJob job = makeJob({"Convert", OperationKind::Convert}, {source}, false, {}, imaging::kFormatPng);
    run(job, ui);
    ASSERT_EQ(job.processedCount, 1) << job.errorLog;
    EXPECT_FALSE(fs::exists(source));
    const std::string result = dir.file("pics/scan.png");
    EXPECT_EQ(statOf(result).st_mtime, kOldModified);
    ASSERT_EQ(trashed(), std::vector<std::string>{"scan.tif"});
    EXPECT_EQ(bytesOf(trashFiles() + "/scan.tif"), before);
    // The source is gone by now and can no longer be resolved itself, so its folder is resolved
    // and the name appended.
    EXPECT_EQ(infoValue(trashInfo() + "/scan.tif.trashinfo", "Path"),
              platform::Trash::encodePath(fs::canonical(dir.file("pics")).string() + "/scan.tif"));

    // Without the Trash it is removed for good, as before.
    const std::string second = picture("second.tif", imaging::kFormatTiff);
    BatchJob off = makeJob({"Convert", OperationKind::Convert}, {second}, false, {}, imaging::kFormatPng);
    off.useTrash = 0;
    run(off, ui);
    EXPECT_FALSE(fs::exists(second));
    // Still only the first source, so the second one was deleted without passing through the
    // Trash.
    EXPECT_EQ(trashed(), std::vector<std::string>{"scan.tif"});
}

TEST_F(OriginalKeeperTest, NewResultsTakeTodaysDateUnlessEveryResultKeepsTheSources) {
    const std::string source = picture("a.jpg", imaging::kFormatJpeg);
    setTimes(source);
    for (const Operation& op : everyOperation()) {
        SCOPED_TRACE(op.name);
        // A folder for each operation keeps a result from landing on one made by an earlier round.
        const std::string folder = dir.file(std::string("out/") + op.name);
        fs::create_directories(folder);
        BatchJob fresh = makeJob(op, {source}, true, folder);
        run(fresh, ui);
        ASSERT_EQ(fresh.processedCount, 1) << fresh.errorLog;
        // A day of margin separates a new date clearly from the source's old one.
        EXPECT_GT(statOf(fresh.pictures[0]).st_mtime, kOldModified + 86400);

        BatchJob kept = makeJob(op, {source}, true, folder + "/kept");
        fs::create_directories(folder + "/kept");
        kept.keepFileTimes = 1;
        run(kept, ui);
        ASSERT_EQ(kept.processedCount, 1) << kept.errorLog;
        EXPECT_EQ(statOf(kept.pictures[0]).st_mtime, kOldModified);
    }
    EXPECT_EQ(statOf(source).st_mtime, kOldModified) << "reading changes nothing";
    EXPECT_TRUE(trashed().empty()) << "no original was replaced";
}

TEST_F(OriginalKeeperTest, AResultReplacingAnEarlierResultIsNotTrashed) {
    const std::string source = picture("a.jpg", imaging::kFormatJpeg);
    // The first round writes a_grayscale.jpg beside the source, and the second finds it there and
    // replaces it. It was made by the program and is no original, so the Trash stays empty.
    for (int round = 0; round < 2; ++round) {
        BatchJob job = makeJob({"Effects", OperationKind::Effects}, {source}, true);
        run(job, ui);
        ASSERT_EQ(job.processedCount, 1);
    }
    EXPECT_TRUE(fs::exists(dir.file("pics/a_grayscale.jpg")));
    EXPECT_TRUE(trashed().empty());
}

TEST_F(OriginalKeeperTest, PicturesWorkedOnAtOnceAreEachKeptOnce) {
    std::vector<std::string> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.push_back(picture("p" + std::to_string(i) + ".jpg", imaging::kFormatJpeg));
    BatchJob job = makeJob({"Rotate", OperationKind::Rotate}, pictures, false);
    run(job, ui, 3);
    ASSERT_EQ(job.processedCount, 6) << job.errorLog;
    // The whole list is compared, so a picture trashed twice under a second name fails as surely
    // as one that is missing.
    EXPECT_EQ(trashed(), (std::vector<std::string>{"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"}));

    // Their notices arrive in picture order when no trash can be used.
    fs::remove_all(dir.file("home/.local/share/Trash"));
    // The folder left by the first job had to be removed first, since a file cannot be opened for
    // writing where a directory stands.
    std::ofstream(dir.file("home/.local/share/Trash")) << "not a folder";
    BatchJob noTrash = makeJob({"Rotate", OperationKind::Rotate}, pictures, false);
    run(noTrash, ui, 3);
    ASSERT_EQ(noTrash.notices.size(), 6u);
    // Compared index by index: the order of the notices must follow the job's list, not the order
    // in which pictures were finished.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(noTrash.notices[i].picture, pictures[i]);
}

struct OpensCase {
    const char* label;
    Operation op;
    int format;
    const char* name;
};

class EachPictureOpenedOnce : public OriginalKeeperTest, public testing::WithParamInterface<OpensCase> {};

TEST_P(EachPictureOpenedOnce, ByEveryOperation) {
    const OpensCase& c = GetParam();
    const std::string source = dir.file(c.name);
    // JPEG sources are stored sideways with orientation 6, so reading the tag must not cost a
    // second opening either.
    ASSERT_TRUE(makeTaggedPicture(source, c.format, true, c.format == imaging::kFormatJpeg ? 6 : 0));
    fs::create_directories(dir.file("out"));
    BatchJob job = makeJob(c.op, {source}, true, dir.file("out"), imaging::kFormatPng);
    // Created after the source is written and before the run, so that the opens made by the setup
    // stay out of the count. The count is also checked before anything else reads the source.
    platform::FileOpenWatch watch;
    run(job, ui);
    ASSERT_EQ(job.processedCount, 1) << job.errorLog;
    EXPECT_EQ(watch.opens(source), 1);
}

// Runs every operation on a JPEG, then conversions from PNG, TIFF and WebP and one more operation
// on a TIFF. The labels become test names and must stay unique within the suite.
std::vector<OpensCase> opensCases() {
    std::vector<OpensCase> cases;
    for (const Operation& op : everyOperation())
        cases.push_back({op.name, op, imaging::kFormatJpeg, "photo.jpg"});
    const Operation convert{"Convert", OperationKind::Convert};
    cases.push_back({"ConvertPng", convert, imaging::kFormatPng, "photo.png"});
    cases.push_back({"ConvertTiff", convert, imaging::kFormatTiff, "photo.tif"});
    cases.push_back({"ConvertWebp", convert, imaging::kFormatWebp, "photo.webp"});
    // The label relies on the resize being the first entry of everyOperation; reordering that list
    // would change what this case tests.
    cases.push_back({"ResizeTiff", everyOperation()[0], imaging::kFormatTiff, "photo.tif"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Operations, EachPictureOpenedOnce, testing::ValuesIn(opensCases()),
                         [](const testing::TestParamInfo<OpensCase>& info) { return std::string(info.param.label); });

TEST_F(OriginalKeeperTest, APictureLeftAsItIsIsCopiedFromTheFileItWasReadFrom) {
    const std::string source = picture("small.jpg", imaging::kFormatJpeg);
    setTimes(source);
    fs::create_directories(dir.file("out"));
    BatchJob job = makeJob({"Resize", OperationKind::Resize}, {source}, false, dir.file("out"));
    // The 400 limit with doNotEnlarge makes the resize pass the picture over, so it counts as
    // skipped, yet a copy must still arrive in the output folder.
    job.customWidth = job.customHeight = 400;
    job.doNotEnlarge = 1;
    job.keepFileTimes = 1;
    platform::FileOpenWatch watch;
    run(job, ui);
    EXPECT_EQ(job.skippedCount, 1);
    // One opening covers both judging the picture and copying it. This has to be checked before
    // the next line, which reads the source again.
    EXPECT_EQ(watch.opens(source), 1);
    EXPECT_EQ(bytesOf(dir.file("out/small.jpg")), bytesOf(source));
    EXPECT_EQ(statOf(dir.file("out/small.jpg")).st_mtime, kOldModified);
}

} // namespace
