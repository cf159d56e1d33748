/*
 * Exercises the layer that carries the popup menu: where the menu is placed, when it appears and
 * what makes exec() return. Placement is a plain calculation and is tested with a table of sizes.
 * The other tests build a real layer from a small menu and mostly run it through runWith(), which
 * queues a step, enters exec() and collects the chosen command id, or no value when the menu was
 * dismissed. Events are sent straight to the widgets, so the steps need no real keyboard or mouse.
 */
#include "hosts/quorvix/MenuLayer.h"

#include "hosts/quorvix/PopupMenu.h"
#include "platform/shell/Menu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using hosts::MenuLayer;

namespace {

// Placement -----------------------------------------------------------------

struct PlacementCase {
    const char* label;
    QSize area;
    QSize menu;
    // No value means the layer has not seen the pointer, and the menu then goes to the middle.
    std::optional<QPoint> pointer;
    QPoint expected;
};

class MenuLayerPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MenuLayerPlacement, TopLeftCorner) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(MenuLayer::placement(c.area, c.menu, c.pointer), c.expected);
}

// The menu opens right of and below the pointer and flips on an axis where it would stick out: 900
// + 170 exceeds 1000, so x becomes 900 - 170 = 730. If the other side lacks room too, it moves to
// the edge: at 150 of 300 neither 150 + 170 nor 150 - 170 fits, so x is 300 - 170 = 130. An
// oversized menu starts at 0. Without a pointer x is (1000 - 170) / 2 = 415.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuLayerPlacement,
    ::testing::Values(
        PlacementCase{"AtThePointer", {1000, 700}, {170, 280}, QPoint(300, 200), {300, 200}},
        PlacementCase{
            "LeftOfThePointerAtTheRightEdge", {1000, 700}, {170, 280}, QPoint(900, 200), {730, 200}},
        PlacementCase{"AboveThePointerAtTheBottom", {1000, 700}, {170, 280}, QPoint(300, 600), {300, 320}},
        PlacementCase{"BothFlipsInTheCorner", {1000, 700}, {170, 280}, QPoint(999, 699), {829, 419}},
        // Neither side has room: kept inside, at the edge.
        PlacementCase{"PushedInsideWhereNoSideFits", {300, 300}, {170, 280}, QPoint(150, 150), {130, 20}},
        PlacementCase{"LargerThanTheLayer", {100, 100}, {170, 280}, QPoint(50, 50), {0, 0}},
        PlacementCase{"MiddleWithoutPointer", {1000, 700}, {170, 280}, std::nullopt, {415, 210}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.label); });

// Behaviour -----------------------------------------------------------------

constexpr std::uint32_t kRotateId = 11;
// The ids are what exec() must return, and they differ from the positions 0 and 1 so that the two
// cannot be confused.
constexpr std::uint32_t kResizeId = 12;

// Builds two commands, a separator and a third command. The endings below rely on this order:
// action 0 is Rotate, and Resize follows it.
std::unique_ptr<MenuLayer> makeLayer() {
    platform::Menu model;
    model.insertCommand(0, kRotateId, " Rotate");
    model.insertCommand(1, kResizeId, " Resize");
    model.insertSeparator(2, 13);
    model.insertCommand(3, 14, " Help");
    return std::make_unique<MenuLayer>(hosts::PopupMenu::build(model), QStringLiteral("Lumetra Pro"));
}

// Delivers press and release directly to the target, whichever widget has the focus. Sending to
// the layer or to its menu is thus a deliberate choice of each step.
void sendKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Simulates the pointer entering at a point given in the layer's own coordinates. This is how the
// layer learns where the pointer is, so it also makes the menu appear.
void enterAt(MenuLayer& layer, QPoint at) {
    QEnterEvent enter(at, at, layer.mapToGlobal(at));
    QApplication::sendEvent(&layer, &enter);
}

// Runs `step` once the layer waits in exec(), and gives exec()'s answer.
// A step that does not end the menu fails the test after two seconds.
std::optional<std::uint32_t> runWith(MenuLayer& layer, const std::function<void(MenuLayer&)>& step) {
    bool timedOut = false;
    // Queued before exec() is entered, so it runs in the event loop that exec() starts. With the
    // layer as context, the call is dropped if the layer is destroyed first.
    QTimer::singleShot(0, &layer, [&] { step(layer); });
    QTimer guard;
    guard.setSingleShot(true);
    // Closing the layer makes exec() return, so a step that ends nothing fails the test instead of
    // hanging the run. The guard is a local object and stops when this function returns.
    QObject::connect(&guard, &QTimer::timeout, &layer, [&] {
        timedOut = true;
        layer.close();
    });
    guard.start(2000);
    const auto chosen = layer.exec();
    EXPECT_FALSE(timedOut) << "the menu did not end";
    return chosen;
}

struct EndingCase {
    const char* label;
    std::function<void(MenuLayer&)> step;
    std::optional<std::uint32_t> chosen;
};

class MenuLayerEndings : public ::testing::TestWithParam<EndingCase> {};

// Each ending must give the expected answer and also leave the layer hidden once exec() is back.
TEST_P(MenuLayerEndings, AnswerOfExec) {
    auto layer = makeLayer();
    EXPECT_EQ(runWith(*layer, GetParam().step), GetParam().chosen);
    EXPECT_FALSE(layer->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuLayerEndings,
    ::testing::Values(EndingCase{"EscapeOnTheMenu",
                                 [](MenuLayer& l) {
                                     // Brings the menu up first, so that Escape reaches a menu
                                     // that is already showing.
                                     enterAt(l, {40, 40});
                                     sendKey(&l.menu(), Qt::Key_Escape);
                                 },
                                 std::nullopt},
                      // Keys typed before the menu shows are meant for it.
                      EndingCase{"EscapeBeforeTheMenuShows",
                                 [](MenuLayer& l) { sendKey(&l, Qt::Key_Escape); }, std::nullopt},
                      EndingCase{"KeyboardChoice",
                                 [](MenuLayer& l) {
                                     // The first key goes to the layer while the menu is still
                                     // hidden, and must both show it and count as a Down. It
                                     // selects Rotate, the second Down moves to Resize and Return
                                     // chooses it. If the first key were lost, the answer would be
                                     // Rotate.
                                     sendKey(&l, Qt::Key_Down);
                                     sendKey(&l.menu(), Qt::Key_Down);
                                     sendKey(&l.menu(), Qt::Key_Return);
                                 },
                                 kResizeId},
                      EndingCase{"ActionTriggered", [](MenuLayer& l) { l.menu().actions().at(0)->trigger(); },
                                 kRotateId},
                      EndingCase{"ClickBesideTheMenu",
                                 [](MenuLayer& l) {
                                     // Puts the menu's corner at 40, 40, which leaves the click at
                                     // 5, 5 outside it.
                                     enterAt(l, {40, 40});
                                     QTest::mouseClick(&l, Qt::LeftButton, {}, QPoint(5, 5));
                                 },
                                 std::nullopt},
                      EndingCase{"FocusTakenAfterHavingIt",
                                 [](MenuLayer& l) {
                                     // The activation is what makes the following loss of focus
                                     // count. Without it the layer stays open, as
                                     // LosingTheFocusBeforeHavingItDoesNotEndTheMenu checks.
                                     QEvent activate(QEvent::WindowActivate);
                                     QApplication::sendEvent(&l, &activate);
                                     QEvent deactivate(QEvent::WindowDeactivate);
                                     QApplication::sendEvent(&l, &deactivate);
                                 },
                                 std::nullopt},
                      EndingCase{"ClosedByTheWindowSystem", [](MenuLayer& l) { l.close(); }, std::nullopt}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.label); });

TEST(MenuLayerTest, FirstSightOfThePointerPlacesTheMenuThere) {
    auto layer = makeLayer();
    QPoint shownAt;
    // Starts with the opposite of the expected value, so a step that never ran is noticed.
    bool shownBefore = true;
    runWith(*layer, [&](MenuLayer& l) {
        shownBefore = l.menuShown();
        enterAt(l, {120, 90});
        // Taken before the second entry, because the first sight of the pointer alone decides the
        // place.
        shownAt = l.menu().pos();
        // Later entries leave it where it is.
        enterAt(l, {10, 10});
        EXPECT_EQ(l.menu().pos(), shownAt);
        sendKey(&l.menu(), Qt::Key_Escape);
    });
    EXPECT_FALSE(shownBefore);
    EXPECT_EQ(shownAt, QPoint(120, 90));
}

TEST(MenuLayerTest, WithoutThePointerTheMenuShowsInTheMiddleAfterAWhile) {
    // Off every screen, so the layer never sees the pointer.
    const QPoint cursorWas = QCursor::pos();
    // Moving the real cursor is needed because the layer could otherwise notice it by itself. The
    // old position is put back before the first assertion, so a failure does not leave the cursor
    // off screen.
    QCursor::setPos(-5000, -5000);
    auto layer = makeLayer();
    bool shown = false;
    QPoint at;
    QSize area;
    runWith(*layer, [&](MenuLayer& l) {
        // Looks 100 ms after the waiting time has run out. The sum has to stay below the two
        // seconds that runWith() allows, or the guard would close the layer first.
        QTimer::singleShot(MenuLayer::kPointerWaitMs + 100, &l, [&] {
            shown = l.menuShown();
            at = l.menu().pos();
            area = l.size();
            sendKey(&l.menu(), Qt::Key_Escape);
        });
    });
    QCursor::setPos(cursorWas);
    ASSERT_TRUE(shown);
    // The size recorded while the menu was up is used here, so the expected place follows the
    // layer's real area on any screen.
    EXPECT_EQ(at, MenuLayer::placement(area, layer->menu().sizeHint(), std::nullopt));
}

// A window may be told it is inactive before it was ever active. The layer must ignore that, or
// the menu could vanish as soon as it opens.
TEST(MenuLayerTest, LosingTheFocusBeforeHavingItDoesNotEndTheMenu) {
    auto layer = makeLayer();
    bool endedEarly = true;
    runWith(*layer, [&](MenuLayer& l) {
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&l, &deactivate);
        endedEarly = !l.isVisible();
        // Ends the menu in a later pass of the event loop, after visibility has been recorded, so
        // the layer has to survive the deactivation for Escape to be what closes it.
        QTimer::singleShot(0, &l, [&l] { sendKey(&l.menu(), Qt::Key_Escape); });
    });
    EXPECT_FALSE(endedEarly);
}

TEST(MenuLayerTest, ClearFramelessWindowTitledAfterTheMenu) {
    const auto layer = makeLayer();
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(layer->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(layer->windowTitle(), "Lumetra Pro");
    // The menu is a child widget inside the layer and not a popup window of its own. Its pos() is
    // therefore relative to the layer, which the placement tests above depend on.
    EXPECT_EQ(layer->menu().parentWidget(), layer.get());
    EXPECT_FALSE(layer->menu().isWindow());
}

} // namespace
