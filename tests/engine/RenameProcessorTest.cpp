/*
 * Renames real files in a temporary folder and then compares three things: the bytes on disk, the
 * job's picture entry and the messages recorded by the scripted interface. Most tests pass one
 * picture straight to the processor, either through processPicture, which takes the name from
 * job.newNames at the same index, or through RenamePicture, which gets the name as an argument.
 * One test goes through BatchRunner to check the counters and that a refusal does not stop the
 * pictures after it.
 */
#include "engine/RenameProcessor.h"

#include "TempDir.h"
#include "engine/BatchRunner.h"
#include "engine/BuildNewNames.h"
#include "platform/ui/ScriptedUserInterface.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using engine::BatchJob;
using engine::RenameProcessor;
using testing_support::TempDir;

namespace fs = std::filesystem;

namespace {

class NullProgress final : public engine::ProgressView {
public:
    void begin(int) override {}
    void step() override { ++steps; }
    int steps = 0;
};

class RenameProcessorTest : public ::testing::Test {
protected:
    std::string make(const std::string& name, const std::string& content) {
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // disk before the path is handed out.
        std::ofstream(dir.file(name)) << content;
        return dir.file(name);
    }
    // A missing file reads as an empty string, so a comparison with a letter also proves that the
    // file exists.
    std::string content(const std::string& name) {
        std::ifstream in(dir.file(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir;
    platform::ScriptedUserInterface ui;
    RenameProcessor processor{ui};
    BatchJob job;
};

TEST_F(RenameProcessorTest, RenamesInTheOwnFolderAndUpdatesTheEntry) {
    job.pictures = {make("a.JPG", "A")};
    job.newNames = {"Holiday_001.jpg"};
    EXPECT_TRUE(processor.processPicture(job, 0));
    EXPECT_EQ(job.pictures[0], dir.file("Holiday_001.jpg"));
    EXPECT_EQ(content("Holiday_001.jpg"), "A");
    EXPECT_FALSE(fs::exists(dir.file("a.JPG")));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(job.errorLog.empty());
}

TEST_F(RenameProcessorTest, ExistingTargetIsRefusedAndBothFilesStay) {
    const std::string a = make("a.jpg", "A");
    make("b.jpg", "B");
    job.pictures = {a};
    job.newNames = {"b.jpg"};
    EXPECT_FALSE(processor.processPicture(job, 0));
    EXPECT_EQ(content("a.jpg"), "A");
    EXPECT_EQ(content("b.jpg"), "B");
    EXPECT_EQ(job.pictures[0], a);
    // A log entry starts with a line break and, for a rename, holds the old path alone; the reason
    // appears in the message.
    EXPECT_EQ(job.errorLog, "\r\n" + a);
    EXPECT_TRUE(job.leaveUnchanged);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& text = ui.messages[0].text;
    EXPECT_NE(text.find(a), std::string::npos) << text;
    EXPECT_NE(text.find("b.jpg"), std::string::npos) << text;
    EXPECT_NE(text.find("File exists"), std::string::npos) << text;
}

TEST_F(RenameProcessorTest, NamesThatLeaveTheFolderAreRefused) {
    // The folder has to exist, otherwise sub/x.jpg would fail for want of a target folder and say
    // nothing about the name check.
    fs::create_directory(dir.file("sub"));
    for (const std::string name : {"sub/x.jpg", "../x.jpg", "", ".", ".."}) {
        ui.messages.clear();
        // The file and its entry are set up again for each name, so one name cannot influence the
        // next.
        job.pictures = {make("a.jpg", "A")};
        EXPECT_FALSE(processor.RenamePicture(job, 0, name)) << name;
        EXPECT_EQ(content("a.jpg"), "A") << name;
        EXPECT_EQ(ui.messages.size(), 1u) << name;
    }
    EXPECT_TRUE(fs::is_empty(dir.file("sub")));
}

TEST_F(RenameProcessorTest, SameNameIsDoneWithoutTouchingTheFile) {
    job.pictures = {make("a.jpg", "A")};
    // The target exists here too, being the source itself, so this case must be told apart from an
    // existing foreign file.
    EXPECT_TRUE(processor.RenamePicture(job, 0, "a.jpg"));
    EXPECT_EQ(content("a.jpg"), "A");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RenameProcessorTest, NamesGivenTwiceFailOnlyTheSecondAndTheBatchGoesOn) {
    // The mask [YMD] alone is accepted over several pictures; the later
    // renames then meet the name the first one took.
    job.operation = engine::OperationKind::Rename;
    job.pictures = {make("a.jpg", "A"), make("b.jpg", "B"), make("c.jpg", "C")};
    // The function passed last stands in for the clock: year 1900 + 124, month 0 and day 1 give
    // 20240101 whatever the real date is.
    job.newNames = engine::BuildNewNames(job.pictures, "[YMD]", engine::RenameCase::Unchanged, {}, [] {
                       std::tm t{};
                       t.tm_year = 124;
                       t.tm_mday = 1;
                       return t;
                   }).names;
    // Only the third name is made free again; the first two stay 20240101.jpg.
    job.newNames[2] = "c2.jpg";
    NullProgress progress;
    engine::BatchRunner::run(job, processor, progress);
    EXPECT_EQ(job.processedCount, 2);
    EXPECT_EQ(job.skippedCount, 1);
    EXPECT_EQ(progress.steps, 1);
    EXPECT_EQ(content("20240101.jpg"), "A");
    EXPECT_EQ(content("b.jpg"), "B");
    EXPECT_EQ(content("c2.jpg"), "C");
    // The refused picture keeps its old path at its own index, so the entries stay aligned with
    // the pictures.
    EXPECT_EQ(job.pictures,
              (std::vector<std::string>{dir.file("20240101.jpg"), dir.file("b.jpg"), dir.file("c2.jpg")}));
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(RenameProcessorTest, MissingFileGivesItsReason) {
    job.pictures = {dir.file("gone.jpg")};
    EXPECT_FALSE(processor.RenamePicture(job, 0, "x.jpg"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("No such file or directory"), std::string::npos);
}

} // namespace
