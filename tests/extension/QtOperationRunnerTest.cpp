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

#include "dialogs/summary/CInfo.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <filesystem>

namespace {

TEST_F(QtOperationRunnerTest, OperationWithoutProcessorRunsNoBatch) {
    platform::ScriptedUserInterface ui;
    QtOperationRunner runner(ui);
    engine::BatchJob job;
    job.operation = OperationKind::Rotate;
    job.pictures = {dir.file("a.jpg")};
    runner.runBatch(job);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Rotate is not available yet in this build.");
}

TEST_F(QtOperationRunnerTest, ResizeBatchRunsWithTheDialogsChoices) {
    const std::string source = dir.file("a b.jpg");
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(QColor(200, 120, 40));
    ASSERT_TRUE(picture.save(QString::fromStdString(source), "JPEG"));

    platform::ScriptedUserInterface ui;
    QtOperationRunner runner(ui);
    engine::BatchJob job;
    job.operation = OperationKind::Resize;
    job.pictures = {source};
    job.resizeType = 5;
    job.customWidth = 20;
    job.customHeight = 15;
    job.keepAspect = 1;
    job.sameAsSource = 1;
    job.addSuffix = 1;

    // The summary closes without a next operation once it appears.
    int summaries = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* summary = qobject_cast<CInfo*>(QApplication::activeModalWidget())) {
            ++summaries;
            summary->reject();
        }
    });
    closer.start(20);
    runner.runBatch(job);
    EXPECT_EQ(summaries, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("a b_20x15.jpg")));
    EXPECT_TRUE(std::filesystem::exists(source)) << "the original stays";
}

} // namespace
