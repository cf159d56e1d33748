#include "extension/QtOperationRunner.h"

#include "platform/ui/ScriptedUserInterface.h"
#include "settings/SettingsFixture.h"

#include <gtest/gtest.h>

using engine::OperationKind;
using extension::QtOperationRunner;

namespace {

class QtOperationRunnerTest : public testing_support::SettingsFixture {};

TEST_F(QtOperationRunnerTest, OperationsWithoutTheirDialogSaySoAndRunNothing) {
    const std::pair<OperationKind, const char*> cases[] = {
        {OperationKind::Rotate, "Rotate is not available yet in this build."},
        {OperationKind::Resize, "Resize is not available yet in this build."},
        {OperationKind::CaptionFrame, "Caption & Frame is not available yet in this build."},
        {OperationKind::Effects, "Effects/Filters is not available yet in this build."},
        {OperationKind::Rename, "Rename is not available yet in this build."},
        {OperationKind::Convert, "Format conversion is not available yet in this build."},
        {OperationKind::Crop, "Crop is not available yet in this build."},
    };
    for (const auto& [kind, text] : cases) {
        platform::ScriptedUserInterface ui;
        QtOperationRunner runner(ui);
        engine::BatchJob job;
        job.operation = kind;
        job.pictures = {"/p/a.jpg"};
        EXPECT_FALSE(runner.showOptions(job));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, text);
        EXPECT_EQ(ui.messages[0].caption, "Lumetra Pro");

        // A chained operation from the summary goes the same way.
        std::vector<std::string> results{"/p/a_rot.jpg"};
        runner.runNextOperation(kind, results);
        EXPECT_EQ(ui.messages.size(), 2u);
    }
}

} // namespace
