#include "dialogs/progress/CProgressDlg.h"

#include "dialogs/summary/CInfo.h"
#include "platform/ui/ScriptedUserInterface.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using engine::BatchJob;
using engine::OperationKind;

namespace {

// Processes every picture whose name does not contain "bad", writing to
// "<path>.out", and records what the window showed at each call.
class FakeProcessor : public engine::PictureProcessor {
public:
    CProgressDlg* dlg = nullptr;
    std::vector<int> barAtCall;
    std::vector<bool> visibleAtCall;
    std::vector<bool> flagAtCall;

    bool processPicture(BatchJob& job, std::size_t index) override {
        barAtCall.push_back(dlg->barValue());
        visibleAtCall.push_back(dlg->isVisible());
        flagAtCall.push_back(job.leaveUnchanged);
        job.leaveUnchanged = true; // must be cleared again before the next picture
        const std::string path = job.pictures[index];
        if (path.find("bad") != std::string::npos)
            return false;
        job.pictures[index] = path + ".out";
        if (path.find("unwritable") != std::string::npos) {
            job.logWriteFailure(job.pictures[index], "Cannot write to file. : -err.code- 4");
            return false;
        }
        return true;
    }
};

class ChainRecorder : public engine::BatchChain {
public:
    std::vector<std::pair<OperationKind, std::vector<std::string>>> calls;
    void runNextOperation(OperationKind op, std::vector<std::string>& pictures) override {
        calls.emplace_back(op, pictures);
    }
};

// Answers the summary dialog once it is up.
void answerSummary(std::function<void(CInfo&)> answer) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* info = qobject_cast<CInfo*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*info);
        }
    });
    timer->start(10);
}

} // namespace

TEST(CProgressDlgTest, RunsEveryPictureWithTheWindowShownAndTheBarStepping) {
    platform::ScriptedUserInterface ui;
    FakeProcessor proc;
    CProgressDlg dlg({"/p/a.jpg", "/p/bad.jpg", "/p/c.jpg"}, OperationKind::Resize, proc, ui, nullptr);
    proc.dlg = &dlg;
    EXPECT_EQ(dlg.windowTitle(), "Lumetra Pro is processing picture(s).....please wait");
    EXPECT_EQ(dlg.barMaximum(), 3);

    std::string shownMessage;
    answerSummary([&](CInfo& info) {
        shownMessage = info.findChild<QLabel*>("message")->text().toStdString();
        info.pressOk();
    });
    dlg.exec();

    EXPECT_EQ(proc.barAtCall, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(proc.visibleAtCall, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(proc.flagAtCall, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(dlg.barValue(), 3);
    EXPECT_EQ(dlg.job().processedCount, 2);
    EXPECT_EQ(dlg.job().skippedCount, 1);
    EXPECT_EQ(shownMessage, "2 picture(s) processed successfully, 1 skipped");
    // Results replace their entries; the unreadable picture keeps its own.
    EXPECT_EQ(dlg.job().pictures, (std::vector<std::string>{"/p/a.jpg.out", "/p/bad.jpg", "/p/c.jpg.out"}));
}

TEST(CProgressDlgTest, ChainedOperationGetsTheResults) {
    platform::ScriptedUserInterface ui;
    FakeProcessor proc;
    ChainRecorder chain;
    CProgressDlg dlg({"/p/a.jpg", "/p/b.jpg"}, OperationKind::Resize, proc, ui, &chain);
    proc.dlg = &dlg;
    answerSummary([](CInfo& info) { info.pressNextOperation(); });
    dlg.exec();
    ASSERT_EQ(chain.calls.size(), 1u);
    EXPECT_EQ(chain.calls[0].first, OperationKind::CaptionFrame);
    EXPECT_EQ(chain.calls[0].second, (std::vector<std::string>{"/p/a.jpg.out", "/p/b.jpg.out"}));
}

TEST(CProgressDlgTest, FailedWritesShowOnlyTheGeneralExplanation) {
    platform::ScriptedUserInterface ui;
    FakeProcessor proc;
    CProgressDlg dlg({"/p/unwritable.jpg"}, OperationKind::Rotate, proc, ui, nullptr);
    proc.dlg = &dlg;
    QString shownLog;
    answerSummary([&](CInfo& info) {
        shownLog = info.findChild<QLabel*>("errorLog")->text();
        info.pressOk();
    });
    dlg.exec();
    EXPECT_TRUE(shownLog.startsWith("(Possible skipping reasons include")) << shownLog.toStdString();
    EXPECT_FALSE(shownLog.contains("unwritable"));
}

TEST(CProgressDlgTest, EmptyListStillEndsInASummary) {
    platform::ScriptedUserInterface ui;
    FakeProcessor proc;
    CProgressDlg dlg({}, OperationKind::Resize, proc, ui, nullptr);
    proc.dlg = &dlg;
    std::string shownMessage;
    answerSummary([&](CInfo& info) {
        shownMessage = info.findChild<QLabel*>("message")->text().toStdString();
        info.pressOpenFolder();
    });
    dlg.exec();
    EXPECT_EQ(shownMessage, "0 picture(s) processed successfully, 0 skipped");
    EXPECT_TRUE(proc.barAtCall.empty());
}

TEST(CProgressDlgTest, EscapeDoesNotCancelAndForeignTimersDoNotStartTheRun) {
    platform::ScriptedUserInterface ui;
    FakeProcessor proc;
    CProgressDlg dlg({"/p/a.jpg"}, OperationKind::Resize, proc, ui, nullptr);
    proc.dlg = &dlg;
    dlg.reject();
    EXPECT_FALSE(dlg.started());
    // A timer of the dialog's own that is not the start timer.
    const int other = dlg.startTimer(1);
    QApplication::processEvents();
    QTimerEvent foreign(other);
    QApplication::sendEvent(&dlg, &foreign);
    dlg.killTimer(other);
    EXPECT_FALSE(dlg.started());
    EXPECT_TRUE(proc.barAtCall.empty());
}
