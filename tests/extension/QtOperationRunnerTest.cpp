/*
 * Opens the real dialogs and runs real batches on pictures in a temporary folder, with timers
 * playing the user. A job is filled in, showOptions lets a dialog write its choices into it, and
 * runBatch does the work and ends with a summary window. Both calls block in a modal loop, so the
 * helper that closes the windows has to exist before the call and live until it returns. Its timer
 * fires inside that loop, finds the active window and acts on it.
 */
#include "extension/QtOperationRunner.h"

#include "platform/ui/ScriptedUserInterface.h"
#include "settings/SettingsFixture.h"

#include <gtest/gtest.h>

using engine::OperationKind;
using extension::QtOperationRunner;

namespace {

class QtOperationRunnerTest : public testing_support::SettingsFixture {};

} // namespace

#include "dialogs/convert/CConvertFormat.h"
#include "dialogs/crop/CFrameWndEx.h"
#include "dialogs/crop/CPreview.h"
#include "dialogs/progress/CProgressDlg.h"
#include "dialogs/rename/CRename.h"
#include "dialogs/resize/COptionsDlg.h"
#include "dialogs/rotate/CCRotate.h"
#include "dialogs/summary/CInfo.h"
#include "settings/CMyRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>

namespace {

// Ends the modal dialog of type Dialog as soon as it appears, with OK or Cancel.
template <class Dialog> class DialogCloser {
public:
    // Make it before the call that opens the dialog and keep it in scope meanwhile. The timer is a
    // member, so the connection and the captured this end together with the object.
    explicit DialogCloser(bool confirm) {
        QObject::connect(&timer_, &QTimer::timeout, [this, confirm] {
            // The cast gives null while no modal window is open and for a window of another class,
            // so such ticks pass without effect. A progress window, for instance, is left alone.
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                ++seen;
                confirm ? dialog->accept() : dialog->reject();
            }
        });
        // Asks every 20 milliseconds, since the blocked test has no other way to learn that the
        // window has opened.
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
    // Differs from the 3 that confirming brings, so both an unwanted change on cancel and a
    // missing one on OK would show.
    job.resizeType = 1;
    {
        // Kept in its own block so that its timer is gone before the next dialog opens. Otherwise
        // it could cancel the dialog meant to be confirmed.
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
    // Type 5 takes the custom width and height. 40 x 30 has the same 4:3 shape as 20 x 15, so
    // keeping the aspect changes nothing and the suffix reads _20x15.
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

// Plays the user through a sequence of modal windows: each window that
// appears is handed to the next step, which closes it; the class of every
// window seen is recorded.
class ModalScript {
public:
    using Step = std::function<void(QDialog&)>;
    // Takes the steps over and starts polling at once, so it must exist before the first window
    // opens.
    explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The progress window closes by itself.
            if (!dialog || dialog->property("scripted").toBool() || qobject_cast<CProgressDlg*>(dialog))
                return;
            // Marks the window before its step runs, so that a later tick which still finds it
            // open does not spend a second step on it.
            dialog->setProperty("scripted", true);
            // Takes the class name at run time, so a window can be checked even though its header
            // is not included here, as with CCaption and CEffects.
            seen.emplace_back(dialog->metaObject()->className());
            // A window that nobody planned for is cancelled so that the test cannot hang. It stays
            // in seen, where the comparison of the windows brings it to light.
            if (steps_.empty()) {
                dialog->reject();
                return;
            }
            // The step leaves the queue before it runs, so finished() and later ticks deal only
            // with the steps still to come.
            Step step = std::move(steps_.front());
            steps_.pop_front();
            step(*dialog);
        });
        timer_.start(20);
    }
    // The class names in the order in which the windows appeared, without the progress window.
    std::vector<std::string> seen;
    // True once each step has been handed a window. It says nothing about extra windows, which
    // only seen reveals.
    bool finished() const { return steps_.empty(); }

private:
    std::deque<Step> steps_;
    QTimer timer_;
};

ModalScript::Step accept() {
    return [](QDialog& d) { d.accept(); };
}
// The rename dialog: types `mask`, then confirms.
ModalScript::Step renameWith(const QString& mask) {
    // The mask is captured by value because the step runs long after this function has returned.
    return [mask](QDialog& d) {
        // Finds the field by its object name, so renaming it in the dialog breaks this step.
        d.findChild<QLineEdit*>("mask")->setText(mask);
        d.accept();
    };
}
// The summary: records its message, then picks `next` (or closes with OK).
ModalScript::Step summary(std::vector<std::string>& messages, std::optional<OperationKind> next) {
    // messages is held by reference and must outlive the script, whereas next is copied into the
    // step.
    return [&messages, next](QDialog& d) {
        // Throws if another kind of window turns up at this point, so a script that is out of step
        // does not go unnoticed.
        auto& info = dynamic_cast<CInfo&>(d);
        messages.push_back(info.findChild<QLabel*>("message")->text().toStdString());
        if (!next) {
            info.pressOk();
            return;
        }
        // Relies on the list holding the operations in the order of OperationKind, because the
        // number of the operation is used as the index.
        info.findChild<QComboBox*>("nextOperation")->setCurrentIndex(static_cast<int>(*next));
        info.pressNextOperation();
    };
}

// Fills the settings that the dialogs start from, so it has to run before a dialog is opened. A
// failed assertion ends this helper, not the test that called it.
void storeNumbers(std::initializer_list<std::pair<const char*, std::uint32_t>> values) {
    settings::CMyRegistry reg;
    ASSERT_TRUE(reg.openForWriting());
    for (const auto& [name, value] : values)
        ASSERT_TRUE(reg.writeNumber(name, value));
}

// Hands the path back so that a test can create the file and name it in one step.
std::string writeJpeg(const std::string& path, int width, int height) {
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(QColor(200, 120, 40));
    EXPECT_TRUE(picture.save(QString::fromStdString(path), "JPEG"));
    return path;
}

// A missing or unreadable file loads as a null image of size 0 x 0, so comparing sizes also proves
// that the file exists.
QSize sizeOf(const std::string& path) {
    return QImage(QString::fromStdString(path)).size();
}

TEST_F(QtOperationRunnerTest, EachOperationOpensItsOwnDialogAndCancelChangesNothing) {
    // Rename and Crop are not in this list because they fill in more than the common options and
    // have tests of their own.
    const std::pair<OperationKind, const char*> cases[] = {
        {OperationKind::Resize, "COptionsDlg"},     {OperationKind::Rotate, "CCRotate"},
        {OperationKind::Convert, "CConvertFormat"}, {OperationKind::CaptionFrame, "CCaption"},
        {OperationKind::Effects, "CEffects"},
    };
    for (const auto& [kind, dialogClass] : cases) {
        platform::ScriptedUserInterface ui;
        QtOperationRunner runner(ui);
        engine::BatchJob job;
        job.operation = kind;
        job.pictures = {"/p/a.jpg"};
        // Any value but the first-run 75 would do. It shows whether the dialog wrote to the job.
        job.jpegQuality = 33;
        {
            ModalScript cancel({[](QDialog& d) { d.reject(); }});
            EXPECT_FALSE(runner.showOptions(job));
            EXPECT_EQ(cancel.seen, std::vector<std::string>{dialogClass});
        }
        EXPECT_EQ(job.jpegQuality, 33) << dialogClass << ": cancel changes nothing";
        {
            ModalScript confirm({accept()});
            EXPECT_TRUE(runner.showOptions(job));
            EXPECT_EQ(confirm.seen, std::vector<std::string>{dialogClass});
        }
        EXPECT_EQ(job.jpegQuality, 75) << dialogClass << ": the first-run quality";
        EXPECT_FALSE(job.customFolder.empty()) << dialogClass << ": the default output folder";
        EXPECT_EQ(job.pictures, std::vector<std::string>{"/p/a.jpg"});
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(QtOperationRunnerTest, RenameDialogHandsItsNamesOver) {
    platform::ScriptedUserInterface ui;
    QtOperationRunner runner(ui);
    engine::BatchJob job;
    job.operation = OperationKind::Rename;
    job.pictures = {"/p/a.JPG", "/p/b.png"};
    {
        ModalScript cancel({[](QDialog& d) { d.reject(); }});
        EXPECT_FALSE(runner.showOptions(job));
        EXPECT_EQ(cancel.seen, std::vector<std::string>{"CRename"});
    }
    EXPECT_TRUE(job.newNames.empty());
    {
        ModalScript confirm({renameWith("[C]_[N]")});
        EXPECT_TRUE(runner.showOptions(job));
    }
    // [C] counts from 001 with three digits and [N] is the name without its ending. The ending is
    // added by itself in lower case, so a.JPG becomes 001_a.jpg.
    EXPECT_EQ(job.newNames, (std::vector<std::string>{"001_a.jpg", "002_b.png"}));
    EXPECT_EQ(job.pictures, (std::vector<std::string>{"/p/a.JPG", "/p/b.png"}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(QtOperationRunnerTest, RotateConvertAndRenameRunWithTheirDialogsChoices) {
    const std::string source = writeJpeg(dir.file("a b.jpg"), 40, 30);
    // The dialogs are confirmed without a change, so these stored values decide the results: a
    // quarter turn, and format 4, which comes out as a .png file.
    storeNumbers({{"RotateAngle", 90}, {"Overwrite", 1}, {"FileName", 1}, {"ConvertOutputFormat", 4}});
    platform::ScriptedUserInterface ui;
    QtOperationRunner runner(ui);
    std::vector<std::string> messages;
    // Rename has to be last, since it moves the source file that the other two still read.
    for (const OperationKind kind : {OperationKind::Rotate, OperationKind::Convert, OperationKind::Rename}) {
        // A new job each time, so that no choice of the previous operation is carried over.
        engine::BatchJob job;
        job.operation = kind;
        job.pictures = {source};
        // One script serves both calls below: the first step closes the options dialog and the
        // second closes the summary.
        ModalScript script({kind == OperationKind::Rename ? renameWith("[N] renamed") : accept(),
                            summary(messages, std::nullopt)});
        ASSERT_TRUE(runner.showOptions(job));
        runner.runBatch(job);
        EXPECT_TRUE(script.finished());
    }
    // A turn by 90 degrees swaps the sides, 40 x 30 to 30 x 40.
    EXPECT_EQ(sizeOf(dir.file("a b_rot.jpg")), QSize(30, 40));
    EXPECT_EQ(sizeOf(dir.file("a b_cnv.png")), QSize(40, 30));
    EXPECT_EQ(sizeOf(dir.file("a b renamed.jpg")), QSize(40, 30));
    EXPECT_FALSE(std::filesystem::exists(source)) << "renamed, not copied";
    EXPECT_EQ(messages, std::vector<std::string>(3, "1 picture(s) processed successfully, 0 skipped"));
    EXPECT_TRUE(ui.messages.empty());
}

// From a finished resize the summary chains into each operation; the
// chained batch works on the resize's result file.
struct ChainCase {
    const char* name;
    OperationKind next;
    std::vector<std::string> windows; // the modal windows after the first summary
    const char* result;               // the chained batch's file, or null when none runs
    QSize size;
};

class ChainTest : public QtOperationRunnerTest, public testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, SummaryChainsIntoTheOperationOnTheResults) {
    const ChainCase& c = GetParam();
    const std::string source = writeJpeg(dir.file("a b.jpg"), 40, 30);
    // Every operation writes beside its source with its own suffix.
    storeNumbers({{"Overwrite", 1},
                  {"FileName", 1},
                  {"RotateAngle", 90},
                  {"ResizeType", 5},
                  {"ResizeCustomWidth", 10},
                  {"ResizeCustomHeight", 10},
                  {"ConvertOutputFormat", 4}});
    platform::ScriptedUserInterface ui;
    QtOperationRunner runner(ui);
    engine::BatchJob job;
    job.operation = OperationKind::Resize;
    job.pictures = {source};
    // These choices steer the first batch only. A chained operation gets its choices from its own
    // dialog, which starts from the stored settings, so a chained resize aims at 10 x 10.
    job.resizeType = 5;
    job.customWidth = 20;
    job.customHeight = 15;
    job.sameAsSource = 1;
    job.addSuffix = 1;

    std::vector<std::string> messages;
    // The first summary picks the next operation. Where a batch follows, its dialog and a second
    // summary are queued behind it.
    std::deque<ModalScript::Step> steps{summary(messages, c.next)};
    if (c.result) {
        steps.push_back(c.next == OperationKind::Rename ? renameWith("[N]_r") : accept());
        steps.push_back(summary(messages, std::nullopt));
    }
    ModalScript script(std::move(steps));
    // One call covers the whole chain: it comes back only after the last summary has been closed
    // without a next operation.
    runner.runBatch(job);

    // The first window is the summary of the resize in each case, so only those after it are
    // compared with the case.
    std::vector<std::string> windows(script.seen.begin() + 1, script.seen.end());
    EXPECT_EQ(script.seen.front(), "CInfo");
    EXPECT_EQ(windows, c.windows);
    // The resize's result stays, unless the chained rename moved it.
    EXPECT_EQ(std::filesystem::exists(dir.file("a b_20x15.jpg")), c.next != OperationKind::Rename);
    if (c.result) {
        EXPECT_EQ(sizeOf(dir.file(c.result)), c.size);
        EXPECT_EQ(messages, std::vector<std::string>(2, "1 picture(s) processed successfully, 0 skipped"));
    }
    EXPECT_TRUE(ui.messages.empty());
}

// The Resize case fits 20 x 15 into 10 x 10: the width is halved to 10, and 7.5 for the height is
// cut to 7. Rotate swaps the sides to 15 x 20, and the others keep the size. Each name builds on a
// b_20x15, which shows that the chain took the result and not the source.
const ChainCase kChainCases[] = {
    {"Rotate", OperationKind::Rotate, {"CCRotate", "CInfo"}, "a b_20x15_rot.jpg", {15, 20}},
    {"Resize", OperationKind::Resize, {"COptionsDlg", "CInfo"}, "a b_20x15_10x7.jpg", {10, 7}},
    {"CaptionFrame", OperationKind::CaptionFrame, {"CCaption", "CInfo"}, "a b_20x15_caf.jpg", {20, 15}},
    {"Effects", OperationKind::Effects, {"CEffects", "CInfo"}, "a b_20x15_grayscale.jpg", {20, 15}},
    {"Rename", OperationKind::Rename, {"CRename", "CInfo"}, "a b_20x15_r.jpg", {20, 15}},
    {"Convert", OperationKind::Convert, {"CConvertFormat", "CInfo"}, "a b_20x15_cnv.png", {20, 15}},
};

INSTANTIATE_TEST_SUITE_P(NextOperations, ChainTest, testing::ValuesIn(kChainCases),
                         [](const testing::TestParamInfo<ChainCase>& info) {
                             return std::string(info.param.name);
                         });

struct WiredCase {
    const char* label;
    OperationKind operation;
    // A plain function pointer, so only lambdas without captures fit. It sets what the operation
    // needs beyond the common fields.
    void (*fill)(engine::BatchJob&);
    const char* result; ///< the file the batch makes beside "a.jpg"
};

// The test library finds this by its name and prints the label where it would otherwise print the
// raw bytes of the case.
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
    // Comes after the common fields because the Crop case reads the first picture from the job.
    c.fill(job);

    // Only the summary is closed by hand, so the progress window has to finish by itself for the
    // call to return.
    DialogCloser<CInfo> summary(false);
    runner.runBatch(job);
    EXPECT_EQ(summary.seen, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file(c.result))) << c.result;
}

// Effects sets nothing, and the defaults of the job lead to the grayscale suffix. Rename gives the
// new name outright, so its result carries no suffix.
INSTANTIATE_TEST_SUITE_P(
    Operations, WiredOperations,
    ::testing::Values(WiredCase{"CaptionFrame", OperationKind::CaptionFrame,
                                [](engine::BatchJob& job) { job.caption.text = "Caption"; }, "a_caf.jpg"},
                      WiredCase{"Effects", OperationKind::Effects, [](engine::BatchJob&) {},
                                "a_grayscale.jpg"},
                      WiredCase{"Crop", OperationKind::Crop,
                                [](engine::BatchJob& job) {
                                    job.cropEnabled = 1;
                                    // Names the picture that the crop area belongs to, here the
                                    // only one in the job.
                                    job.cropSource = job.pictures[0];
                                    job.cropWidth = job.cropHeight = 10;
                                },
                                "a_cropped.jpg"},
                      WiredCase{"Rename", OperationKind::Rename,
                                [](engine::BatchJob& job) { job.newNames = {"b.jpg"}; }, "b.jpg"}),
    [](const ::testing::TestParamInfo<WiredCase>& info) { return std::string(info.param.label); });

// Draws a selection over the middle of the crop window's picture and
// presses "Crop", or cancels, as soon as the window appears.
class CropWindowDriver {
public:
    // Works like the other timer helpers, but has to use the mouse, because a crop needs a
    // selected area before it can be confirmed.
    explicit CropWindowDriver(bool crop) {
        QObject::connect(&timer_, &QTimer::timeout, [this, crop] {
            auto* window = qobject_cast<CPreview*>(QApplication::activeModalWidget());
            if (!window)
                return;
            ++seen;
            // Stored now, while the window is open, so that the test can look at it after
            // showOptions has returned.
            shownPictures = window->pictures();
            hadIcon = !window->windowIcon().isNull();
            if (!crop) {
                window->reject();
                return;
            }
            QWidget* view = &window->view();
            const QPoint c = view->rect().center();
            // Press, move and release must come in this order to draw a selection. It runs from 30
            // left and 20 above the centre to 30 right and 20 below, so 60 x 40 in pixels of the
            // view.
            QTest::mousePress(view, Qt::LeftButton, {}, c - QPoint(30, 20));
            QTest::mouseMove(view, c + QPoint(30, 20));
            QTest::mouseRelease(view, Qt::LeftButton, {}, c + QPoint(30, 20));
            // Only now is there a selection to crop.
            window->pressCrop();
        });
        timer_.start(20);
    }
    int seen = 0;
    std::vector<std::string> shownPictures;
    bool hadIcon = false;

private:
    QTimer timer_;
};

TEST_F(QtOperationRunnerTest, CropCutsTheFirstPictureOnly) {
    // The default output folder is made below an existing pictures folder.
    std::filesystem::create_directories(dir.file("Pictures"));
    std::vector<std::string> pictures;
    // Three pictures go in, so that dropping all but the first can be seen.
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
        // The block ends this driver before the next one starts, as both wait for the same window.
        CropWindowDriver cancel(false);
        EXPECT_FALSE(runner.showOptions(job));
        EXPECT_EQ(cancel.seen, 1);
    }
    EXPECT_EQ(job.pictures, pictures) << "cancel changes nothing";

    // Stays alive past showOptions because the checks below read what it recorded. Its timer does
    // no harm during the batch, since it reacts to the crop window only.
    CropWindowDriver crop(true);
    // The batch needs the crop area set here, so there is no point in going on without it.
    ASSERT_TRUE(runner.showOptions(job));
    EXPECT_EQ(crop.shownPictures, std::vector<std::string>{pictures[0]});
    EXPECT_TRUE(crop.hadIcon) << "the window carries the program's icon";
    // Confirming shortens the job to the picture that was shown, so the batch cannot apply the
    // area to the others.
    EXPECT_EQ(job.pictures, std::vector<std::string>{pictures[0]});
    EXPECT_EQ(job.cropEnabled, 1);
    EXPECT_EQ(job.cropSource, pictures[0]);
    // The selection was drawn in pixels of the view, which may be scaled, so the exact size is
    // left open here and compared with the result file later.
    EXPECT_GT(job.cropWidth, 0);
    EXPECT_GT(job.cropHeight, 0);
    EXPECT_EQ(job.cropAddSuffix, 1);

    DialogCloser<CInfo> summary(false);
    runner.runBatch(job);
    EXPECT_EQ(summary.seen, 1);
    // The dialog has put the default output folder into the job, so the result lies there and not
    // beside the source.
    const std::string result = job.customFolder + "/a_cropped.png";
    const QImage cropped(QString::fromStdString(result));
    // Null if the file is missing or cannot be read. The test stops then, because the sizes below
    // would mean nothing.
    ASSERT_FALSE(cropped.isNull()) << result;
    EXPECT_EQ(cropped.width(), job.cropWidth);
    EXPECT_EQ(cropped.height(), job.cropHeight);
    // The second picture must have no result, which confirms on disk that the batch took the
    // shortened list.
    EXPECT_FALSE(std::filesystem::exists(job.customFolder + "/b_cropped.png"));
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
