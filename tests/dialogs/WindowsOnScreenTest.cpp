// Every window of the dialogs library opens inside the usable screen area,
// with its icon. Run as part of the suite on the default screen, and again
// (see CMakeLists.txt) on a 1280 x 900 screen at QT_SCALE_FACTOR=2, where the
// larger windows no longer fit whole.

#include "OnScreen.h"
#include "dialogs/convert/CConvertFormat.h"
#include "dialogs/progress/CProgressDlg.h"
#include "dialogs/rename/CRename.h"
#include "dialogs/resize/COptionsDlg.h"
#include "dialogs/rotate/CCRotate.h"
#include "dialogs/summary/CInfo.h"
#include "dialogs/summary/SkipDetailsDlg.h"
#include "dialogs/widgets/FitToScreen.h"
#include "dialogs/widgets/WindowPlacement.h"
#include "platform/ui/ScriptedUserInterface.h"
#include "settings/LoadLocalizedString.h"
#include "settings/SettingsFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using testing_support::expectInsideScreen;

namespace {

class NoWork : public engine::PictureProcessor {
public:
    bool processPicture(engine::BatchJob&, std::size_t) override { return true; }
};

engine::BatchSummary failedSummary() {
    engine::BatchSummary s;
    s.message = "1 picture(s) processed successfully, 3 skipped";
    s.destinationFolder = "/home/ann/Pictures/Lumetra Pro";
    s.errorLog = settings::LoadLocalizedString(settings::strings::kSkipReasons);
    s.notes = "1 picture(s) left as they were: already small enough (not enlarged)";
    for (int i = 0; i < 40; ++i)
        s.details.push_back({"/home/ann/Pictures/Holiday 2024/IMG_" + std::to_string(4100 + i) + ".JPG",
                             "could not write /media/cdrom/IMG_" + std::to_string(4100 + i) +
                                 ".JPG: Cannot write to file. : -err.code- 4"});
    return s;
}

struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(platform::UserInterface&, engine::PictureProcessor&)> make;
    friend void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }
};

class WindowsOnScreenTest : public testing_support::SettingsFixture,
                            public testing::WithParamInterface<WindowCase> {
protected:
    platform::ScriptedUserInterface ui;
    NoWork processor;
};

TEST_P(WindowsOnScreenTest, OpensInsideTheScreen) {
    std::unique_ptr<QWidget> window = GetParam().make(ui, processor);
    window->show();
    QApplication::processEvents(); // the second look, once the window is mapped
    expectInsideScreen(*window, GetParam().name);
    window->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsOnScreenTest,
    testing::Values(
        WindowCase{"ResizeDialog",
                   [](platform::UserInterface& ui, engine::PictureProcessor&) -> std::unique_ptr<QWidget> {
                       return std::make_unique<COptionsDlg>(ui);
                   }},
        WindowCase{"RotateDialog",
                   [](platform::UserInterface& ui, engine::PictureProcessor&) -> std::unique_ptr<QWidget> {
                       return std::make_unique<CCRotate>(ui);
                   }},
        WindowCase{"ConvertDialog",
                   [](platform::UserInterface& ui, engine::PictureProcessor&) -> std::unique_ptr<QWidget> {
                       return std::make_unique<CConvertFormat>(ui);
                   }},
        WindowCase{"RenameDialog",
                   [](platform::UserInterface& ui, engine::PictureProcessor&) -> std::unique_ptr<QWidget> {
                       std::vector<std::string> pictures;
                       for (int i = 0; i < 60; ++i)
                           pictures.push_back("/home/ann/Pictures/IMG_" + std::to_string(4100 + i) + ".JPG");
                       return std::make_unique<CRename>(ui, pictures);
                   }},
        WindowCase{"Progress",
                   [](platform::UserInterface& ui, engine::PictureProcessor& p) -> std::unique_ptr<QWidget> {
                       return std::make_unique<CProgressDlg>(std::vector<std::string>{"/p/a.jpg", "/p/b.jpg"},
                                                             engine::OperationKind::Resize, p, ui, nullptr);
                   }},
        WindowCase{"SummaryWithSkips",
                   [](platform::UserInterface& ui, engine::PictureProcessor&) -> std::unique_ptr<QWidget> {
                       return std::make_unique<CInfo>(failedSummary(), ui);
                   }},
        WindowCase{"SkipDetails",
                   [](platform::UserInterface&, engine::PictureProcessor&) -> std::unique_ptr<QWidget> {
                       return std::make_unique<dialogs::SkipDetailsDlg>(failedSummary().details);
                   }}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST(FitToScreenTest, MovesAndCutsAFrameIntoTheArea) {
    const QRect area(0, 30, 640, 420);
    const struct {
        const char* name;
        QRect frame;
        QRect expected;
    } cases[] = {
        {"inside stays", {10, 40, 200, 100}, {10, 40, 200, 100}},
        {"past the right and bottom edges", {500, 400, 200, 100}, {440, 350, 200, 100}},
        {"above the panel", {-20, 0, 200, 100}, {0, 30, 200, 100}},
        {"taller than the area", {100, 100, 300, 500}, {100, 30, 300, 420}},
        {"larger both ways", {-5, -5, 900, 900}, {0, 30, 640, 420}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialogs::FitToScreen::fitted(c.frame, area), c.expected) << c.name;
}

// A window taller than the screen gets a scroll area for its contents and
// keeps its buttons below it, on screen.
TEST(FitToScreenTest, TooTallWindowScrollsItsContentsAndKeepsItsButtons) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* tall = new QPushButton("tall");
    const int screenHeight = dialog.screen()->availableGeometry().height();
    tall->setMinimumSize(100, screenHeight + 200);
    layout->addWidget(tall);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    dialogs::WindowPlacement::install(dialog, dialogs::WindowPlacement::Buttons::Close);
    dialog.show();
    QApplication::processEvents();
    expectInsideScreen(dialog, "TooTall");
    auto* scroll = dialog.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->isAncestorOf(tall));
    EXPECT_FALSE(scroll->isAncestorOf(buttons));
    EXPECT_LE(dialog.frameGeometry().height(), screenHeight);
    EXPECT_EQ(dialog.findChildren<QScrollArea*>().size(), 1) << "a second show wraps nothing again";
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.findChildren<QScrollArea*>().size(), 1);
}

} // namespace
