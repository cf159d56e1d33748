/*
 * Checks the summary dialog that closes a batch run and the list of details opened from it. Each
 * test builds a BatchSummary, hands it to CInfo with a scripted user interface, then reads the
 * labels or ends the dialog by one of its buttons. The error log is the main switch: when it holds
 * text the dialog grows to show it and the step to a next operation is refused. Widgets are looked
 * up by object name, and visibility is checked only after show().
 */
#include "dialogs/summary/CInfo.h"

#include "dialogs/summary/SkipDetailsDlg.h"
#include "platform/ui/ScriptedUserInterface.h"
#include "settings/LoadLocalizedString.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using engine::OperationKind;
using engine::SummaryResult;

namespace {

// Stands for a clean run unless `errorLog` is given. The message claims success in either case, so
// tests of failed writes depend on the log alone.
engine::BatchSummary summaryOf(OperationKind op, std::string errorLog = {}) {
    engine::BatchSummary s;
    s.message = "3 picture(s) processed successfully, 0 skipped";
    s.destinationFolder = "/home/u/Pictures/out";
    s.operation = op;
    s.errorLog = std::move(errorLog);
    return s;
}

} // namespace

TEST(CInfoTest, PreselectsTheOperationAfterTheOneJustDone) {
    platform::ScriptedUserInterface ui;
    // Pairs the finished operation with the one to be offered next. Convert is the last of the six
    // entries, so its successor wraps round to Rotate; Crop leads to Rotate too.
    const std::pair<OperationKind, QString> cases[] = {
        {OperationKind::Rotate, "Resize"},  {OperationKind::Resize, "Caption & Frame"},
        {OperationKind::Effects, "Rename"}, {OperationKind::Convert, "Rotate"},
        {OperationKind::Crop, "Rotate"},
    };
    for (const auto& [op, expected] : cases) {
        CInfo dlg(summaryOf(op), ui);
        auto* list = dlg.findChild<QComboBox*>("nextOperation");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 6);
        // Trimmed, so blanks padding an entry's text do not count.
        EXPECT_EQ(list->currentText().trimmed(), expected) << static_cast<int>(op);
    }
}

TEST(CInfoTest, ExplanationIsShownWholeAndMakesTheDialogAtLeastFortyPixelsTaller) {
    platform::ScriptedUserInterface ui;
    const std::string explanation = settings::LoadLocalizedString(settings::strings::kSkipReasons);
    // Three dialogs that differ in their log alone: none, the full explanation and a single short
    // line. Any difference in height therefore comes from the log.
    CInfo plain(summaryOf(OperationKind::Resize), ui);
    CInfo failed(summaryOf(OperationKind::Resize, explanation), ui);
    CInfo shortOne(summaryOf(OperationKind::Resize, "(Possible skipping reasons include"), ui);
    // Needed before measuring: the sizes are settled by showing, and a child of a hidden dialog
    // counts as invisible.
    for (CInfo* dlg : {&plain, &failed, &shortOne})
        dlg->show();
    EXPECT_GE(failed.height() - plain.height(), CInfo::kErrorLogExtraHeight);
    EXPECT_GE(shortOne.height() - plain.height(), CInfo::kErrorLogExtraHeight) << "at least, however short";
    EXPECT_FALSE(plain.findChild<QLabel*>("errorLog")->isVisible());
    const auto* log = failed.findChild<QLabel*>("errorLog");
    // The text resource may end its lines with a carriage return and line feed, while the label is
    // expected to hold plain line feeds.
    EXPECT_EQ(log->text(), QString::fromStdString(explanation).replace("\r\n", "\n"));
    // Four lines of text, each shown: the label is as tall as its text needs.
    EXPECT_GE(log->height(), log->heightForWidth(log->width()));
    // Guards against a label cut short: even with wrapping ignored, four lines need four times the
    // line spacing.
    EXPECT_GE(log->height(), 4 * log->fontMetrics().lineSpacing());
    EXPECT_EQ(plain.findChild<QLabel*>("message")->text(), "3 picture(s) processed successfully, 0 skipped");
}

TEST(CInfoTest, DetailsListEveryPictureNotProcessedWithItsReason) {
    platform::ScriptedUserInterface ui;
    {
        CInfo dlg(summaryOf(OperationKind::Resize), ui);
        dlg.show();
        // Without details the button is hidden, so an empty list cannot be opened.
        EXPECT_FALSE(dlg.findChild<QPushButton*>("detailsButton")->isVisible()) << "nothing to list";
    }
    engine::BatchSummary s = summaryOf(OperationKind::Resize, "(Possible skipping reasons");
    s.notes = "1 picture(s) left as they were: already small enough (not enlarged)";
    s.details = {{"/p/a.jpg", "could not write /out/a.jpg: Cannot write to file. : -err.code- 4"},
                 {"/p/small.jpg", "left as it was: already small enough (not enlarged)"}};
    CInfo dlg(s, ui);
    dlg.show();
    EXPECT_EQ(dlg.findChild<QLabel*>("notes")->text(), QString::fromStdString(s.notes));
    auto* details = dlg.findChild<QPushButton*>("detailsButton");
    ASSERT_TRUE(details->isVisible());
    QString listed;
    QString caption;
    // The click below does not return until the details window closes, so the reader is queued
    // first and runs inside that window's event loop. Without it the test would hang.
    QTimer::singleShot(0, [&] {
        // Acts on a modal window other than the summary. If none is found, both strings stay empty
        // and the checks below fail.
        if (QWidget* w = QApplication::activeModalWidget(); w && w != &dlg) {
            // Texts are copied out before closing, as the window may be gone once click() returns.
            caption = w->windowTitle();
            listed = w->findChild<QPlainTextEdit*>("list")->toPlainText();
            w->close();
        }
    });
    details->click();
    EXPECT_EQ(caption, "Lumetra Pro - Details");
    // Each picture takes two lines, its path and then the reason indented by four spaces, with no
    // line break after the last.
    EXPECT_EQ(listed, "/p/a.jpg\n    could not write /out/a.jpg: Cannot write to file. : -err.code- 4\n"
                      "/p/small.jpg\n    left as it was: already small enough (not enlarged)");
    EXPECT_TRUE(dlg.isVisible()) << "the summary stays open";
}

TEST(CInfoTest, NotesOnProcessedPicturesComeUnderALineOfTheirOwn) {
    // The third field, when true, marks a picture that was processed after all and carries just a
    // remark; left out, it means the picture was not processed.
    const std::vector<engine::SkipDetail> details = {
        {"/p/a.jpg", "could not write /out/a.jpg: Cannot write to file. : -err.code- 4"},
        {"/p/b.jpg", "was replaced, but could not be kept in the Trash first: no Trash can be used", true},
        {"/p/c.jpg", "was removed, but could not be kept in the Trash first: no Trash can be used", true}};
    // A blank line and a heading part the two groups, so that a remark on a processed picture is
    // not read as a failure.
    EXPECT_EQ(dialogs::SkipDetailsDlg::listText(details),
              "/p/a.jpg\n    could not write /out/a.jpg: Cannot write to file. : -err.code- 4\n\n"
              "Pictures that were processed, and what to know about them:\n"
              "/p/b.jpg\n    was replaced, but could not be kept in the Trash first: no Trash can be used\n"
              "/p/c.jpg\n    was removed, but could not be kept in the Trash first: no Trash can be used");
    // With no failures before it, the heading comes first and the blank line is dropped.
    EXPECT_EQ(dialogs::SkipDetailsDlg::listText({details[1]}),
              "Pictures that were processed, and what to know about them:\n"
              "/p/b.jpg\n    was replaced, but could not be kept in the Trash first: no Trash can be used");
}

// Each block uses a dialog of its own, since a dialog ends with one result.
TEST(CInfoTest, ButtonsEndWithTheirResults) {
    platform::ScriptedUserInterface ui;
    {
        CInfo dlg(summaryOf(OperationKind::Resize), ui);
        dlg.pressOk();
        EXPECT_EQ(dlg.summaryResult(), SummaryResult::Done);
    }
    {
        CInfo dlg(summaryOf(OperationKind::Resize), ui);
        dlg.pressOpenFolder();
        // Opening the folder ends the dialog as Closed, not Done, the same result as dismissing
        // it. The scripted interface records the path in place of showing a folder.
        EXPECT_EQ(dlg.summaryResult(), SummaryResult::Closed);
        EXPECT_EQ(ui.openedFolders, std::vector<std::string>{"/home/u/Pictures/out"});
    }
    {
        CInfo dlg(summaryOf(OperationKind::Resize), ui);
        // Entry 5 is Convert, chosen by hand over the preselected one, so the result must come
        // from the list and not from the default.
        dlg.findChild<QComboBox*>("nextOperation")->setCurrentIndex(5);
        dlg.pressNextOperation();
        EXPECT_EQ(dlg.summaryResult(), SummaryResult::NextOperation);
        EXPECT_EQ(dlg.nextOperation(), OperationKind::Convert);
    }
    {
        CInfo dlg(summaryOf(OperationKind::Resize), ui);
        dlg.reject();
        EXPECT_EQ(dlg.summaryResult(), SummaryResult::Closed);
    }
}

TEST(CInfoTest, NextOperationDoesNothingAfterFailedWrites) {
    platform::ScriptedUserInterface ui;
    CInfo dlg(summaryOf(OperationKind::Resize, "(Possible skipping reasons"), ui);
    // Shown first, because a dialog that was not on screen would be invisible whether or not the
    // button closed it.
    dlg.show();
    dlg.pressNextOperation();
    EXPECT_TRUE(dlg.isVisible());
    // OK still works after failed writes, so the user is not held in the dialog.
    dlg.pressOk();
    EXPECT_FALSE(dlg.isVisible());
}
