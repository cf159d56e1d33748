#include "engine/StripProcessor.h"

#include "ProcessorFixtures.h"
#include "TempDir.h"
#include "engine/OutputNaming.h"
#include "platform/fs/RegularFile.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using engine::BatchJob;
using engine::StripProcessor;
using exif_fixtures::exiftoolValue;
using jpeg_fixtures::readFile;
using namespace processor_fixtures;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

class StripProcessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(pics);
        fs::create_directories(out);
    }

    // A JPEG photo with a GPS position, a camera and an orientation.
    std::string makePhoto(const std::string& name) {
        const std::string path = (pics / name).string();
        EXPECT_TRUE(writePicture(path, jpeg_fixtures::makePhoto(48, 32), imaging::kFormatJpeg));
        EXPECT_EQ(platform::runAndWait("exiftool", {"-q", "-q", "-overwrite_original", "-GPSLatitude=41.15",
                                                    "-GPSLatitudeRef=N", "-Make=Maker", "-Model=Cam 1",
                                                    "-Orientation#=6", path}),
                  0);
        return path;
    }

    bool process(const std::string& path) {
        job.pictures = {path};
        job.leaveUnchanged = false;
        return processor.processPicture(job, 0);
    }

    TempDir dir;
    fs::path pics = dir.path() / "pics";
    fs::path out = dir.path() / "out";
    fs::path trash = dir.path() / "home/.local/share/Trash";
    // Originals replaced in place go to this user's Trash.
    ScopedEnv home{"HOME", (dir.path() / "home").string()};
    ScopedEnv data{"XDG_DATA_HOME", (dir.path() / "home/.local/share").string()};
    platform::ScriptedUserInterface ui;
    StripProcessor processor{ui};
    BatchJob job;
};

struct OutputCase {
    const char* name;
    bool toFolder;
    bool suffix;
    const char* result; ///< in the pictures' folder, or in out/ with toFolder
};

class StripOutputs : public StripProcessorTest, public ::testing::WithParamInterface<OutputCase> {};

// The cleaned picture goes where the output options say; an original that
// is not replaced keeps every byte.
TEST_P(StripOutputs, ResultsFollowTheOutputOptions) {
    const OutputCase& c = GetParam();
    const std::string source = makePhoto("photo.jpg");
    const auto before = readFile(source);
    job.stripLevel = 1;
    job.customFolder = c.toFolder ? out.string() : std::string();
    job.addSuffix = c.suffix ? 1 : 0;
    ASSERT_TRUE(process(source));
    const fs::path result = (c.toFolder ? out : pics) / c.result;
    EXPECT_EQ(job.pictures[0], result.string());
    EXPECT_EQ(exiftoolValue(result.string(), "-GPSLatitude -Make -Orientation"), "Maker\n6");
    if (result != fs::path(source)) {
        EXPECT_EQ(readFile(source), before);
        EXPECT_FALSE(fs::exists(trash));
    } else {
        EXPECT_EQ(readFile((trash / "files/photo.jpg").string()), before) << "the original can be got back";
    }
    EXPECT_EQ(filesBelow(pics).size() + (fs::exists(out) ? filesBelow(out).size() : 0),
              result != fs::path(source) ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StripOutputs,
                         ::testing::Values(OutputCase{"ReplacesTheOriginal", false, false, "photo.jpg"},
                                           OutputCase{"BesideWithSuffix", false, true, "photo_clean.jpg"},
                                           OutputCase{"IntoAFolder", true, false, "photo.jpg"},
                                           OutputCase{"IntoAFolderWithSuffix", true, true, "photo_clean.jpg"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Cleaned in place, a photo keeps its dates (sort by date keeps the album in
// order), and the picture file is opened once.
TEST_F(StripProcessorTest, InPlaceThePhotoKeepsItsDatesAndIsOpenedOnce) {
    const std::string source = makePhoto("photo.jpg");
    const timespec times[2] = {{1589277600, 0}, {1588672800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    job.stripLevel = 2;
    platform::FileOpenWatch watch;
    ASSERT_TRUE(process(source));
    EXPECT_EQ(watch.opens(source), 1);
    struct stat st {};
    ASSERT_EQ(::stat(source.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1588672800);
    EXPECT_EQ(exiftoolValue(source, "-Make -Model -GPSLatitude -Orientation"), "6");
}

// A picture that keeps its place and holds nothing the level removes is not
// written at all; one to be copied elsewhere is copied as it is.
TEST_F(StripProcessorTest, NothingToRemoveLeavesTheFileAlone) {
    const std::string source = (pics / "plain.jpg").string();
    ASSERT_TRUE(writePicture(source, jpeg_fixtures::makePhoto(32, 24), imaging::kFormatJpeg));
    struct stat before {};
    ASSERT_EQ(::stat(source.c_str(), &before), 0);
    job.stripLevel = 3;
    ASSERT_TRUE(process(source));
    struct stat after {};
    ASSERT_EQ(::stat(source.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    job.customFolder = out.string();
    ASSERT_TRUE(process(source));
    EXPECT_EQ(readFile((out / "plain.jpg").string()), readFile(source));
}

// BMP, PCX and TGA hold no metadata: left as they are, copied into a chosen
// folder like any picture an operation's rule leaves alone.
TEST_F(StripProcessorTest, FormatsWithoutMetadataAreLeftAsTheyAre) {
    const std::string bmp = (pics / "scan.bmp").string();
    ASSERT_TRUE(writePicture(bmp, jpeg_fixtures::makePhoto(16, 16), imaging::kFormatBmp));
    job.stripLevel = 2;
    job.customFolder = out.string();
    const std::size_t copies = engine::unchangedCopiesOnThisThread();
    EXPECT_FALSE(process(bmp));
    EXPECT_TRUE(job.leaveUnchanged);
    EXPECT_EQ(engine::unchangedCopiesOnThisThread(), copies + 1);
    EXPECT_EQ(readFile((out / "scan.bmp").string()), readFile(bmp));
    EXPECT_TRUE(ui.messages.empty());
}

// What cannot be cleaned is never written half cleaned: a damaged EXIF
// block fails the picture with a line in the error log, a file that is no
// picture gets the reader's message; the sources stay as they were.
TEST_F(StripProcessorTest, FailuresKeepTheSource) {
    const std::string photo = (pics / "damaged.jpg").string();
    ASSERT_TRUE(writePicture(photo, jpeg_fixtures::makePhoto(32, 24), imaging::kFormatJpeg));
    auto bytes = readFile(photo);
    const std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0x00, 0x10, 'E',  'x',  'i', 'f', 0,
                                            0,    'I',  'I',  42,   0,    0xF0, 0xFF, 0, 0};
    bytes.insert(bytes.begin() + 2, app1.begin(), app1.end());
    jpeg_fixtures::writeFile(photo, bytes);
    job.stripLevel = 1;
    EXPECT_FALSE(process(photo));
    EXPECT_NE(job.errorLog.find("the metadata cannot be removed (corrupt picture data)"), std::string::npos)
        << job.errorLog;
    EXPECT_EQ(readFile(photo), bytes);

    const std::string text = (pics / "notes.jpg").string();
    jpeg_fixtures::writeFile(text, {'n', 'o', 't', 'e', 's'});
    EXPECT_FALSE(process(text));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(text), std::string::npos);
    EXPECT_EQ(filesBelow(dir.path()).size(), 2u);
}

} // namespace
