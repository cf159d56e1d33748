// Every window of the dialogs library opens where the eye is and stays on
// the screen: centred on the screen that holds the pointer, or over the
// window it comes from, inside the usable area, with its icon and only the
// title-bar buttons it should have. Run as part of the suite on the default
// screen, and again (see CMakeLists.txt) on two screens side by side and on
// a 1280 x 900 screen at QT_SCALE_FACTOR=2, where the larger ones no longer
// fit whole.

#include "EveryWindow.h"
#include "OnScreen.h"
#include "dialogs/widgets/FitToScreen.h"
#include "dialogs/widgets/WindowPlacement.h"
#include "platform/ui/ScriptedUserInterface.h"
#include "settings/SettingsFixture.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

using dialogs::WindowPlacement;
using testing_support::expectInsideScreen;
using testing_support::WindowContext;
using testing_support::WindowMaker;

namespace {

class WindowsOnScreenTest : public testing_support::EveryWindowTest {
protected:
    /// The window's frame is centred on `point` along each side it has room
    /// for on its screen.
    static void expectCentredOn(const QWidget& window, QPoint point, const std::string& what) {
        const QRect frame = window.frameGeometry();
        const QRect available = window.screen()->availableGeometry();
        if (frame.width() < available.width()) {
            EXPECT_NEAR(frame.center().x(), point.x(), 1) << what;
        }
        if (frame.height() < available.height()) {
            EXPECT_NEAR(frame.center().y(), point.y(), 1) << what;
        }
    }
};

TEST_P(WindowsOnScreenTest, OpensCentredOnTheScreenThatHoldsThePointer) {
    // Each screen in turn; the pointer anywhere on it.
    for (QScreen* screen : QGuiApplication::screens()) {
        QCursor::setPos(screen->geometry().topLeft() + QPoint(30, 20));
        std::unique_ptr<QWidget> window = open();
        const std::string what = std::string(GetParam().name) + " on " + screen->name().toStdString();
        EXPECT_EQ(window->screen(), screen) << what;
        expectInsideScreen(*window, what);
        expectCentredOn(*window, screen->availableGeometry().center(), what);
        window->hide();
    }
}

TEST_P(WindowsOnScreenTest, OpensCentredOverTheWindowItComesFrom) {
    // The owner on the last screen, off its centre; the pointer elsewhere.
    QScreen* screen = QGuiApplication::screens().back();
    const QRect available = screen->availableGeometry();
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().topLeft());
    QWidget owner;
    owner.setScreen(screen);
    owner.setGeometry(
        QRect(QPoint(0, 0), available.size() / 2).translated(available.topLeft() + QPoint(60, 40)));
    owner.show();
    QApplication::processEvents();
    std::unique_ptr<QWidget> window = open(&owner);
    EXPECT_EQ(window->screen(), screen);
    expectInsideScreen(*window, GetParam().name);
    // Where it fits, the window's middle is the owner's; else it is moved
    // into the screen as little as it takes.
    const QRect frame = window->frameGeometry();
    QRect overOwner(QPoint(0, 0), frame.size());
    overOwner.moveCenter(owner.frameGeometry().center());
    if (available.contains(overOwner)) {
        EXPECT_EQ(frame, overOwner);
    }
    window->hide();
}

TEST_P(WindowsOnScreenTest, HasOnlyTheTitleBarButtonsItShould) {
    std::unique_ptr<QWidget> window = open();
    const Qt::WindowFlags flags = window->windowHandle()->flags();
    const std::string name = GetParam().name;
    // The crop window is a resizable window that remembers being maximized;
    // the progress window and the summary end through their own buttons.
    const bool mainWindow = name == "Crop";
    const bool noCloseBox = name == "Progress" || name == "Summary";
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), mainWindow) << name;
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), mainWindow) << name;
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), !noCloseBox) << name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint)) << name;
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << name;
    window->hide();
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsOnScreenTest, testing::ValuesIn(testing_support::everyWindow()),
                         testing_support::windowName);

TEST(WindowPlacementTest, CentresAFrameAndKeepsItInTheArea) {
    const QRect area(0, 30, 640, 420);
    const struct {
        const char* name;
        QSize size;
        QRect over;
        QRect expected;
    } cases[] = {
        {"over the area", {200, 100}, area, {220, 190, 200, 100}},
        {"over an owner", {200, 100}, {100, 100, 300, 200}, {150, 150, 200, 100}},
        {"owner near the right edge", {200, 100}, {500, 100, 140, 100}, {440, 100, 200, 100}},
        {"owner above the area", {200, 100}, {0, -200, 200, 100}, {0, 30, 200, 100}},
        {"larger than the area", {700, 500}, area, {0, 30, 700, 500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPlacement::centred(c.size, c.over, area), c.expected) << c.name;
}

TEST(FitToScreenTest, MovesAndCutsAFrameIntoTheArea) {
    // The area begins at y = 30, as below a panel, and ends at x = 640 and y = 450. A start other
    // than 0 catches code that clamps to the origin instead of to the area.
    const QRect area(0, 30, 640, 420);
    // A frame is moved when it fits and cut only when it is too large. The one at 500, 400 ends at
    // 700 and 500, which is 60 and 50 too far, so it moves to 440, 350 with its size kept. The one
    // 500 high is cut to 420 and put at the top, while its x and width stay as they were.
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
    WindowPlacement::install(dialog, WindowPlacement::Buttons::Close);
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
