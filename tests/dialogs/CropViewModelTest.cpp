/*
 * Drives the mouse logic of the crop view without a window. A picture is fitted into a view,
 * press(), drag() and release() then draw, move or resize a selection, and the tests read back
 * view rectangles and sizes in picture pixels. The model asks the toolbar for style, ratio and box
 * sizes through an interface, so a test changes them by assigning to the fake's fields between
 * calls. setPicture() and fit() have to come before the mouse calls, because without a picture
 * area a press starts nothing.
 */
#include "dialogs/crop/CropViewModel.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using dialogs::CropCursor;
using dialogs::CropSize;
using dialogs::CropStyle;
using dialogs::CropViewModel;
using dialogs::ViewPoint;
using dialogs::ViewRect;

namespace dialogs {
// These printers must be in the same namespace as their types, because GoogleTest finds PrintTo by
// argument-dependent lookup. Without them a failed comparison would not show the coordinates in
// this readable form.
void PrintTo(const ViewRect& r, std::ostream* os) {
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
void PrintTo(const CropSize& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}
void PrintTo(const ViewPoint& p, std::ostream* os) {
    *os << "(" << p.x << "," << p.y << ")";
}
} // namespace dialogs

namespace {

struct FakeToolbar : dialogs::CropToolbarQuery {
    CropStyle style = CropStyle::Free;
    double ratio = 1.5;
    int width = 200;
    int height = 200;
    CropStyle cropStyle() const override { return style; }
    double aspectRatio() const override { return ratio; }
    int fixedWidth() const override { return width; }
    int fixedHeight() const override { return height; }
};

// A 4000 x 3000 picture in a 1000 x 700 view is shown at 933 x 700 from
// x = 33: the picture area is {33, 0, 966, 700}.
class CropViewModelTest : public ::testing::Test {
protected:
    FakeToolbar toolbar;
    // Declared after toolbar because it is constructed from it, and members are initialised in the
    // order of declaration.
    CropViewModel model{toolbar};

    void SetUp() override {
        model.setPicture(4000, 3000);
        model.fit(1000, 700);
    }

    std::optional<CropSize> drawFree(ViewPoint from, ViewPoint to) {
        model.press(from);
        model.drag(to);
        return model.release(to);
    }
    /// A settled selection made by drawing it.
    void select(const ViewRect& r) {
        // The rectangle is drawn in Free style so that neither the ratio nor the box sizes shape
        // it, and the caller's style is put back before the checks. The old selection has to be
        // cleared first, or the press would act on it instead of starting a drawing. A failed
        // ASSERT here leaves only this helper, not the calling test.
        const CropStyle style = toolbar.style;
        model.clearSelection();
        toolbar.style = CropStyle::Free;
        drawFree({r.left, r.top}, {r.right, r.bottom});
        toolbar.style = style;
        ASSERT_EQ(model.selection(), r);
        ASSERT_TRUE(model.selectionActive());
    }
    std::optional<CropSize> dragBy(ViewPoint from, int dx, int dy) {
        model.press(from);
        const ViewPoint to{from.x + dx, from.y + dy};
        model.drag(to);
        return model.release(to);
    }
};

TEST(CropViewFit, PictureAreaForPictureAndView) {
    struct Case {
        const char* label;
        int pw, ph, vw, vh;
        ViewRect area;
    };
    // Scaled sides and offsets are cut to whole pixels. For 900 x 1200 in 1000 x 700 the width is
    // 700 x 900 / 1200 = 525, which leaves 475 free, so the area starts at 237 and ends at 762.
    const Case cases[] = {
        {"small picture keeps its size, centred", 640, 480, 1000, 700, {180, 110, 820, 590}},
        {"wide ratio fills the height", 4000, 3000, 1000, 700, {33, 0, 966, 700}},
        {"tall picture fills the height", 900, 1200, 1000, 700, {237, 0, 762, 700}},
        {"wider than the view fills the width", 3000, 1000, 1000, 700, {0, 183, 1000, 516}},
        {"same ratio fills the view", 2000, 1400, 1000, 700, {0, 0, 1000, 700}},
        {"as wide as the view is scaled (not smaller in both)", 1000, 500, 1000, 700, {0, 100, 1000, 600}},
        {"odd free space leaves the extra pixel right and below", 99, 99, 200, 200, {50, 50, 149, 149}},
    };
    for (const Case& c : cases) {
        FakeToolbar toolbar;
        CropViewModel model(toolbar);
        model.setPicture(c.pw, c.ph);
        model.fit(c.vw, c.vh);
        EXPECT_EQ(model.pictureArea(), c.area) << c.label;
    }
}

TEST(CropViewFit, NoPictureOrNoRoomShowsNothing) {
    FakeToolbar toolbar;
    CropViewModel model(toolbar);
    // Room alone is not enough: with no picture set, the area stays empty and the press below
    // finds nothing to draw on.
    model.fit(1000, 700);
    EXPECT_FALSE(model.hasPicture());
    EXPECT_TRUE(model.pictureArea().empty());
    model.press({10, 10});
    EXPECT_FALSE(model.release({100, 100}));
    EXPECT_FALSE(model.selectionActive());

    model.setPicture(400, 300);
    model.fit(0, 0);
    EXPECT_TRUE(model.pictureArea().empty());
    EXPECT_EQ(model.cursorAt({0, 0}), CropCursor::NoEntry);
}

TEST_F(CropViewModelTest, FreeDrawingReportsTheSizeInPicturePixels) {
    model.press({100, 100});
    EXPECT_TRUE(model.dragging());
    EXPECT_TRUE(model.showsOutline()) << "the outline follows the mouse while drawing";
    EXPECT_FALSE(model.showsHighlight()) << "no darkening while drawing";
    // 200 x 150 view pixels of the 933 x 700 shown picture.
    EXPECT_EQ(model.drag({300, 250}), (CropSize{857, 643}));
    // 200 / 933 x 4000 = 857.4 and 150 / 700 x 3000 = 642.9, so sizes are rounded to the nearest
    // pixel. The width is 300 - 100 = 200: the right and bottom edges are not counted in.
    EXPECT_EQ(model.release({300, 250}), (CropSize{857, 643}));
    EXPECT_EQ(model.selection(), (ViewRect{100, 100, 300, 250}));
    EXPECT_TRUE(model.selectionActive());
    // A finished drawing sets both flags. They part when a later click drops the active selection:
    // this one then stays set until clearSelection().
    EXPECT_TRUE(model.selectionPresent());
    EXPECT_TRUE(model.canCrop());
    EXPECT_TRUE(model.showsHighlight());
    EXPECT_EQ(model.lastPainted(), (ViewRect{100, 100, 300, 250}));
    // (100 - 33) / 933 x 4000 = 287.2; 100 / 700 x 3000 = 428.6.
    EXPECT_EQ(model.pictureCorner(), (ViewPoint{287, 429}));
}

TEST_F(CropViewModelTest, FreeDrawingEndsWhereTheMouseWasLastOverThePictureOrOnItsBorder) {
    struct Case {
        const char* label;
        ViewPoint press, dragTo, release;
        ViewRect selection;
    };
    // Points are pulled into x 33 to 966 and y 0 to 700, the edges of the shown picture. The right
    // and bottom limits themselves are allowed as selection edges, although the mouse position 966
    // no longer counts as over the picture.
    const Case cases[] = {
        {"drawn up and left is normalised", {300, 250}, {100, 100}, {100, 100}, {100, 100, 300, 250}},
        {"release beyond the right edge is pulled onto it",
         {800, 100},
         {990, 300},
         {990, 300},
         {800, 100, 966, 300}},
        {"release beyond the left edge is pulled onto it",
         {200, 100},
         {10, 300},
         {10, 300},
         {33, 100, 200, 300}},
        {"release below the view is pulled onto the bottom",
         {200, 600},
         {300, 800},
         {300, 800},
         {200, 600, 300, 700}},
        {"a release inside after a drag outside ends there",
         {200, 100},
         {990, 300},
         {500, 300},
         {200, 100, 500, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        model.clearSelection();
        model.press(c.press);
        // A drag outside the picture changes nothing while drawing, so in the cases that end
        // outside it is release() that pulls the edge onto the border.
        model.drag(c.dragTo);
        model.release(c.release);
        EXPECT_EQ(model.selection(), c.selection);
    }
}

TEST_F(CropViewModelTest, DragOutsideThePictureChangesNothingWhileDrawing) {
    model.press({100, 100});
    model.drag({200, 200});
    // x = 5 lies left of the picture's edge at 33. The point is ignored, not pulled in, so the
    // rectangle of the previous drag stays and no size is reported.
    EXPECT_EQ(model.drag({5, 300}), std::nullopt);
    EXPECT_EQ(model.selection(), (ViewRect{100, 100, 200, 200}));
}

TEST_F(CropViewModelTest, PressOutsideThePictureStartsNothing) {
    // The press decides whether a drawing starts. This one is in the margin, so moving onto the
    // picture afterwards does not begin one.
    model.press({10, 100});
    EXPECT_EQ(model.drag({300, 300}), std::nullopt);
    EXPECT_EQ(model.release({300, 300}), std::nullopt);
    EXPECT_FALSE(model.selectionActive());
    EXPECT_FALSE(model.selectionPresent());
    EXPECT_FALSE(model.showsOutline());
}

TEST_F(CropViewModelTest, ClickWithoutDrawingLeavesNothingSelected) {
    // With no selection beforehand, an empty drawing gives no size at all; a click while a
    // selection exists reports 0 x 0 instead.
    EXPECT_EQ(drawFree({200, 200}, {200, 200}), std::nullopt);
    EXPECT_FALSE(model.selectionActive());
    EXPECT_FALSE(model.canCrop());
    // So the next press starts a new selection at once.
    drawFree({100, 100}, {150, 160});
    EXPECT_EQ(model.selection(), (ViewRect{100, 100, 150, 160}));
}

TEST_F(CropViewModelTest, ClickWithoutMovingClearsTheSelectionAndZeroesTheSize) {
    const struct {
        const char* label;
        ViewPoint at;
    } cases[] = {{"inside the selection", {200, 200}}, {"elsewhere on the picture", {600, 500}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        model.clearSelection();
        select({100, 100, 300, 250});
        model.press(c.at);
        // {0, 0} and an empty result mean different things to the size boxes: the first sets them
        // to zero, the second leaves their numbers alone.
        EXPECT_EQ(model.release(c.at), (CropSize{0, 0}));
        EXPECT_FALSE(model.selectionActive());
        EXPECT_FALSE(model.showsOutline());
        EXPECT_TRUE(model.selectionPresent()) << "present stays until the style changes";
        EXPECT_FALSE(model.canCrop());
        EXPECT_TRUE(model.lastPainted().empty());
    }
}

TEST_F(CropViewModelTest, ReleaseOutsideThePictureClearsButKeepsTheSize) {
    select({100, 100, 300, 250});
    // The press is inside the selection, so this is a move. Ending a move in the margin drops the
    // selection, whereas a drawing that ends there is pulled onto the picture's edge.
    model.press({200, 200});
    model.drag({210, 200});
    EXPECT_EQ(model.release({5, 200}), std::nullopt) << "the boxes keep their numbers";
    EXPECT_FALSE(model.selectionActive());
}

TEST_F(CropViewModelTest, DraggingInsideTheSelectionMovesItWithinThePicture) {
    struct Case {
        const char* label;
        int dx, dy;
        ViewRect selection;
    };
    // The whole rectangle is held inside the picture, not each edge on its own. It is 200 x 150,
    // so the left edge goes no further than 966 - 200 = 766 and the top no further than 700 - 150
    // = 550.
    const Case cases[] = {
        {"moves with the mouse", 50, 30, {150, 130, 350, 280}},
        {"stops at the right edge keeping its size", 1000, 0, {766, 100, 966, 250}},
        {"stops at the left edge", -300, 0, {33, 100, 233, 250}},
        {"stops at the top and bottom", 0, -500, {100, 0, 300, 150}},
        {"stops at the bottom", 0, 900, {100, 550, 300, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        model.clearSelection();
        select({100, 100, 300, 250});
        model.press({200, 200});
        EXPECT_EQ(model.drag({200 + c.dx, 200 + c.dy}), std::nullopt) << "a move keeps the size";
        EXPECT_TRUE(model.dragging());
        EXPECT_FALSE(model.showsHighlight());
        // Released over the picture, so the moved selection stays.
        EXPECT_EQ(model.release({500, 400}), std::nullopt);
        EXPECT_EQ(model.selection(), c.selection);
        EXPECT_TRUE(model.selectionActive());
    }
}

// Handles are numbered from the top-left corner down the left side and on around the rectangle,
// which makes corners even and side midpoints odd. The label also becomes part of the test's name,
// so it must be unique and made of letters and digits.
struct HandleCase {
    const char* label;
    int handle;
    ViewPoint at;
    ViewRect expected;
};

class FreeHandleTest : public CropViewModelTest, public ::testing::WithParamInterface<HandleCase> {};

// Each handle of {300, 200, 500, 400} dragged by (+10, +20).
TEST_P(FreeHandleTest, MovesItsEdges) {
    const HandleCase& c = GetParam();
    select({300, 200, 500, 400});
    model.press(c.at);
    const auto size = model.drag({c.at.x + 10, c.at.y + 20});
    EXPECT_EQ(model.draggedHandle(), c.handle);
    EXPECT_EQ(model.selection(), c.expected);
    ASSERT_TRUE(size) << "resizing reports the size";
    // The expected size is worked out from the rounded 933 x 700 area and not from the exact
    // scale: 190 view pixels give 190 / 933 x 4000 = 814.6, so 815.
    EXPECT_EQ(size->width, static_cast<int>(std::lround(c.expected.width() / 933.0 * 4000)));
    EXPECT_EQ(size->height, static_cast<int>(std::lround(c.expected.height() / 700.0 * 3000)));
    model.release({c.at.x + 10, c.at.y + 20});
    EXPECT_TRUE(model.selectionActive());
    EXPECT_EQ(model.selection(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Handles, FreeHandleTest,
                         ::testing::Values(HandleCase{"TopLeft", 0, {300, 200}, {310, 220, 500, 400}},
                                           HandleCase{"Left", 1, {300, 300}, {310, 200, 500, 400}},
                                           HandleCase{"BottomLeft", 2, {300, 400}, {310, 200, 500, 420}},
                                           HandleCase{"Bottom", 3, {400, 400}, {300, 200, 500, 420}},
                                           HandleCase{"BottomRight", 4, {500, 400}, {300, 200, 510, 420}},
                                           HandleCase{"Right", 5, {500, 300}, {300, 200, 510, 400}},
                                           HandleCase{"TopRight", 6, {500, 200}, {300, 220, 510, 400}},
                                           HandleCase{"Top", 7, {400, 200}, {300, 220, 500, 400}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CropViewModelTest, HandleStoppedAtTheBorderKeepsTheSideLength) {
    select({800, 200, 950, 400});
    model.press({950, 400});
    // The corner is pulled 30 to the right and 10 down, and the two directions are limited
    // separately. Downwards there is room, so the bottom goes to 410 and the top stays at 200.
    model.drag({980, 410});
    // The right edge stops at 966 after 16 pixels; the left edge follows.
    EXPECT_EQ(model.selection(), (ViewRect{816, 200, 966, 410}));

    model.release({980, 410});
    select({100, 10, 300, 200});
    model.press({100, 10});
    model.drag({90, -40});
    // Upwards the top reaches 0 after 10 of the 50 pixels, and the bottom follows by the same 10,
    // from 200 to 190. The left edge has room and moves to 90 while the right one stays.
    EXPECT_EQ(model.selection(), (ViewRect{90, 0, 300, 190}));
}

TEST_F(CropViewModelTest, OverlappingHandlesOfATinySelectionPickTheHighestNumber) {
    // A handle reaches 5 pixels to each side of its point, so around a 6 x 6 selection all eight
    // cover (303, 303). The highest number wins, which is the top midpoint.
    select({300, 300, 306, 306});
    EXPECT_EQ(model.cursorAt({303, 303}), CropCursor::ResizeVertical) << "handle 7, the top midpoint";
    model.press({303, 303});
    model.drag({303, 293});
    EXPECT_EQ(model.draggedHandle(), CropViewModel::kTop);
    EXPECT_EQ(model.selection(), (ViewRect{300, 290, 306, 306}));
}

TEST_F(CropViewModelTest, AHandleReachedDuringTheDragIsPickedUpThere) {
    select({300, 200, 500, 400});
    model.press({600, 500});
    EXPECT_EQ(model.drag({700, 500}), std::nullopt) << "no handle under the mouse: nothing changes";
    // (502, 302) lies in the right midpoint's box, 495 to 505 across and 295 to 305 down. Taking
    // the handle moves nothing yet, since movement is counted from this point on.
    EXPECT_EQ(model.drag({502, 302}), std::nullopt) << "handle 5 is taken here";
    EXPECT_EQ(model.draggedHandle(), CropViewModel::kRight);
    // 522 - 502 = 20 pixels, which takes the right edge from 500 to 520. The distance from the
    // original press at 600 plays no part.
    model.drag({522, 302});
    EXPECT_EQ(model.selection(), (ViewRect{300, 200, 520, 400}));
}

TEST_F(CropViewModelTest, CursorForEachPlace) {
    select({300, 200, 500, 400});
    struct Case {
        const char* label;
        ViewPoint at;
        CropCursor cursor;
    };
    // Handles go before the inside test: (504, 404) is outside the selection and (298, 301) is
    // too, yet both give a resize cursor. The right midpoint's box ends at 505, so 504 hits it and
    // 506 misses.
    const Case cases[] = {
        {"white margin", {10, 300}, CropCursor::NoEntry},
        {"past the picture's right edge", {966, 300}, CropCursor::NoEntry},
        {"inside the selection", {400, 300}, CropCursor::Move},
        {"picture outside the selection", {700, 600}, CropCursor::Cross},
        {"left midpoint", {298, 301}, CropCursor::ResizeHorizontal},
        {"right midpoint", {504, 300}, CropCursor::ResizeHorizontal},
        {"top midpoint", {400, 196}, CropCursor::ResizeVertical},
        {"bottom midpoint", {400, 404}, CropCursor::ResizeVertical},
        {"top-left corner", {296, 196}, CropCursor::ResizeNwSe},
        {"bottom-right corner", {504, 404}, CropCursor::ResizeNwSe},
        {"bottom-left corner", {296, 404}, CropCursor::ResizeNeSw},
        {"top-right corner", {504, 196}, CropCursor::ResizeNeSw},
        {"just outside a handle", {506, 300}, CropCursor::Cross},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.cursorAt(c.at), c.cursor) << c.label;

    toolbar.style = CropStyle::FixedSize;
    EXPECT_EQ(model.cursorAt({298, 301}), CropCursor::Cross) << "fixed size has no handles";
    // (302, 202) would be on the top-left handle in Free style. Without handles only the inside of
    // the selection is left to decide.
    EXPECT_EQ(model.cursorAt({302, 202}), CropCursor::Move);
}

TEST_F(CropViewModelTest, HandlesShownForEachStyle) {
    select({300, 200, 500, 400});
    // handleRects() has one slot for each handle number, empty when that handle is not shown. Slot
    // 4 is therefore the bottom-right corner, and slot 1, a side midpoint, is empty when the
    // aspect is kept.
    const auto count = [this] {
        int n = 0;
        for (const auto& r : model.handleRects())
            n += r ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(), 8);
    EXPECT_EQ(model.handleRects()[4], (ViewRect{495, 395, 505, 405})) << "10 x 10 around the corner";
    toolbar.style = CropStyle::KeepAspect;
    EXPECT_EQ(count(), 4);
    EXPECT_FALSE(model.handleRects()[1]);
    toolbar.style = CropStyle::FixedSize;
    EXPECT_EQ(count(), 0);

    toolbar.style = CropStyle::Free;
    model.press({400, 300});
    model.drag({410, 300});
    EXPECT_EQ(count(), 0) << "not while moving";
    model.release({410, 300});
    // The move above shifted the selection by 10 to {310, 200, 510, 400}, so this press is on its
    // bottom-right corner.
    model.press({510, 400});
    model.drag({520, 400});
    EXPECT_EQ(count(), 8) << "drawn again while a handle is dragged";
}

TEST_F(CropViewModelTest, KeepAspectDrawsTheWidthFromTheHeight) {
    toolbar.style = CropStyle::KeepAspect;
    toolbar.ratio = 1.333;
    struct Case {
        const char* label;
        ViewPoint press, to;
        ViewRect selection;
    };
    // The height comes from the mouse and the width from the height: 400 - 100 = 300, and 300 x
    // 1.333 = 399.9, rounded to 400. In the third case the width is cut at 966 while the height
    // stays 300, so the shown rectangle no longer has the ratio.
    const Case cases[] = {
        {"300 high is 400 wide (399.9)", {100, 100}, {200, 400}, {100, 100, 500, 400}},
        {"toward the upper left", {600, 500}, {500, 200}, {200, 200, 600, 500}},
        {"the far corner stays on the picture", {800, 100}, {900, 400}, {800, 100, 966, 400}},
        {"horizontal movement alone draws nothing wide", {400, 300}, {700, 300}, {400, 300, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        model.clearSelection();
        model.press(c.press);
        model.drag(c.to);
        EXPECT_EQ(model.selection(), c.selection);
    }
    model.clearSelection();
    // The reported width follows from the reported height, not from the rectangle on screen: 400
    // view pixels would give 400 / 933 x 4000 = 1714.9, which is 1715 and not 1714.
    model.press({100, 100});
    // H = 300 / 700 x 3000 = 1285.7; W = 1286 x 1.333 = 1714.2.
    EXPECT_EQ(model.drag({200, 400}), (CropSize{1714, 1286}));
}

TEST_F(CropViewModelTest, KeepAspectCornersFollowTheVerticalMovement) {
    toolbar.ratio = 1.333;
    struct Case {
        const char* label;
        ViewPoint corner;
        int dx, dy;
        ViewRect expected;
    };
    // {300, 200, 700, 500} is 400 x 300; 30 pixels down are 40 across (39.99).
    const Case cases[] = {
        {"bottom-right grows", {700, 500}, 0, 30, {300, 200, 740, 530}},
        {"top-left shrinks", {300, 200}, 0, 30, {340, 230, 700, 500}},
        {"bottom-left grows leftward", {300, 500}, 0, 30, {260, 200, 700, 530}},
        {"top-right shrinks", {700, 200}, 0, 30, {300, 230, 660, 500}},
        {"horizontal movement is not used", {700, 500}, 50, 0, {300, 200, 700, 500}},
        // Bottom stops at 700; 500 high wants 667 across, which stops at
        // the right edge (666) and brings the bottom back to 500 high.
        {"a corner at both borders", {700, 500}, 0, 250, {300, 200, 966, 700}},
        {"top stops at the picture's top", {300, 200}, 0, -250, {33, 0, 700, 500}},
    };
    toolbar.style = CropStyle::KeepAspect;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // select() draws in Free style, so the start is exactly 400 x 300, and then puts
        // KeepAspect back for the drag.
        select({300, 200, 700, 500});
        model.press(c.corner);
        // In the last case the top stops at 0, which makes the height 500. The width is then 500 x
        // 1.333 = 666.5, rounded to 667, and 700 - 667 = 33 is just the picture's left edge.
        model.drag({c.corner.x + c.dx, c.corner.y + c.dy});
        EXPECT_EQ(model.selection(), c.expected);
    }
}

TEST_F(CropViewModelTest, FixedSizePlacesTheBoxSizeAtTheReleasePoint) {
    toolbar.style = CropStyle::FixedSize;
    struct Case {
        const char* label;
        int w, h;
        ViewPoint at;
        ViewRect selection;
    };
    // 800 x 600 of 4000 x 3000 shown at 933 x 700 is 187 x 140 (186.6, 140).
    const Case cases[] = {
        {"at the click", 800, 600, {100, 100}, {100, 100, 287, 240}},
        {"moved left and up to stay inside", 800, 600, {900, 650}, {779, 560, 966, 700}},
        {"too wide takes the whole width", 5000, 600, {100, 100}, {33, 100, 966, 240}},
        {"too high takes the whole height", 800, 3100, {100, 100}, {100, 0, 287, 700}},
        {"wider and higher is the whole picture", 5000, 4000, {500, 500}, {33, 0, 966, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        model.clearSelection();
        // The boxes hold picture pixels, and the release point becomes the top-left corner if the
        // box fits there. If not, it is pushed back: 966 - 187 = 779 and 700 - 140 = 560. A side
        // larger than the picture takes the picture's whole side, so 5000 gives 33 to 966.
        toolbar.width = c.w;
        toolbar.height = c.h;
        model.press(c.at);
        EXPECT_EQ(model.release(c.at), std::nullopt) << "the boxes are the user's input";
        EXPECT_EQ(model.selection(), c.selection);
        EXPECT_TRUE(model.canCrop());
    }
}

TEST_F(CropViewModelTest, FixedSizeMovesClearsAndIgnoresTheMargin) {
    toolbar.style = CropStyle::FixedSize;
    toolbar.width = 800;
    toolbar.height = 600;
    model.press({100, 100});
    model.release({100, 100});
    ASSERT_EQ(model.selection(), (ViewRect{100, 100, 287, 240}));

    // Dragged from inside: moved, kept on the picture.
    model.press({150, 150});
    model.drag({2000, 150});
    // The drag to x = 2000 stopped the box at 966 - 187 = 779. The release is over the picture
    // again, so the moved selection is kept.
    model.release({900, 150});
    EXPECT_EQ(model.selection(), (ViewRect{779, 100, 966, 240}));

    // A click elsewhere places a new one there.
    model.press({100, 400});
    // A click elsewhere replaces the selection at once in this style; in Free style the same click
    // would only clear it.
    model.release({100, 400});
    EXPECT_EQ(model.selection(), (ViewRect{100, 400, 287, 540}));

    // A release in the margin does nothing.
    model.press({100, 100});
    model.release({10, 100});
    EXPECT_EQ(model.selection(), (ViewRect{100, 400, 287, 540}));

    // A click inside clears it, without touching the boxes.
    model.press({150, 450});
    // In Free style such a click reports 0 x 0. Here no size comes back, because the boxes are the
    // input for the next placement and must keep their numbers.
    EXPECT_EQ(model.release({150, 450}), std::nullopt);
    EXPECT_FALSE(model.selectionActive());
    EXPECT_FALSE(model.canCrop());

    // Empty boxes place nothing.
    toolbar.width = 0;
    // The height is still 600, so one empty box is enough to prevent a placement.
    model.press({100, 100});
    model.release({100, 100});
    EXPECT_FALSE(model.selectionActive());
}

TEST_F(CropViewModelTest, StyleChangeForgetsTheSelection) {
    select({100, 100, 300, 250});
    // Unlike a click, which leaves selectionPresent() true, this resets both flags.
    model.clearSelection();
    EXPECT_FALSE(model.selectionActive());
    EXPECT_FALSE(model.selectionPresent());
    EXPECT_FALSE(model.canCrop());
}

TEST(CropViewFractions, SizeFractionsAreCutThenRaised) {
    // The cases fit this rule: cut to four decimals, then add 0.001 if the third decimal is 5 or
    // more. 0.20578 becomes 0.2057 and then 0.2067, while 0.21436 has a 4 there and stays at
    // 0.2143. The result can pass 1: 0.99999 becomes 0.9999 and then 1.0009.
    const std::pair<double, double> cases[] = {
        {0.20578, 0.2067}, {0.20543, 0.2064}, {0.2049, 0.2049},  {0.3, 0.3},
        {0.21436, 0.2143}, {1.0, 1.0},        {0.99999, 1.0009}, {0.0, 0.0},
    };
    for (const auto& [in, out] : cases)
        EXPECT_NEAR(CropViewModel::sizeFraction(in), out, 1e-12) << in;
}

TEST_F(CropViewModelTest, RefitKeepsTheSelectionOverTheSamePictureArea) {
    select({100, 100, 300, 250});
    // Corner and size are taken once, before the first refit, so every later view is compared with
    // the original and not with the view before it.
    const ViewPoint corner = model.pictureCorner();
    const CropSize size = model.sizeReport();
    // The views are fitted one after another without going back to the first, so rounding errors
    // that added up would show.
    const struct { int w, h; } sizes[] = {{500, 350}, {1400, 500}, {640, 900}, {333, 222}};
    for (const auto& s : sizes) {
        model.fit(s.w, s.h);
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const ViewRect& area = model.pictureArea();
        const ViewRect sel = model.selection();
        EXPECT_TRUE(model.selectionActive());
        EXPECT_EQ(model.lastPainted(), sel);
        // The corner must match exactly, while the rectangle is only compared within a tolerance.
        // It therefore cannot be worked out again from the rounded view rectangle after each
        // refit.
        EXPECT_EQ(model.pictureCorner(), corner);
        // The rebuilt selection starts within one view pixel of the same
        // picture pixel and covers the same part of the picture.
        EXPECT_NEAR((sel.left - area.left) * 4000.0 / area.width(), corner.x, 4000.0 / area.width());
        EXPECT_NEAR((sel.top - area.top) * 3000.0 / area.height(), corner.y, 3000.0 / area.height());
        // One view pixel is worth 4000 / width picture pixels, about 8.6 in the 500 x 350 view,
        // and the extra 1 covers the rounding of the reported size.
        EXPECT_NEAR(sel.width() * 4000.0 / area.width(), size.width, 4000.0 / area.width() + 1);
        EXPECT_NEAR(sel.height() * 3000.0 / area.height(), size.height, 3000.0 / area.height() + 1);
    }
    model.fit(1000, 700);
    EXPECT_EQ(model.selection(), (ViewRect{100, 100, 300, 250})) << "back where it was, without drift";
    EXPECT_EQ(model.pictureCorner(), corner);
}

TEST_F(CropViewModelTest, RefitDuringADrawingDropsIt) {
    model.press({100, 100});
    model.drag({200, 200});
    // Only a settled selection survives a refit. A drawing in progress is given up together with
    // its drag, so the release that still follows must report nothing and select nothing.
    model.fit(800, 600);
    EXPECT_FALSE(model.dragging());
    EXPECT_FALSE(model.selectionActive());
    EXPECT_EQ(model.release({300, 300}), std::nullopt);
}

} // namespace
