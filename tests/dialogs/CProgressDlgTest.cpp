/*
 * Runs the progress dialog through whole batches without a user or real image work. A fake
 * processor is handed to the dialog's constructor and called back once per picture; it records
 * what the window shows at that moment and decides the picture's outcome from words in its path.
 * Because exec() blocks until the batch and the summary that follows are over, answerSummary() has
 * to be called first: its timer fires inside the modal event loop and presses a summary button.
 * The expectations then compare the recorded calls, the job's lists and counters, and the texts
 * read from the summary. The last test repeats this with translated texts set up through files on
 * disk.
 */
#include "dialogs/progress/CProgressDlg.h"

#include "OnScreen.h"
#include "dialogs/summary/CInfo.h"
#include "engine/OutputNaming.h"
#include "platform/ui/ScriptedUserInterface.h"
#include "settings/SettingsFixture.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTest>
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
    // Set after construction, since the dialog's constructor already needs the processor. It must
    // be set before exec(), because processPicture() dereferences it without a check.
    CProgressDlg* dlg = nullptr;
    // This vector and the three below gain one entry per processPicture() call, so their length
    // also tells how many pictures were attempted.
    std::vector<int> barAtCall;
    std::vector<bool> visibleAtCall;
    std::vector<bool> flagAtCall;
    std::vector<QString> textAtCall;
    /// Runs while picture `index` is worked on, when set.
    std::function<void(std::size_t index)> during;

    bool processPicture(BatchJob& job, std::size_t index) override {
        // The snapshots come before the hook and before any change to the job, so they show the
        // state the dialog had prepared for this picture.
        barAtCall.push_back(dlg->barValue());
        visibleAtCall.push_back(dlg->isVisible());
        flagAtCall.push_back(job.leaveUnchanged);
        textAtCall.push_back(dlg->currentPictureText());
        if (during)
            during(index);
        job.leaveUnchanged = true; // must be cleared again before the next picture
        // A copy, not a reference: the entry is overwritten below, while the later test still
        // needs the original path.
        const std::string path = job.pictures[index];
        // Returning before the entry is replaced leaves the source path in the list, so
        // "/p/bad.jpg" stays "/p/bad.jpg".
        if (path.find("bad") != std::string::npos)
            return false;
        job.pictures[index] = path + ".out";
        // Here the entry already carries the ".out" name when the failure is logged, so the log
        // line names the output path, "/p/unwritable.jpg.out" for "/p/unwritable.jpg".
        if (path.find("unwritable") != std::string::npos) {
            job.logWriteFailure(job.pictures[index], "Cannot write to file. : -err.code- 4");
            return false;
        }
        return true;
    }
};

// Stands in for the follow-up operation. Each call stores its own copy of the list, so the test
// can inspect it after the dialog has moved on, and nothing is actually run.
class ChainRecorder : public engine::BatchChain {
public:
    std::vector<std::pair<OperationKind, std::vector<std::string>>> calls;
    void runNextOperation(OperationKind op, std::vector<std::string>& pictures) override {
        calls.emplace_back(op, pictures);
    }
};

// Answers the summary dialog once it is up.
void answerSummary(std::function<void(CInfo&)> answer) {
    // Polls every 10 ms because the summary appears only at the end of the batch. While another
    // modal window is active the cast gives null and the timer keeps running. The callback is
    // captured by value, as this function returns long before the timer fires; the locals it
    // refers to must outlive exec().
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* info = qobject_cast<CInfo*>(QApplication::activeModalWidget())) {
            // Stopped before answering, so an event loop running inside the answer cannot trigger
            // it a second time. deleteLater() is used because the timer is still emitting its
            // signal.
            timer->stop();
            timer->deleteLater();
            answer(*info);
        }
    });
    timer->start(10);
}

} // namespace

// The bar is expected to count finished pictures: 0, 1 and 2 on entry to the three calls, then 3
// at the end, with the failed picture advancing it too. As the fake sets leaveUnchanged on each
// call, three false readings show that the dialog clears it between pictures.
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

// Choosing the next operation after Resize must call the chain exactly once, with CaptionFrame and
// the replaced paths rather than the source paths.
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

// The fake logs a message containing the output path, so finding "unwritable" in the label would
// mean that the raw log line had leaked into the summary.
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

// With nothing to process the processor is not called, yet the summary must still appear,
// otherwise the timer would find nothing to answer. This test closes it through the open-folder
// button instead of OK.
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
    // Sent directly, so the dialog's handler sees the foreign id even if the 1 ms timer had not
    // yet elapsed during processEvents().
    QTimerEvent foreign(other);
    QApplication::sendEvent(&dlg, &foreign);
    dlg.killTimer(other);
    EXPECT_FALSE(dlg.started());
    EXPECT_TRUE(proc.barAtCall.empty());
}

namespace {

// Matches the built-in label including its mnemonic marker, so it returns null when a language
// pack has renamed the button.
QPushButton* cancelButton(const CProgressDlg& dlg) {
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == "&Cancel")
            return b;
    return nullptr;
}

} // namespace

TEST(CProgressDlgTest, NamesThePictureBeingWorkedOn) {
    platform::ScriptedUserInterface ui;
    FakeProcessor proc;
    CProgressDlg dlg({"/p/first.jpg", "/p/bad.jpg", "/photos/third one.png"}, OperationKind::Resize, proc, ui,
                     nullptr);
    proc.dlg = &dlg;
    // Checks the window's placement in the middle of the run, when the picture text is filled in.
    proc.during = [&](std::size_t index) {
        if (index == 1)
            testing_support::expectInsideScreen(dlg, "ProgressRunning");
    };
    answerSummary([](CInfo& info) { info.pressOk(); });
    dlg.exec();
    EXPECT_EQ(proc.textAtCall, (std::vector<QString>{"Picture 1 of 3: first.jpg", "Picture 2 of 3: bad.jpg",
                                                     "Picture 3 of 3: third one.png"}));
}

// Cancel is pressed (a real click, delivered while the batch runs) during
// the second of four pictures: that one is finished, the last two are not
// touched, and the summary counts them as not processed. Escape still does
// nothing.
TEST(CProgressDlgTest, CancelStopsAfterThePictureUnderWay) {
    platform::ScriptedUserInterface ui;
    FakeProcessor proc;
    CProgressDlg dlg({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"}, OperationKind::Resize, proc, ui,
                     nullptr);
    proc.dlg = &dlg;
    ASSERT_TRUE(cancelButton(dlg));
    // The Escape key is delivered synchronously during the first picture. The click is only queued
    // during the second, so it takes effect when the dialog next handles events, which must happen
    // before the third picture begins.
    proc.during = [&](std::size_t index) {
        if (index == 0)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        if (index == 1)
            QTimer::singleShot(0, [&] { QTest::mouseClick(cancelButton(dlg), Qt::LeftButton); });
    };
    std::string shownMessage;
    QString shownNotes;
    answerSummary([&](CInfo& info) {
        shownMessage = info.findChild<QLabel*>("message")->text().toStdString();
        shownNotes = info.findChild<QLabel*>("notes")->text();
        info.pressOk();
    });
    dlg.exec();

    EXPECT_TRUE(dlg.cancelRequested());
    EXPECT_EQ(proc.barAtCall, (std::vector<int>{0, 1})) << "no picture after the one under way";
    EXPECT_EQ(dlg.job().pictures,
              (std::vector<std::string>{"/p/a.jpg.out", "/p/b.jpg.out", "/p/c.jpg", "/p/d.jpg"}));
    // The three counters add up to the list: 2 processed, 0 skipped and 2 not processed make 4.
    EXPECT_EQ(dlg.job().processedCount, 2);
    EXPECT_EQ(dlg.job().skippedCount, 0);
    EXPECT_EQ(dlg.job().notProcessedCount, 2);
    EXPECT_EQ(shownMessage, "2 picture(s) processed successfully, 0 skipped");
    EXPECT_EQ(shownNotes, "2 picture(s) not processed: the batch was cancelled");
    EXPECT_FALSE(cancelButton(dlg)->isEnabled());
}

TEST(CProgressDlgTest, CaptionFitsTheWindowAtTheTitleFont) {
    platform::ScriptedUserInterface ui;
    FakeProcessor proc;
    CProgressDlg dlg({"/p/a.jpg"}, OperationKind::Resize, proc, ui, nullptr);
    // The dialog is not shown here, so its layout size has to be applied explicitly before the
    // width is measured.
    dlg.adjustSize();
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    EXPECT_GT(dlg.width(), title.horizontalAdvance(dlg.windowTitle()));
    EXPECT_FALSE(dlg.windowIcon().isNull());
}

// A language pack replaces every text the progress window and the summary
// show, their buttons included.
class ProgressTextsTest : public testing_support::SettingsFixture {
protected:
    // Writes the pack and the settings entry pointing to it. Call it before constructing the
    // dialog, whose title is already expected to be translated at that point.
    void usePack(const std::string& lines) {
        writeFile(dir.str() + "/pack.txt", lines);
        writeFile(dir.str() + "/config/lumetra-pro/HKEY_CURRENT_USER.reg",
                  "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Norvane\\Language]\n"
                  "\"lang\"=\"" +
                      dir.str() + "/pack.txt\"\n");
    }
};

TEST_F(ProgressTextsTest, ComeFromTheLanguagePack) {
    // Entries 301 and 4454 are worded differently on purpose of telling them apart: the summary is
    // expected to use 4454 and the note 3221, since the picture is left as it is.
    usePack("120=Lumetra Pro bearbeitet Bilder, bitte warten ... und noch etwas mehr Text im Titel\n"
            "301=%d bearbeitet, %d übersprungen\n"
            "3210=Gut\n3211=Zielordner öffnen\n3212=<< Nächster Schritt\n3213=Einzelheiten\n"
            "3217=Lumetra Pro - Ergebnis\n3221=%d unverändert: schon klein genug\n"
            "3250=Abbrechen\n3251=Bild %d von %d: %s\n4454=%d bearbeitet, %d unverändert\n");
    platform::ScriptedUserInterface ui;
    FakeProcessor proc;
    // Runs inside processPicture(), which then returns false for "bad.jpg"; the result is
    // therefore 0 processed and 1 unchanged.
    proc.during = [](std::size_t) {
        engine::copyUnchanged("/p/a.jpg", "/p/a.jpg"); // left as it is by rule
    };
    CProgressDlg dlg({"/p/bad.jpg"}, OperationKind::Resize, proc, ui, nullptr);
    proc.dlg = &dlg;
    EXPECT_EQ(dlg.windowTitle(),
              "Lumetra Pro bearbeitet Bilder, bitte warten ... und noch etwas mehr Text im Titel");
    QStringList buttons;
    for (const QPushButton* b : dlg.findChildren<QPushButton*>())
        buttons << b->text();
    EXPECT_EQ(buttons, QStringList{"Abbrechen"});
    dlg.adjustSize();
    EXPECT_GT(dlg.width(), QFontMetrics(QFontDatabase::systemFont(QFontDatabase::TitleFont))
                               .horizontalAdvance(dlg.windowTitle()))
        << "a longer caption widens the window";

    QStringList summaryTexts;
    answerSummary([&](CInfo& info) {
        summaryTexts << info.windowTitle();
        // The label and button names are visited in a fixed order, which the expected list below
        // must follow after the window title.
        for (const char* name : {"message", "notes"})
            summaryTexts << info.findChild<QLabel*>(name)->text();
        for (const char* name : {"okButton", "openFolderButton", "nextButton", "detailsButton"})
            summaryTexts << info.findChild<QPushButton*>(name)->text();
        info.pressOk();
    });
    dlg.exec();
    EXPECT_EQ(proc.textAtCall, std::vector<QString>{"Bild 1 von 1: bad.jpg"});
    EXPECT_EQ(summaryTexts, (QStringList{"Lumetra Pro - Ergebnis", "0 bearbeitet, 1 unverändert",
                                         "1 unverändert: schon klein genug", "Gut", "Zielordner öffnen",
                                         "<< Nächster Schritt", "Einzelheiten"}));
}
