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

#include "dialogs/resize/COptionsDlg.h"
#include "dialogs/summary/CInfo.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <filesystem>

namespace {

// Ends the modal dialog of type Dialog as soon as it appears, with OK or Cancel.
template <class Dialog> class DialogCloser {
public:
    explicit DialogCloser(bool confirm) {
        QObject::connect(&timer_, &QTimer::timeout, [this, confirm] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                ++seen;
                confirm ? dialog->accept() : dialog->reject();
            }
        });
        timer_.start(20);
    }
    int seen = 0;

private:
    QTimer timer_;
};

TEST_F(QtOperationRunnerTest, ResizeDialogHandsItsChoicesOver) {
    platform::ScriptedUserInterface ui;
    QtOperationRunner runner(ui);
    engine::BatchJob job;
    job.operation = OperationKind::Resize;
    job.pictures = {"/p/a.jpg"};
    job.resizeType = 1;
    {
        DialogCloser<COptionsDlg> cancel(false);
        EXPECT_FALSE(runner.showOptions(job));
        EXPECT_EQ(cancel.seen, 1);
    }
    EXPECT_EQ(job.resizeType, 1) << "cancel changes nothing";
    {
        DialogCloser<COptionsDlg> confirm(true);
        EXPECT_TRUE(runner.showOptions(job));
        EXPECT_EQ(confirm.seen, 1);
    }
    // The first-run choices: 1024 x 768 into the default output folder.
    EXPECT_EQ(job.resizeType, 3);
    EXPECT_FALSE(job.customFolder.empty());
    EXPECT_EQ(job.pictures, std::vector<std::string>{"/p/a.jpg"});
    EXPECT_TRUE(ui.messages.empty());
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
    DialogCloser<CInfo> summary(false);
    runner.runBatch(job);
    EXPECT_EQ(summary.seen, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("a b_20x15.jpg")));
    EXPECT_TRUE(std::filesystem::exists(source)) << "the original stays";
}

struct WiredCase {
    const char* label;
    OperationKind operation;
    void (*fill)(engine::BatchJob&);
    const char* result; ///< the file the batch makes beside "a.jpg"
};

void PrintTo(const WiredCase& c, std::ostream* os) {
    *os << c.label;
}

class WiredOperations : public QtOperationRunnerTest, public ::testing::WithParamInterface<WiredCase> {};

TEST_P(WiredOperations, RunTheirProcessorInTheProgressWindow) {
    const WiredCase& c = GetParam();
    const std::string source = dir.file("a.jpg");
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(QColor(200, 120, 40));
    ASSERT_TRUE(picture.save(QString::fromStdString(source), "JPEG"));

    platform::ScriptedUserInterface ui;
    QtOperationRunner runner(ui);
    engine::BatchJob job;
    job.operation = c.operation;
    job.pictures = {source};
    job.sameAsSource = 1;
    job.addSuffix = 1;
    c.fill(job);

    DialogCloser<CInfo> summary(false);
    runner.runBatch(job);
    EXPECT_EQ(summary.seen, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file(c.result))) << c.result;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, WiredOperations,
    ::testing::Values(WiredCase{"CaptionFrame", OperationKind::CaptionFrame,
                                [](engine::BatchJob& job) { job.caption.text = "Caption"; }, "a_caf.jpg"},
                      WiredCase{"Effects", OperationKind::Effects, [](engine::BatchJob&) {},
                                "a_grayscale.jpg"},
                      WiredCase{"Crop", OperationKind::Crop,
                                [](engine::BatchJob& job) {
                                    job.cropEnabled = 1;
                                    job.cropSource = job.pictures[0];
                                    job.cropWidth = job.cropHeight = 10;
                                },
                                "a_cropped.jpg"},
                      WiredCase{"Rename", OperationKind::Rename,
                                [](engine::BatchJob& job) { job.newNames = {"b.jpg"}; }, "b.jpg"}),
    [](const ::testing::TestParamInfo<WiredCase>& info) { return std::string(info.param.label); });

} // namespace
