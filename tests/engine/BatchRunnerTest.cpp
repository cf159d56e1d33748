#include "engine/BatchRunner.h"

#include "ProcessorFixtures.h"
#include "engine/OutputNaming.h"
#include "engine/PictureOrder.h"
#include "engine/ResizeProcessor.h"
#include "imaging/MemoryBudget.h"
#include "settings/SettingsFixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using engine::BatchCancel;
using engine::BatchJob;
using engine::BatchRunner;
using engine::OperationKind;
using engine::SkipReason;

namespace {

// Acts on each picture by its name: "ok" is written, "full" fails to write,
// "small" is left as it is by rule, "broken" is refused (as an unreadable
// picture is), "unrenamed" logs its own path alone, as a failed rename
// does. `cancelAt` requests a cancel while that picture is worked on.
class ScriptedProcessor : public engine::PictureProcessor {
public:
    // Borrowed from the test, which keeps the object alive during the run. With null no cancel is
    // requested, whatever cancelAt says.
    BatchCancel* cancel = nullptr;
    // No picture has this index, so by default the cancel is not triggered.
    std::size_t cancelAt = SIZE_MAX;
    std::vector<std::size_t> calls;

    bool processPicture(BatchJob& job, std::size_t index) override {
        calls.push_back(index);
        // The request does not end the call: the picture goes on through the rules below and gets
        // its normal result.
        if (index == cancelAt && cancel)
            cancel->request();
        // A copy and not a reference, because the entry in the job is overwritten below while the
        // original path is still being tested.
        const std::string source = job.pictures[index];
        // The words are searched in the whole path and the first match decides, so a directory or
        // file name must not contain two of them by accident.
        if (source.find("small") != std::string::npos) {
            // This call is what sets a rule skip apart from "broken". Both return false, but here
            // the runner notes LeftAsItIs and there Refused.
            engine::copyUnchanged(source, source);
            return false;
        }
        if (source.find("broken") != std::string::npos)
            return false;
        if (source.find("unrenamed") != std::string::npos) {
            // Only the path is logged, without the " : " and reason that a write failure carries.
            // The runner therefore has no cause to pick out of this entry.
            job.errorLog += "\r\n" + source;
            return false;
        }
        // The entry takes the output path before the outcome is known, so after a failed write the
        // job holds the name of a file that was not written. The summary has to get the selected
        // path from somewhere else.
        job.pictures[index] = source + ".out";
        if (source.find("full") != std::string::npos) {
            job.logWriteFailure(job.pictures[index], "Cannot write to file. : -err.code- 4");
            return false;
        }
        return true;
    }
};

class RecordingProgress : public engine::ProgressView {
public:
    // Starts at -1 so that a batch of 0 pictures can be told from a run in which begin() was not
    // called.
    int total = -1;
    int steps = 0;
    std::vector<std::string> started;
    void begin(int t) override { total = t; }
    void step() override { ++steps; }
    void working(std::size_t index, const std::string& picture) override {
        // Index and path are joined in one text, so a single list comparison covers the order, the
        // numbering and the names.
        started.push_back(std::to_string(index) + " " + picture);
    }
};

class BatchRunnerTest : public testing_support::SettingsFixture {
protected:
    static BatchJob job(OperationKind op, std::vector<std::string> pictures) {
        BatchJob j;
        j.operation = op;
        j.pictures = std::move(pictures);
        return j;
    }
    // `count` files that exist, so no picture waits for an earlier one's write.
    std::vector<std::string> existingPictures(int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(dir.file("p" + std::to_string(i) + ".jpg"));
            std::ofstream(paths.back()) << "x";
        }
        return paths;
    }
};

constexpr std::uint64_t kMB = 1'000'000;

// Waits for a state other threads reach; a deadlock fails the test instead
// of hanging it.
bool awaitState(const std::function<bool()>& reached) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reached()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Counts the pictures merged into the job, readable from the workers.
class CountingProgress : public engine::ProgressView {
public:
    std::atomic<std::size_t> steps{0};
    void begin(int) override {}
    void step() override { ++steps; }
    void working(std::size_t, const std::string&) override {}
};

// Works on several pictures at once. Each picture takes need(index) bytes of
// decoder memory under a 100 MB limit (refused when that fails), then
// shows its result in its turn, holding the memory until then.
class MemoryProcessor : public engine::PictureProcessor {
public:
    std::function<std::uint64_t(std::size_t)> need = [](std::size_t) { return 60 * kMB; };
    std::function<void(std::size_t)> beforeAdmit = [](std::size_t) {};
    std::atomic<std::uint64_t> mostReserved{0};
    std::atomic<int> calls{0};

    bool concurrent(const BatchJob&) const override { return true; }
    bool processPicture(BatchJob& job, std::size_t index) override {
        ++calls;
        beforeAdmit(index);
        {
            const imaging::MemoryBudget::Scope scope(100 * kMB);
            if (!imaging::MemoryBudget::admit(0, 0, 24, need(index)))
                return false;
        }
        std::uint64_t seen = imaging::MemoryBudget::reservedBytes();
        for (std::uint64_t most = mostReserved;
             seen > most && !mostReserved.compare_exchange_weak(most, seen);) {
        }
        job.pictures[index] += ".out";
        engine::waitForPictureOrder();
        return true;
    }
};

TEST_F(BatchRunnerTest, EverySkipKeepsItsRealReason) {
    ScriptedProcessor processor;
    RecordingProgress progress;
    BatchJob j = job(OperationKind::Resize,
                     {"/p/ok.jpg", "/p/a : b full.jpg", "/p/small.jpg", "/p/broken.jpg", "/p/unrenamed.jpg"});
    BatchRunner::run(j, processor, progress);

    EXPECT_EQ(progress.steps, 5);
    EXPECT_EQ(progress.started,
              (std::vector<std::string>{"0 /p/ok.jpg", "1 /p/a : b full.jpg", "2 /p/small.jpg",
                                        "3 /p/broken.jpg", "4 /p/unrenamed.jpg"}));
    // The successful picture leaves no note, so notes and pictures are numbered differently:
    // skipNotes[0] belongs to picture 1. The size is asserted first because the lines below index
    // into the list.
    ASSERT_EQ(j.skipNotes.size(), 4u);
    EXPECT_EQ(j.skipNotes[0].reason, SkipReason::WriteFailed);
    EXPECT_EQ(j.skipNotes[0].result, "/p/a : b full.jpg.out") << "a path holding \" : \" stays whole";
    EXPECT_EQ(j.skipNotes[0].detail, "Cannot write to file. : -err.code- 4");
    EXPECT_EQ(j.skipNotes[1].reason, SkipReason::LeftAsItIs);
    EXPECT_EQ(j.skipNotes[2].reason, SkipReason::Refused);
    EXPECT_EQ(j.skipNotes[3].reason, SkipReason::Refused) << "its message said why";

    const engine::BatchSummary s = BatchRunner::summarize(j);
    EXPECT_EQ(s.message, "1 picture(s) processed successfully, 4 skipped");
    EXPECT_TRUE(s.errorLog.starts_with("(Possible skipping reasons include"))
        << "the user's general explanation";
    // Each entry begins with a line break, and only the failed write and the failed rename add
    // one. The rule skip and the refusal leave no trace in this log.
    EXPECT_EQ(s.rawErrorLog,
              "\r\n/p/a : b full.jpg.out : Cannot write to file. : -err.code- 4\r\n/p/unrenamed.jpg")
        << "kept as collected";
    EXPECT_EQ(s.notes, "1 picture(s) left as they were: already small enough (not enlarged)");
    ASSERT_EQ(s.details.size(), 4u);
    // Details name the picture as the user selected it.
    EXPECT_EQ(s.details[0].picture, "/p/a : b full.jpg");
    EXPECT_EQ(s.details[0].reason,
              "could not write /p/a : b full.jpg.out: Cannot write to file. : -err.code- 4");
    EXPECT_EQ(s.details[1].picture, "/p/small.jpg");
    EXPECT_EQ(s.details[1].reason, "left as it was: already small enough (not enlarged)");
    EXPECT_EQ(s.details[2].picture, "/p/broken.jpg");
    EXPECT_TRUE(s.details[2].reason.starts_with("skipped: it could not be read")) << s.details[2].reason;
}

TEST_F(BatchRunnerTest, RuleSkipsAreNamedForTheOperation) {
    const std::pair<OperationKind, std::string> cases[] = {
        {OperationKind::Resize, "2 picture(s) left as they were: already small enough (not enlarged)"},
        {OperationKind::Rotate, "2 picture(s) left as they were: no turn to apply"},
        {OperationKind::Convert, "2 picture(s) left as they were: already in the chosen format"},
        {OperationKind::Effects, "2 picture(s) left as they were"},
    };
    for (const auto& [op, line] : cases) {
        ScriptedProcessor processor;
        engine::NullProgressView progress;
        BatchJob j = job(op, {"/p/small-a.jpg", "/p/ok.jpg", "/p/small-b.jpg"});
        BatchRunner::run(j, processor, progress);
        EXPECT_EQ(BatchRunner::summarize(j).notes, line);
        EXPECT_TRUE(BatchRunner::summarize(j).errorLog.empty()) << "nothing failed";
        EXPECT_EQ(BatchRunner::summarize(j).message, "1 picture(s) processed successfully, 2 left as it was")
            << "nothing but the rule kept them";
    }
}

TEST_F(BatchRunnerTest, CancelStopsAfterTheCurrentPictureAndLeavesTheRest) {
    BatchCancel cancel;
    ScriptedProcessor processor;
    processor.cancel = &cancel;
    // The cancel falls on the refused picture, which shows that the one under way is still
    // counted: 1 processed, 1 skipped and 2 not reached, together the 4 selected.
    processor.cancelAt = 1;
    RecordingProgress progress;
    BatchJob j = job(OperationKind::Resize, {"/p/ok-1.jpg", "/p/broken.jpg", "/p/ok-3.jpg", "/p/ok-4.jpg"});
    BatchRunner::run(j, processor, progress, &cancel);

    EXPECT_EQ(processor.calls, (std::vector<std::size_t>{0, 1})) << "the picture under way is finished";
    EXPECT_EQ(j.pictures,
              (std::vector<std::string>{"/p/ok-1.jpg.out", "/p/broken.jpg", "/p/ok-3.jpg", "/p/ok-4.jpg"}));
    EXPECT_EQ(j.processedCount, 1);
    EXPECT_EQ(j.skippedCount, 1);
    EXPECT_EQ(j.notProcessedCount, 2);
    EXPECT_EQ(progress.steps, 2);

    const engine::BatchSummary s = BatchRunner::summarize(j);
    EXPECT_EQ(s.message, "1 picture(s) processed successfully, 1 skipped");
    EXPECT_EQ(s.notes, "2 picture(s) not processed: the batch was cancelled");
    // One skipped picture and two that were not reached make three details, although the message
    // counts just the one as skipped.
    ASSERT_EQ(s.details.size(), 3u);
    EXPECT_EQ(s.details[1].picture, "/p/ok-3.jpg");
    EXPECT_EQ(s.details[1].reason, "not processed: the batch was cancelled before it");
    EXPECT_EQ(s.details[2].picture, "/p/ok-4.jpg");
}

TEST_F(BatchRunnerTest, CancelBeforeTheStartProcessesNothing) {
    BatchCancel cancel;
    cancel.request();
    ScriptedProcessor processor;
    RecordingProgress progress;
    BatchJob j = job(OperationKind::Rotate, {"/p/ok-1.jpg", "/p/ok-2.jpg"});
    // The request is already standing when the run begins, so it has to be looked at before the
    // first picture. Neither picture then counts as skipped, which is why the message shows two
    // zeros.
    BatchRunner::run(j, processor, progress, &cancel);
    EXPECT_TRUE(processor.calls.empty());
    EXPECT_EQ(j.notProcessedCount, 2);
    EXPECT_EQ(BatchRunner::summarize(j).message, "0 picture(s) processed successfully, 0 skipped");
}

// Workers run ahead of the batch's thread by a few pictures at most, so the
// results waiting for their turn never grow with the batch.
TEST_F(BatchRunnerTest, PicturesWaitingForTheirTurnStayFewPerWorker) {
    constexpr int kWorkers = 4;
    constexpr int kPictures = 40;
    CountingProgress progress;
    class RunAhead : public engine::PictureProcessor {
    public:
        explicit RunAhead(CountingProgress& progress) : progress_(progress) {}
        std::atomic<int> started{0};
        std::atomic<std::size_t> mostAhead{0};
        bool concurrent(const BatchJob&) const override { return true; }
        bool processPicture(BatchJob&, std::size_t index) override {
            ++started;
            const std::size_t ahead = index - progress_.steps;
            for (std::size_t most = mostAhead;
                 ahead > most && !mostAhead.compare_exchange_weak(most, ahead);) {
            }
            // The first picture keeps its turn until the others have had
            // every chance to run ahead.
            if (index == 0)
                awaitState([this] { return started >= 2 * kWorkers; });
            return true;
        }

    private:
        CountingProgress& progress_;
    } processor(progress);
    BatchJob j = job(OperationKind::Convert, existingPictures(kPictures));
    BatchRunner::run(j, processor, progress, nullptr, kWorkers);
    EXPECT_EQ(j.processedCount, kPictures);
    EXPECT_LE(processor.mostAhead, static_cast<std::size_t>(2 * kWorkers));
}

TEST_F(BatchRunnerTest, PicturesShareOneMemoryBudgetAndWaitForIt) {
    MemoryProcessor processor;
    // 60 MB each of a 100 MB budget: one at a time. The fourth alone needs
    // more than the budget and is refused as before.
    processor.need = [](std::size_t i) { return i == 3 ? 150 * kMB : 60 * kMB; };
    CountingProgress progress;
    BatchJob j = job(OperationKind::Convert, existingPictures(8));
    BatchRunner::run(j, processor, progress, nullptr, 4);
    EXPECT_EQ(j.processedCount, 7);
    EXPECT_EQ(j.skippedCount, 1);
    EXPECT_LE(processor.mostReserved, 100 * kMB);
    EXPECT_EQ(imaging::MemoryBudget::reservedBytes(), 0u);
    for (std::size_t i = 0; i < j.pictures.size(); ++i)
        EXPECT_EQ(j.pictures[i].ends_with(".jpg.out"), i != 3) << j.pictures[i];
}

// The earliest picture asks for its memory only after later ones took theirs
// and wait for their turn: they let go and start again, instead of all
// waiting for each other.
TEST_F(BatchRunnerTest, LaterPicturesLetGoOfMemoryTheEarliestNeeds) {
    MemoryProcessor processor;
    processor.need = [](std::size_t i) { return i == 0 ? 80 * kMB : 30 * kMB; };
    std::atomic<bool> firstTry{true};
    processor.beforeAdmit = [&](std::size_t i) {
        if (i == 0 && firstTry.exchange(false)) {
            EXPECT_TRUE(awaitState([] { return imaging::MemoryBudget::reservedBytes() >= 90 * kMB; }));
        }
    };
    CountingProgress progress;
    BatchJob j = job(OperationKind::Convert, existingPictures(4));
    const std::vector<std::string> sources = j.pictures;
    BatchRunner::run(j, processor, progress, nullptr, 4);
    EXPECT_EQ(j.processedCount, 4);
    EXPECT_GT(processor.calls, 4) << "later pictures started again";
    EXPECT_LE(processor.mostReserved, 100 * kMB);
    for (std::size_t i = 0; i < j.pictures.size(); ++i)
        EXPECT_EQ(j.pictures[i], sources[i] + ".out") << "a picture that started again worked on its source";
}

// The real Resize leaves a picture smaller than the box as it is, and the
// summary says so instead of counting a bare skip.
TEST_F(BatchRunnerTest, ResizeOfASmallPictureSaysItWasLeftAsItWas) {
    const std::string small = dir.file("small.png");
    ASSERT_TRUE(
        processor_fixtures::writePicture(small, processor_fixtures::patchPicture(), imaging::kFormatPng));
    platform::ScriptedUserInterface ui;
    engine::ResizeProcessor resize(ui);
    BatchJob j = job(OperationKind::Resize, {small});
    j.resizeType = 1; // 640x480, larger than 48 x 32
    j.doNotEnlarge = 1;
    j.sameAsSource = 1;
    engine::NullProgressView progress;
    BatchRunner::run(j, resize, progress);
    const engine::BatchSummary s = BatchRunner::summarize(j);
    EXPECT_EQ(s.message, "0 picture(s) processed successfully, 1 left as it was");
    EXPECT_EQ(s.notes, "1 picture(s) left as they were: already small enough (not enlarged)");
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
