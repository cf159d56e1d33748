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

#include "dialogs/crop/CFrameWndEx.h"
#include "dialogs/crop/CPreview.h"
#include "dialogs/resize/COptionsDlg.h"
#include "dialogs/summary/CInfo.h"
#include "engine/CFileManager.h"

#include <QTest>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <filesystem>

namespace {

TEST_F(QtOperationRunnerTest, OperationWithoutProcessorRunsNoBatch) {
    platform::ScriptedUserInterface ui;
    QtOperationRunner runner(ui);
    engine::BatchJob job;
    job.operation = OperationKind::Effects;
    job.pictures = {dir.file("a.jpg")};
    runner.runBatch(job);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Effects/Filters is not available yet in this build.");
}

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

// Draws a selection over the middle of the crop window's picture and
// presses "Crop", or cancels, as soon as the window appears.
class CropWindowDriver {
public:
    explicit CropWindowDriver(bool crop) {
        QObject::connect(&timer_, &QTimer::timeout, [this, crop] {
            auto* window = qobject_cast<CPreview*>(QApplication::activeModalWidget());
            if (!window)
                return;
            ++seen;
            shownPictures = window->pictures();
            if (!crop) {
                window->reject();
                return;
            }
            QWidget* view = &window->view();
            const QPoint c = view->rect().center();
            QTest::mousePress(view, Qt::LeftButton, {}, c - QPoint(30, 20));
            QTest::mouseMove(view, c + QPoint(30, 20));
            QTest::mouseRelease(view, Qt::LeftButton, {}, c + QPoint(30, 20));
            window->pressCrop();
        });
        timer_.start(20);
    }
    int seen = 0;
    std::vector<std::string> shownPictures;

private:
    QTimer timer_;
};

TEST_F(QtOperationRunnerTest, CropCutsTheFirstPictureOnly) {
    // The default output folder is made below an existing pictures folder.
    std::filesystem::create_directories(dir.file("Pictures"));
    std::vector<std::string> pictures;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        QImage picture(300, 200, QImage::Format_RGB888);
        picture.fill(QColor(30, 140, 200));
        pictures.push_back(dir.file(name));
        ASSERT_TRUE(picture.save(QString::fromStdString(pictures.back()), "PNG"));
    }
    platform::ScriptedUserInterface ui;
    QtOperationRunner runner(ui);
    engine::BatchJob job;
    job.operation = OperationKind::Crop;
    job.pictures = pictures;
    {
        CropWindowDriver cancel(false);
        EXPECT_FALSE(runner.showOptions(job));
        EXPECT_EQ(cancel.seen, 1);
    }
    EXPECT_EQ(job.pictures, pictures) << "cancel changes nothing";

    CropWindowDriver crop(true);
    ASSERT_TRUE(runner.showOptions(job));
    EXPECT_EQ(crop.shownPictures, std::vector<std::string>{pictures[0]});
    EXPECT_EQ(job.pictures, std::vector<std::string>{pictures[0]});
    EXPECT_EQ(job.cropEnabled, 1);
    EXPECT_EQ(job.cropSource, pictures[0]);
    EXPECT_GT(job.cropWidth, 0);
    EXPECT_GT(job.cropHeight, 0);
    EXPECT_EQ(job.cropAddSuffix, 1);

    DialogCloser<CInfo> summary(false);
    runner.runBatch(job);
    EXPECT_EQ(summary.seen, 1);
    const std::string result = job.customFolder + "/a_cropped.png";
    const QImage cropped(QString::fromStdString(result));
    ASSERT_FALSE(cropped.isNull()) << result;
    EXPECT_EQ(cropped.width(), job.cropWidth);
    EXPECT_EQ(cropped.height(), job.cropHeight);
    EXPECT_FALSE(std::filesystem::exists(job.customFolder + "/b_cropped.png"));
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
