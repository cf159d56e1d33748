#include "dialogs/summary/CInfo.h"

#include "platform/ui/ScriptedUserInterface.h"

#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

using engine::OperationKind;
using engine::SummaryResult;

namespace {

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
    const std::pair<OperationKind, QString> cases[] = {
        {OperationKind::Rotate, "Resize"},       {OperationKind::Resize, "Caption & Frame"},
        {OperationKind::Effects, "Rename"},      {OperationKind::Convert, "Rotate"},
        {OperationKind::Crop, "Rotate"},
    };
    for (const auto& [op, expected] : cases) {
        CInfo dlg(summaryOf(op), ui);
        auto* list = dlg.findChild<QComboBox*>("nextOperation");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 6);
        EXPECT_EQ(list->currentText().trimmed(), expected) << static_cast<int>(op);
    }
}

TEST(CInfoTest, ExplanationMakesTheDialogFortyPixelsTaller) {
    platform::ScriptedUserInterface ui;
    CInfo plain(summaryOf(OperationKind::Resize), ui);
    CInfo failed(summaryOf(OperationKind::Resize, "(Possible skipping reasons include \r\n ..."), ui);
    plain.show();
    failed.show();
    EXPECT_EQ(failed.height() - plain.height(), CInfo::kErrorLogExtraHeight);
    EXPECT_FALSE(plain.findChild<QLabel*>("errorLog")->isVisible());
    EXPECT_TRUE(failed.findChild<QLabel*>("errorLog")->text().startsWith("(Possible"));
    EXPECT_EQ(plain.findChild<QLabel*>("message")->text(), "3 picture(s) processed successfully, 0 skipped");
}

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
        EXPECT_EQ(dlg.summaryResult(), SummaryResult::Closed);
        EXPECT_EQ(ui.openedFolders, std::vector<std::string>{"/home/u/Pictures/out"});
    }
    {
        CInfo dlg(summaryOf(OperationKind::Resize), ui);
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
    dlg.show();
    dlg.pressNextOperation();
    EXPECT_TRUE(dlg.isVisible());
    dlg.pressOk();
    EXPECT_FALSE(dlg.isVisible());
}
