/*
 * Drives the crop window with mouse gestures, clicks and typed text, and checks the selection, the
 * size boxes, the stored settings and the values handed to the job. Many tests set the view to
 * 1000 x 700, where a shared 4000 x 3000 photo gives exact coordinates; a table of gestures builds
 * on that. Selections are in view pixels, while the size boxes and crop values are in picture
 * pixels, about 4.29 to one view pixel for that photo. With a selection, pressCrop() stores the
 * settings and accepts; reject() stores nothing. The last test starts the test program again to
 * get another screen.
 */
#include "dialogs/crop/CPreview.h"

#include "OptionsFixture.h"
#include "dialogs/crop/CCropToolbar.h"
#include "dialogs/crop/CFileOptions.h"
#include "dialogs/crop/CFrameWndEx.h"
#include "dialogs/crop/CropViewImages.h"
#include "engine/CFileManager.h"
#include "imaging/FormatCode.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/ScriptedUserInterface.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>

using dialogs::CropStyle;
using dialogs::ViewRect;

namespace dialogs {
// Lets GoogleTest print a readable rectangle, as left, top, right, bottom, when a comparison
// fails. It has to stay in the namespace of ViewRect, because GoogleTest finds it through the
// argument's type.
void PrintTo(const ViewRect& r, std::ostream* os) {
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
} // namespace dialogs

namespace {

// A 4000 x 3000 photo-like JPEG shared by the tests: in a 1000 x 700 view
// it is shown at 933 x 700 from x = 33.
class PictureStore {
public:
    // The local static writes the photo on first use, once per process, and keeps its folder until
    // the program ends. Tests share the file, so none of them may change it.
    static const std::string& bigPhoto() {
        static PictureStore store;
        return store.path_;
    }

private:
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // write is reported with ADD_FAILURE and the path is handed out all the same.
    PictureStore() {
        path_ = dir_.file("big photo.jpg");
        imaging::Image img = imaging::Image::rgb(4000, 3000);
        for (int y = 0; y < img.height; ++y) {
            std::uint8_t* row = img.row(y);
            for (int x = 0; x < img.width; ++x) {
                // Red grows from left to right and green from top to bottom, from 0 to 254 (3999 *
                // 255 / 4000 is 254 in integers), over a constant blue. Different places of the
                // picture can thus be told apart by colour.
                row[x * 3] = static_cast<std::uint8_t>(x * 255 / 4000);
                row[x * 3 + 1] = static_cast<std::uint8_t>(y * 255 / 3000);
                row[x * 3 + 2] = 128;
            }
        }
        platform::ScriptedUserInterface ui;
        engine::CFileManager files(ui);
        engine::PictureRecord record;
        // The pixels move into the record here, so the image must be complete by now and is not
        // used afterwards.
        record.image = std::move(img);
        record.format = imaging::kFormatJpeg;
        record.jpegQuality = 80;
        if (!files.WritePicture(path_, record))
            ADD_FAILURE() << "cannot write the test photo: " << record.errorText;
    }
    testing_support::TempDir dir_;
    std::string path_;
};

// Exactly the names that a free-style crop leaves in an empty store. CropWidth and CropHeight are
// missing because they are written for fixed size. A setting that is newly written on such a crop
// has to be added here.
const std::vector<std::string> kAlwaysStored = {
    "CropAspect", "CropAspectPortrait", "CropPositionX",    "CropPositionY", "CropShowOptions",
    "CropStyle",  "CropWndHeight",      "CropWndMaximized", "CropWndWidth",  "CustomPath",
    "FileName",   "JpegQuality",        "Overwrite"};

class CPreviewTest : public testing_support::OptionsFixture {
protected:
    // Serves the windows a test opens. As a fixture member it outlives them, since they are locals
    // of the test body.
    platform::ScriptedUserInterface ui;

    // Shows the window at once, because the checks on geometry, focus and visibility need it laid
    // out on a screen. The caller owns it, and destroying it ends the session without a crop.
    std::unique_ptr<CPreview> open(std::vector<std::string> pictures = {PictureStore::bigPhoto()}) {
        auto window = std::make_unique<CPreview>(pictures, ui);
        window->show();
        return window;
    }
    /// Opens the window with the view at 1000 x 700.
    std::unique_ptr<CPreview> openFitted() {
        auto window = open();
        // Sizes the view itself, not the window, so the coordinates do not depend on margins or on
        // the toolbar. At 700 rows a 4:3 picture is 933 columns wide. Of the 67 columns left over,
        // 33 go to the left, so the picture runs from 33 to 966.
        window->view().resize(1000, 700);
        EXPECT_EQ(window->view().model().pictureArea(), (ViewRect{33, 0, 966, 700}));
        return window;
    }

    // A failed lookup is recorded and gives null. Callers use the pointer straight away, so the
    // name and the widget type both have to match.
    template <class W> static W* child(const QWidget& parent, const char* name) {
        W* w = parent.findChild<W*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    static QString boxText(const CPreview& w, const char* name) { return child<QLineEdit>(w, name)->text(); }
    static bool enabled(const CPreview& w, const char* name) { return child<QWidget>(w, name)->isEnabled(); }

    // The path needs at least one point, in view coordinates. A single point makes a click, with
    // press and release on the same spot. More points make a drag that is released on the last
    // one.
    static void gesture(CPreview& w, const std::vector<QPoint>& path) {
        QWidget* view = &w.view();
        QTest::mousePress(view, Qt::LeftButton, {}, path.front());
        for (std::size_t i = 1; i < path.size(); ++i)
            QTest::mouseMove(view, path[i]);
        QTest::mouseRelease(view, Qt::LeftButton, {}, path.back());
    }
    /// Draws a selection around the middle of whatever the view shows.
    static void drawInMiddle(CPreview& w) {
        // Spans 80 x 60 view pixels around the centre, for tests that do not fix the size of the
        // view. A failing ASSERT leaves just this helper, and the test itself goes on.
        const QPoint c = w.view().rect().center();
        gesture(w, {c - QPoint(40, 30), c + QPoint(40, 30)});
        ASSERT_TRUE(w.view().model().canCrop());
    }
    static void chooseStyle(CPreview& w, CropStyle style) {
        // CropStyle counts from 1: Free is 1, KeepAspect 2 and FixedSize 3, the same numbers that
        // are stored under "CropStyle". Hence the minus 1 for the index. Clicking the radio takes
        // the user's way into the window instead of calling the toolbar.
        const char* names[] = {"freeStyle", "keepAspectStyle", "fixedSizeStyle"};
        child<QRadioButton>(w, names[static_cast<int>(style) - 1])->click();
    }
};

// A gesture after some others, and what it leaves.
struct GestureCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits or underscores.
    const char* label;
    CropStyle style;
    // Entry of the aspect list, used with KeepAspect alone: 0 is 3:2 and 1 is 4:3.
    int aspectIndex;
    // Null leaves both size boxes untouched. When it is set, fixedH must be set as well, since the
    // two boxes are filled together.
    const char* fixedW;
    const char* fixedH;
    // Played in order on one window, so a later path acts on the selection that the earlier ones
    // left: it can move it, drag a handle or clear it.
    std::vector<std::vector<QPoint>> gestures;
    // In view coordinates. An empty rectangle means that no selection is left, and the crop button
    // is then expected to be disabled.
    ViewRect selection;
    // In picture pixels, as the box shows them. A free selection 166 view columns wide reads 712,
    // from 166 * 4000 / 933 = 711.7.
    const char* shownW;
    const char* shownH;
};

class CPreviewGestureTest : public CPreviewTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(CPreviewGestureTest, LeavesTheSelectionAndTheSizeBoxes) {
    const GestureCase& c = GetParam();
    auto w = openFitted();
    // The style comes first, because switching it clears the selection and rewrites the size
    // boxes. Sizes filled in or gestures made before it would be lost.
    chooseStyle(*w, c.style);
    if (c.style == CropStyle::KeepAspect)
        w->toolbar().chooseAspect(c.aspectIndex);
    if (c.fixedW) {
        child<QLineEdit>(*w, "widthBox")->setText(c.fixedW);
        child<QLineEdit>(*w, "heightBox")->setText(c.fixedH);
    }
    for (const auto& path : c.gestures)
        gesture(*w, path);
    // Compared apart from the boxes, since the two can differ: a move that is released outside the
    // picture clears the selection but leaves the last size in the boxes.
    EXPECT_EQ(w->view().model().selection(), c.selection);
    EXPECT_EQ(boxText(*w, "widthBox"), c.shownW);
    EXPECT_EQ(boxText(*w, "heightBox"), c.shownH);
    EXPECT_EQ(child<QPushButton>(*w, "cropButton")->isEnabled(), !c.selection.empty());
}

// Setups: {100,100,300,250} is 857 x 643 picture pixels; {300,200,500,400} is 857 x 857.
const std::vector<QPoint> kDrawSmall{{100, 100}, {200, 180}, {300, 250}};
// Sides of 200 keep the eight handles well apart. The handle cases drag 10 to the right and 20
// down, so the edges that moved tell which handle was hit. Dragging the left handle turns 300 into
// 310 and leaves the top at 200, although the mouse went down as well.
const std::vector<QPoint> kDrawSquare{{300, 200}, {500, 400}};

// Drawing stops at the picture's edge: 800 to 990 ends at 966. Moving keeps the size: 670 to the
// right would give 770 to 970, so the selection is pushed back to 766 to 966. With a kept aspect
// the height decides in these cases: 300 high at 4:3 gives 400 wide, and 230 high at 3:2 gives
// 345. A fixed 800 x 600 covers 187 x 140 view pixels (800 * 933 / 4000 = 186.6), so a click near
// the lower right corner puts it at 779, 560.
INSTANTIATE_TEST_SUITE_P(Styles, CPreviewGestureTest,
                         ::testing::Values(GestureCase{"FreeDraw",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSmall},
                                                       {100, 100, 300, 250},
                                                       "857",
                                                       "643"},
                                           GestureCase{"FreeDrawPastTheEdge",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {{{800, 100}, {900, 200}, {990, 300}}},
                                                       {800, 100, 966, 300},
                                                       "712",
                                                       "857"},
                                           GestureCase{"FreeMove",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSmall, {{200, 200}, {250, 230}}},
                                                       {150, 130, 350, 280},
                                                       "857",
                                                       "643"},
                                           GestureCase{"FreeMovePushedBackInside",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSmall, {{290, 200}, {960, 200}}},
                                                       {766, 100, 966, 250},
                                                       "857",
                                                       "643"},
                                           GestureCase{"FreeClickClears",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSmall, {{200, 200}}},
                                                       {},
                                                       "0",
                                                       "0"},
                                           GestureCase{"FreeReleaseOutsideClearsKeepingTheBoxes",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSmall, {{200, 200}, {210, 200}, {5, 200}}},
                                                       {},
                                                       "857",
                                                       "643"},
                                           GestureCase{"FreeHandleTopLeft",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSquare, {{300, 200}, {310, 220}}},
                                                       {310, 220, 500, 400},
                                                       "815",
                                                       "771"},
                                           GestureCase{"FreeHandleLeft",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSquare, {{300, 300}, {310, 320}}},
                                                       {310, 200, 500, 400},
                                                       "815",
                                                       "857"},
                                           GestureCase{"FreeHandleBottomLeft",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSquare, {{300, 400}, {310, 420}}},
                                                       {310, 200, 500, 420},
                                                       "815",
                                                       "943"},
                                           GestureCase{"FreeHandleBottom",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSquare, {{400, 400}, {410, 420}}},
                                                       {300, 200, 500, 420},
                                                       "857",
                                                       "943"},
                                           GestureCase{"FreeHandleBottomRight",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSquare, {{500, 400}, {510, 420}}},
                                                       {300, 200, 510, 420},
                                                       "900",
                                                       "943"},
                                           GestureCase{"FreeHandleRight",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSquare, {{500, 300}, {510, 320}}},
                                                       {300, 200, 510, 400},
                                                       "900",
                                                       "857"},
                                           GestureCase{"FreeHandleTopRight",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSquare, {{500, 200}, {510, 220}}},
                                                       {300, 220, 510, 400},
                                                       "900",
                                                       "771"},
                                           GestureCase{"FreeHandleTop",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {kDrawSquare, {{400, 200}, {410, 220}}},
                                                       {300, 220, 500, 400},
                                                       "857",
                                                       "771"},
                                           GestureCase{"FreeHandlePastTheRightEdge",
                                                       CropStyle::Free,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {{{800, 200}, {950, 400}}, {{950, 400}, {980, 400}}},
                                                       {816, 200, 966, 400},
                                                       "643",
                                                       "857"},
                                           GestureCase{"KeepAspect4x3Draw",
                                                       CropStyle::KeepAspect,
                                                       1,
                                                       nullptr,
                                                       nullptr,
                                                       {{{100, 100}, {200, 400}}},
                                                       {100, 100, 500, 400},
                                                       "1714",
                                                       "1286"},
                                           GestureCase{"KeepAspect3x2CornerDrag",
                                                       CropStyle::KeepAspect,
                                                       0,
                                                       nullptr,
                                                       nullptr,
                                                       {{{300, 200}, {400, 400}}, {{600, 400}, {600, 430}}},
                                                       {300, 200, 645, 430},
                                                       "1479",
                                                       "986"},
                                           GestureCase{"FixedSizePlacedAtTheClick",
                                                       CropStyle::FixedSize,
                                                       0,
                                                       "800",
                                                       "600",
                                                       {{{100, 100}}},
                                                       {100, 100, 287, 240},
                                                       "800",
                                                       "600"},
                                           GestureCase{"FixedSizePushedBackInside",
                                                       CropStyle::FixedSize,
                                                       0,
                                                       "800",
                                                       "600",
                                                       {{{900, 650}}},
                                                       {779, 560, 966, 700},
                                                       "800",
                                                       "600"},
                                           GestureCase{"FixedSizeMovedWithinThePicture",
                                                       CropStyle::FixedSize,
                                                       0,
                                                       "800",
                                                       "600",
                                                       {{{100, 100}}, {{150, 150}, {960, 150}}},
                                                       {779, 100, 966, 240},
                                                       "800",
                                                       "600"},
                                           GestureCase{"FixedSizeClickInsideClears",
                                                       CropStyle::FixedSize,
                                                       0,
                                                       "800",
                                                       "600",
                                                       {{{100, 100}}, {{150, 150}}},
                                                       {},
                                                       "800",
                                                       "600"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CPreviewTest, OpensTheFirstPictureInItsFirstRunState) {
    const std::string first = PictureStore::bigPhoto();
    // Of the three paths the window has to keep just the first, as pictures() shows.
    auto w = open({first, "/elsewhere/b.jpg", "/elsewhere/c.jpg"});
    EXPECT_TRUE(w->firstRun());
    EXPECT_EQ(w->pictures(), std::vector<std::string>{first});
    EXPECT_EQ(w->windowTitle(), "Lumetra Pro - Cropbig photo.jpg");
    EXPECT_EQ(w->view().model().pictureWidth(), 4000);
    EXPECT_EQ(w->view().model().pictureHeight(), 3000);
    // The decoded image may be smaller than the file, but the model must go on counting in 4000 x
    // 3000, because crop values refer to the full picture.
    EXPECT_LT(w->view().decoded().width, 4000) << "decoded at a reduced scale for an 800 x 800 screen";
    EXPECT_GE(w->view().decoded().width, 800);

    EXPECT_TRUE(child<QRadioButton>(*w, "freeStyle")->isChecked());
    EXPECT_EQ(child<QComboBox>(*w, "aspectList")->currentText(), "Aspect 3:2");
    EXPECT_EQ(child<QComboBox>(*w, "aspectList")->count(), 5);
    EXPECT_EQ(boxText(*w, "aspectX"), "3");
    EXPECT_EQ(boxText(*w, "aspectY"), "2");
    EXPECT_EQ(boxText(*w, "widthBox"), "200");
    EXPECT_EQ(boxText(*w, "heightBox"), "200");
    EXPECT_FALSE(enabled(*w, "cropButton"));
    EXPECT_EQ(child<QPushButton>(*w, "optionsButton")->text(), "<< &Less options");

    EXPECT_TRUE(child<QRadioButton>(*w, "newName")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(*w, "customFolder")->isChecked());
    EXPECT_EQ(boxText(*w, "folderBox"), "Pictures/Lumetra Pro");
    EXPECT_EQ(child<QComboBox>(*w, "qualityList")->currentText(), "High");
    EXPECT_TRUE(w->fileOptions().isVisible());
    EXPECT_FALSE(rootExists()) << "opening writes nothing";
}

TEST_F(CPreviewTest, EnabledControlsFollowTheStyleAndAspect) {
    auto w = open();
    struct Case {
        CropStyle style;
        int aspect;
        bool list, aspectBoxes, sizeBoxes;
    };
    // The rows run on one window. Entry 3 is the custom aspect, whose boxes open under KeepAspect
    // alone. The last two rows choose it under other styles and expect the boxes to stay greyed.
    const Case cases[] = {
        {CropStyle::Free, 0, false, false, false},     {CropStyle::KeepAspect, 0, true, false, false},
        {CropStyle::KeepAspect, 3, true, true, false}, {CropStyle::FixedSize, 3, false, false, true},
        {CropStyle::Free, 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.style)) + "/" + std::to_string(c.aspect));
        w->toolbar().chooseStyle(c.style);
        w->toolbar().chooseAspect(c.aspect);
        EXPECT_EQ(enabled(*w, "aspectList"), c.list);
        EXPECT_EQ(enabled(*w, "aspectX"), c.aspectBoxes);
        EXPECT_EQ(enabled(*w, "aspectY"), c.aspectBoxes);
        EXPECT_EQ(enabled(*w, "widthBox"), c.sizeBoxes);
        EXPECT_EQ(enabled(*w, "heightBox"), c.sizeBoxes);
    }
}

TEST_F(CPreviewTest, AspectEntriesShowTheirNumbers) {
    storeNumber("CropAspectCustomX", 5);
    storeNumber("CropAspectCustomY", 4);
    auto w = open();
    chooseStyle(*w, CropStyle::KeepAspect);
    struct Case {
        int index;
        const char *x, *y;
        double ratio;
    };
    // Starts at entry 2 so that every row changes the choice, as the window opens on entry 0. The
    // ratios are the short numbers 1.777 and 1.333, compared exactly; 16.0 / 9 and 4.0 / 3 would
    // not match.
    const Case cases[] = {
        {2, "16", "9", 1.777}, {1, "4", "3", 1.333}, {3, "5", "4", 1.25}, {0, "3", "2", 1.5}};
    for (const Case& c : cases) {
        w->toolbar().chooseAspect(c.index);
        EXPECT_EQ(child<QComboBox>(*w, "aspectList")->currentIndex(), c.index);
        EXPECT_EQ(boxText(*w, "aspectX"), c.x) << c.index;
        EXPECT_EQ(boxText(*w, "aspectY"), c.y) << c.index;
        EXPECT_EQ(w->toolbar().aspectRatio(), c.ratio) << c.index;
    }
    // Typing a custom ratio takes effect at once; an empty box keeps the last one.
    w->toolbar().chooseAspect(3);
    QLineEdit* x = child<QLineEdit>(*w, "aspectX");
    // Selecting first makes the typed text replace the "5", so 10 over 4 gives 2.5. Emptying the
    // box afterwards leaves no number to divide, and 2.5 has to stay.
    x->selectAll();
    QTest::keyClicks(x, "10");
    EXPECT_EQ(w->toolbar().aspectRatio(), 2.5);
    x->selectAll();
    QTest::keyClick(x, Qt::Key_Backspace);
    EXPECT_EQ(w->toolbar().aspectRatio(), 2.5);
}

// "Keep aspect" also offers the picture's own ratio and turns any ratio
// upright (3:2 becomes 2:3), both remembered with the other crop settings.
TEST_F(CPreviewTest, PicturesOwnRatioAndPortraitAreOfferedAndRemembered) {
    storeNumber("CropAspectCustomX", 5);
    storeNumber("CropAspectCustomY", 4);
    auto w = openFitted(); // 4000 x 3000, shown at 933 x 700
    QAbstractButton* portrait = child<QAbstractButton>(*w, "portrait");
    EXPECT_FALSE(portrait->isEnabled()) << "only for Keep aspect";
    chooseStyle(*w, CropStyle::KeepAspect);
    EXPECT_TRUE(portrait->isEnabled());

    // Entry 4 follows the picture. The boxes show 4000 x 3000 reduced to 4 and 3 and stay greyed,
    // while the ratio is the full 4000 / 3000 and not the 1.333 of entry 1.
    w->toolbar().chooseAspect(4);
    EXPECT_EQ(child<QComboBox>(*w, "aspectList")->currentText(), "Aspect of the picture");
    EXPECT_EQ(boxText(*w, "aspectX"), "4");
    EXPECT_EQ(boxText(*w, "aspectY"), "3");
    EXPECT_FALSE(enabled(*w, "aspectX"));
    EXPECT_DOUBLE_EQ(w->toolbar().aspectRatio(), 4000.0 / 3000);

    struct Case {
        int index;
        const char *x, *y;
        double ratio;
    };
    portrait->click();
    // Upright swaps the two numbers and inverts the ratio, so 5:4 at 1.25 becomes 4:5 at 0.8. The
    // custom row has to stay last, because the gesture after the loop draws with whatever entry is
    // still chosen.
    const Case upright[] = {
        {0, "2", "3", 1 / 1.5}, {2, "9", "16", 1 / 1.777}, {4, "3", "4", 0.75}, {3, "4", "5", 0.8}};
    for (const Case& c : upright) {
        w->toolbar().chooseAspect(c.index);
        EXPECT_EQ(boxText(*w, "aspectX"), c.x) << c.index;
        EXPECT_EQ(boxText(*w, "aspectY"), c.y) << c.index;
        EXPECT_DOUBLE_EQ(w->toolbar().aspectRatio(), c.ratio) << c.index;
    }
    // A selection 300 view pixels high is 240 wide at 4:5 upright.
    gesture(*w, {{200, 100}, {500, 400}});
    EXPECT_EQ(w->view().model().selection().height(), 300);
    EXPECT_EQ(w->view().model().selection().width(), 240);
    // The boxes read 4 and 5 at this point, but the store gets 5 and 4 together with the portrait
    // flag. If the swapped numbers were stored, the flag would turn them once more when the window
    // is opened again.
    w->pressCrop();
    EXPECT_EQ(number("CropAspectPortrait"), 1);
    EXPECT_EQ(number("CropAspect"), 3);
    EXPECT_EQ(number("CropAspectCustomX"), 5) << "custom numbers are kept as for landscape";
    EXPECT_EQ(number("CropAspectCustomY"), 4);

    auto reopened = open();
    EXPECT_TRUE(child<QAbstractButton>(*reopened, "portrait")->isChecked());
    EXPECT_EQ(boxText(*reopened, "aspectX"), "4");
    EXPECT_EQ(boxText(*reopened, "aspectY"), "5");
    child<QAbstractButton>(*reopened, "portrait")->click();
    EXPECT_EQ(boxText(*reopened, "aspectX"), "5") << "back to landscape";
    EXPECT_DOUBLE_EQ(reopened->toolbar().aspectRatio(), 1.25);
}

TEST_F(CPreviewTest, CustomAspectWithAThreeToTwoRatioStaysCustom) {
    auto w = open();
    chooseStyle(*w, CropStyle::KeepAspect);
    // With nothing stored, the custom entry starts with 3 and 2, the same numbers as entry 0. The
    // choice must follow the index and not the numbers, or the list would jump to "Aspect 3:2" and
    // grey the boxes.
    w->toolbar().chooseAspect(3);
    EXPECT_EQ(child<QComboBox>(*w, "aspectList")->currentText(), "Custom aspect");
    EXPECT_TRUE(enabled(*w, "aspectX"));
    EXPECT_EQ(boxText(*w, "aspectX"), "3");
    EXPECT_EQ(boxText(*w, "aspectY"), "2");
}

TEST_F(CPreviewTest, StyleChangeClearsTheSelection) {
    auto w = openFitted();
    gesture(*w, kDrawSmall);
    ASSERT_TRUE(enabled(*w, "cropButton"));
    // The boxes read 857 and 643 from the selection until now. The switch has to drop the
    // selection, disable the crop button, replace those numbers and put the focus on the width
    // box.
    chooseStyle(*w, CropStyle::FixedSize);
    EXPECT_FALSE(w->view().model().selectionActive());
    EXPECT_FALSE(w->view().model().selectionPresent());
    EXPECT_FALSE(enabled(*w, "cropButton"));
    EXPECT_EQ(boxText(*w, "widthBox"), "200") << "fixed size shows the stored size";
    EXPECT_EQ(w->focusWidget(), child<QLineEdit>(*w, "widthBox"));
}

TEST_F(CPreviewTest, CropStoresItsValuesAndFillsTheJob) {
    auto w = openFitted();
    gesture(*w, kDrawSmall);
    w->pressCrop();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Compares the whole set of names, so a crop that stores one value too many fails as well.
    EXPECT_EQ(storedNames(), sorted(kAlwaysStored));
    EXPECT_EQ(number("CropStyle"), 1);
    EXPECT_EQ(number("CropShowOptions"), 1);
    EXPECT_EQ(number("FileName"), 1);
    EXPECT_EQ(text("CustomPath"), defaultFolder());

    // The margin on the left comes off before scaling: (100 - 33) * 4000 / 933 gives 287, and 100
    // * 3000 / 700 gives 429. The size follows in the same way from 200 x 150 view pixels. Quality
    // 75 is the "High" entry, and cropAddSuffix is 1 because newName is chosen.
    const dialogs::CropJobValues v = w->jobValues();
    EXPECT_EQ(v.pictures, std::vector<std::string>{PictureStore::bigPhoto()});
    EXPECT_EQ(v.cropEnabled, 1);
    EXPECT_EQ(v.cropSource, PictureStore::bigPhoto());
    EXPECT_EQ(v.cropX, 287);
    EXPECT_EQ(v.cropY, 429);
    EXPECT_EQ(v.cropWidth, 857);
    EXPECT_EQ(v.cropHeight, 643);
    EXPECT_EQ(v.cropAddSuffix, 1);
    EXPECT_EQ(v.jpegQuality, 75);
    EXPECT_EQ(v.sameAsSource, 0);
    EXPECT_EQ(v.customFolder, defaultFolder());
}

TEST_F(CPreviewTest, CropTakesTheStripsChoices) {
    auto w = openFitted();
    child<QRadioButton>(*w, "sameAsSource")->click();
    child<QRadioButton>(*w, "sameName")->click();
    QComboBox* quality = child<QComboBox>(*w, "qualityList");
    quality->setCurrentIndex(3);
    // Qt sends activated when a user picks an entry, but not for setCurrentIndex(), so the test
    // has to send it itself. Entry 3 is quality 100.
    emit quality->activated(3);
    EXPECT_EQ(boxText(*w, "folderBox"), "");
    EXPECT_FALSE(enabled(*w, "browseButton"));
    gesture(*w, kDrawSmall);
    w->pressCrop();
    const dialogs::CropJobValues v = w->jobValues();
    EXPECT_EQ(v.sameAsSource, 1);
    EXPECT_EQ(v.customFolder, "");
    EXPECT_EQ(v.cropAddSuffix, 0);
    EXPECT_EQ(v.jpegQuality, 100);
    EXPECT_EQ(number("Overwrite"), 1);
    EXPECT_EQ(number("FileName"), 0);
    EXPECT_EQ(number("JpegQuality"), 100);
}

TEST_F(CPreviewTest, FixedSizeLargerThanThePictureIsStoredAsTypedAndCroppedToThePicture) {
    auto w = openFitted();
    chooseStyle(*w, CropStyle::FixedSize);
    child<QLineEdit>(*w, "widthBox")->setText("5000");
    child<QLineEdit>(*w, "heightBox")->setText("600");
    // One click places the fixed size. 5000 is wider than the picture, so the selection fills the
    // width from 33 to 966 wherever the click fell, and 600 rows take 140 view pixels. The store
    // keeps the typed 5000, while the job gets the 4000 there are.
    gesture(*w, {{100, 100}});
    EXPECT_EQ(w->view().model().selection(), (ViewRect{33, 100, 966, 240}));
    w->pressCrop();
    EXPECT_EQ(number("CropWidth"), 5000);
    EXPECT_EQ(number("CropHeight"), 600);
    EXPECT_EQ(number("CropStyle"), 3);
    const dialogs::CropJobValues v = w->jobValues();
    EXPECT_EQ(v.cropWidth, 4000);
    EXPECT_EQ(v.cropHeight, 600);
    EXPECT_EQ(v.cropX, 0);
}

TEST_F(CPreviewTest, CustomAspectIsStoredFromItsBoxes) {
    auto w = openFitted();
    chooseStyle(*w, CropStyle::KeepAspect);
    w->toolbar().chooseAspect(3);
    // Filled in without key presses. The crop must still store 7 and 5, so it cannot depend on
    // typing having taken place.
    child<QLineEdit>(*w, "aspectX")->setText("7");
    child<QLineEdit>(*w, "aspectY")->setText("5");
    gesture(*w, {{100, 100}, {300, 300}});
    w->pressCrop();
    EXPECT_EQ(number("CropAspect"), 3);
    EXPECT_EQ(number("CropAspectCustomX"), 7);
    EXPECT_EQ(number("CropAspectCustomY"), 5);
    // -12345 is what number() gives for a name that is not stored.
    EXPECT_EQ(number("CropWidth"), -12345) << "written only for fixed size";
}

TEST_F(CPreviewTest, CropWithoutASelectionDoesNothing) {
    auto w = open();
    // Called directly, because the crop button is disabled without a selection. The window has to
    // check for itself: it stays open and does not even create the settings root.
    w->pressCrop();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(rootExists());
}

TEST_F(CPreviewTest, CancelKeepsTheStoredPlaceAndToolbar) {
    // The window opens with KeepAspect from this value. The test then changes the style, draws and
    // resizes, and none of that may reach the store through reject().
    storeNumber("CropStyle", 2);
    storeNumber("CropPositionX", 10);
    auto w = openFitted();
    chooseStyle(*w, CropStyle::Free);
    gesture(*w, kDrawSmall);
    w->resize(500, 400);
    w->reject();
    EXPECT_EQ(sorted(storedNames()), sorted({"CropPositionX", "CropStyle"}));
    EXPECT_EQ(number("CropStyle"), 2);
    EXPECT_EQ(number("CropPositionX"), 10);
}

TEST_F(CPreviewTest, ReopensWhereCropLeftIt) {
    // The test screen is 800 wide, the window's narrowest.
    const QRect outer(0, 30, 800, 560);
    {
        auto w = open();
        // resize() takes the size without the frame, so the margins come off the outer size first.
        // They belong to the native window, which exists once the window has been shown. The
        // stored position and size are those of the outer rectangle.
        const QMargins m = w->windowHandle()->frameMargins();
        w->move(outer.topLeft());
        w->resize(outer.size().shrunkBy(m));
        ASSERT_EQ(w->frameGeometry(), outer);
        drawInMiddle(*w);
        w->pressCrop();
        EXPECT_EQ(number("CropPositionX"), 0);
        EXPECT_EQ(number("CropPositionY"), 30);
        EXPECT_EQ(number("CropWndWidth"), 800);
        EXPECT_EQ(number("CropWndHeight"), 560);
        EXPECT_EQ(number("CropWndMaximized"), 0);
    }
    {
        auto w = open();
        EXPECT_EQ(w->frameGeometry(), outer);
        EXPECT_FALSE(w->isMaximized());
        w->showMaximized();
        // Lets the maximised size arrive, so that the middle of the view is found at its final
        // size.
        QCoreApplication::processEvents();
        drawInMiddle(*w);
        w->pressCrop();
        EXPECT_EQ(number("CropWndMaximized"), 1);
        EXPECT_EQ(number("CropWndHeight"), 560) << "the size it returns to when restored";
    }
    auto w = open();
    EXPECT_TRUE(w->isMaximized());
}

TEST_F(CPreviewTest, WithoutAStoredPlaceItOpensCentredAtItsStartingSize) {
    // A stored 0 for the place and the width counts as nothing stored, so the window centres
    // itself instead of opening in the corner with no width.
    storeNumber("CropPositionX", 0);
    storeNumber("CropWndWidth", 0);
    auto w = open();
    const QRect screen = w->screen()->availableGeometry();
    const QMargins m = w->windowHandle()->frameMargins();
    EXPECT_EQ(w->frameGeometry().center(), screen.center());
    // The starting 900 is the width inside the frame, while the screen limits the outer width. On
    // a screen 800 wide the result is therefore 800. The height of 680 below is again without the
    // frame.
    EXPECT_EQ(w->frameGeometry().width(), std::min(900 + m.left() + m.right(), screen.width()));
    EXPECT_EQ(w->height(), 680);
}

TEST_F(CPreviewTest, AStoredPlaceOffTheScreenIsBroughtBack) {
    // An x of 5000 lies beyond the test screen, 800 wide, and a width of 3000 is more than it can
    // hold, so both must be corrected. The height of 500 fits, frame included, and has to be kept.
    storeNumber("CropPositionX", 5000);
    storeNumber("CropPositionY", 20);
    storeNumber("CropWndWidth", 3000);
    storeNumber("CropWndHeight", 500);
    auto w = open();
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w->frameGeometry()))
        << w->frameGeometry().x() << "," << w->frameGeometry().width();
    EXPECT_EQ(w->frameGeometry().height(), 500);
}

TEST_F(CPreviewTest, LessOptionsGivesTheStripsHeightToThePicture) {
    auto w = open();
    w->resize(800, 700);
    QPushButton* button = child<QPushButton>(*w, "optionsButton");
    QGroupBox* frame = child<QGroupBox>(*w, "pictureFrame");
    const int frameHeight = frame->height();
    const int viewHeight = w->view().height();
    // The strip's height and 8 more pixels are what hiding it sets free. The frame and the view
    // inside it both have to grow by exactly this much, and the frame has to shrink back by it.
    const int stripBox = w->fileOptions().height() + 8;
    button->click();
    EXPECT_EQ(button->text(), ">> &More options");
    EXPECT_FALSE(w->fileOptions().isVisible());
    EXPECT_EQ(frame->height(), frameHeight + stripBox);
    EXPECT_EQ(w->view().height(), viewHeight + stripBox);
    // QRect::bottom() is one less than top plus height, hence the + 1. With the strip hidden the
    // toolbar ends 10 pixels above the window's lower edge; with it shown, the strip ends 4 above.
    EXPECT_EQ(w->toolbar().geometry().bottom() + 1, w->height() - 10);
    button->click();
    EXPECT_EQ(button->text(), "<< &Less options");
    EXPECT_TRUE(w->fileOptions().isVisible());
    EXPECT_EQ(frame->height(), frameHeight);
    EXPECT_EQ(w->fileOptions().geometry().bottom() + 1, w->height() - 4);

    // Hides the strip a second time, so that the crop stores 0 and the next window opens without
    // it.
    button->click();
    drawInMiddle(*w);
    w->pressCrop();
    EXPECT_EQ(number("CropShowOptions"), 0);
    auto reopened = open();
    EXPECT_FALSE(reopened->fileOptions().isVisible());
}

TEST_F(CPreviewTest, ResizingTheWindowKeepsTheSelectionOverTheSamePicturePixels) {
    auto w = open();
    w->resize(800, 700);
    const QPoint c = w->view().rect().center();
    // Uneven offsets make a selection of 243 x 131 that is not centred, so a resize that merely
    // put it back in the middle would be noticed.
    gesture(*w, {c - QPoint(150, 70), c + QPoint(93, 61)});
    const ViewRect before = w->view().model().selection();
    // jobValues() can be read before the crop is pressed. Its picture pixels are the measure here,
    // since the view coordinates change with the window.
    const auto corner = w->jobValues();
    const QString shownW = boxText(*w, "widthBox");
    const QString shownH = boxText(*w, "heightBox");
    // Goes lower, higher and then lower still, comparing with the values from before the first
    // resize. Rounding errors that add up from one resize to the next would show.
    for (const QSize size : {QSize(800, 500), QSize(800, 760), QSize(800, 420)}) {
        w->resize(size);
        const auto v = w->jobValues();
        EXPECT_EQ(v.cropX, corner.cropX);
        EXPECT_EQ(v.cropY, corner.cropY);
        EXPECT_EQ(boxText(*w, "widthBox"), shownW);
        EXPECT_EQ(boxText(*w, "heightBox"), shownH);
        EXPECT_TRUE(w->view().model().showsHighlight());
    }
    // Back at its size the selection is where it was; the size fractions'
    // rounding may add a pixel to its width or height.
    w->resize(800, 700);
    const ViewRect after = w->view().model().selection();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_NEAR(after.width(), before.width(), 1);
    EXPECT_NEAR(after.height(), before.height(), 1);
}

TEST_F(CPreviewTest, UnreadablePictureLeavesOnlyCancel) {
    const std::string bad = dir.file("broken.jpg");
    writeFile(bad, "not a picture at all");
    auto w = open({bad});
    // The failure is reported once, while the window opens. Asserting the count also protects the
    // access to the first message below.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("Cannot read picture file"), std::string::npos);
    EXPECT_FALSE(w->view().model().hasPicture());
    EXPECT_EQ(w->windowTitle(), "Lumetra Pro - Cropbroken.jpg");
    // Without a picture the gesture must leave no selection, and pressCrop() must neither close
    // the window nor enable a crop in the job.
    gesture(*w, {{10, 10}, {100, 100}});
    EXPECT_FALSE(enabled(*w, "cropButton"));
    w->pressCrop();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->jobValues().cropEnabled, 0);
}

TEST_F(CPreviewTest, ViewShowsThePictureOnWhiteAndDarkensAroundTheSelection) {
    auto w = openFitted();
    const QImage& shown = w->view().viewImage();
    const qreal r = shown.devicePixelRatio();
    // Positions are given in view pixels, while the images hold device pixels, so both are scaled
    // by the same ratio.
    const auto at = [&](const QImage& img, int x, int y) { return img.pixelColor(int(x * r), int(y * r)); };
    // x = 10 lies in the left margin, which is 33 wide; x = 500 lies on the picture.
    EXPECT_EQ(at(shown, 10, 350), QColor(Qt::white));
    EXPECT_NE(at(shown, 500, 350), QColor(Qt::white));

    gesture(*w, kDrawSmall);
    const QImage painted = w->view().grab().toImage();
    // (200, 180) is within the selection of 100 to 300 by 100 to 250. (700, 500) is outside it but
    // still on the picture, where red is about 182 and should be painted as about 36. The
    // tolerance of 2 takes up rounding.
    const QColor inside = at(painted, 200, 180);
    const QColor outside = at(painted, 700, 500);
    const QColor outsidePlain = at(shown, 700, 500);
    EXPECT_EQ(inside, at(shown, 200, 180)) << "the selection is shown as it is";
    EXPECT_NEAR(outside.red(), outsidePlain.red() / 5, 2) << "outside is darkened to a fifth";
    EXPECT_NEAR(outside.blue(), outsidePlain.blue() / 5, 2);
}

TEST_F(CPreviewTest, ResizingShowsAQuickPictureThenTheCarefulOne) {
    auto w = openFitted();
    const CFrameWndEx& view = w->view();
    const dialogs::ViewRect a = view.model().pictureArea();
    // Scales the same decoded picture into the same area, to have the finished result at hand for
    // comparison.
    const auto careful =
        dialogs::buildCropViewImages(view.decoded(), 1000, 700, {a.left, a.top, a.right, a.bottom}).plain;
    // Compares 19 rows, one in 37, and 3000 bytes of each, which is 1000 pixels of three bytes;
    // padding at the end of a row is left out. The view is asked for its image on each try,
    // because the picture it shows changes while the test waits.
    const auto matches = [&] {
        const QImage& shown = view.viewImage();
        for (int y = 0; y < 700; y += 37)
            if (std::memcmp(shown.constScanLine(y), careful.row(y), 3000) != 0)
                return false;
        return true;
    };
    // Keeps handling events while it waits, for up to two seconds, so the window can still do its
    // delayed work. A plain sleep would hold that up.
    EXPECT_TRUE(QTest::qWaitFor(matches, 2000)) << "the careful scaling follows the resize";
}

TEST_F(CPreviewTest, TurnedPhotoIsShownUprightAndHandsOverTheSelectionAsShown) {
    // Stored 400 x 300, tagged to be shown turned right: 300 x 400 upright.
    const std::string path = dir.file("turned.jpg");
    {
        // The test photo is written with a user interface of its own, which keeps its messages out
        // of the fixture's record.
        platform::ScriptedUserInterface quiet;
        engine::CFileManager files(quiet);
        engine::PictureRecord record;
        record.image = imaging::Image::rgb(400, 300);
        record.format = imaging::kFormatJpeg;
        ASSERT_TRUE(files.WritePicture(path, record));
    }
    // The "#" makes exiftool take 6 as the raw tag value, and -overwrite_original leaves no backup
    // copy in the folder. The tag is added after writing, so the stored pixels remain 400 x 300.
    ASSERT_EQ(platform::runAndWait("exiftool", {"-q", "-overwrite_original", "-Orientation#=6", path}), 0);
    auto w = open({path});
    w->view().resize(1000, 700);
    EXPECT_EQ(w->view().orientation(), 6);
    EXPECT_EQ(w->view().decoded().width, 300);
    EXPECT_EQ(w->view().decoded().height, 400);
    // The upright photo is smaller than the view and is not enlarged: (1000 - 300) / 2 is 350 and
    // (700 - 400) / 2 is 150. One view pixel is therefore one picture pixel, and a drag of 100 x
    // 120 reads the same in the boxes.
    EXPECT_EQ(w->view().model().pictureArea(), (ViewRect{350, 150, 650, 550}));
    gesture(*w, {{350, 150}, {450, 270}});
    EXPECT_EQ(boxText(*w, "widthBox"), "100");
    EXPECT_EQ(boxText(*w, "heightBox"), "120");
    w->pressCrop();
    // The crop takes the upright top-left 100 x 120 as it was drawn.
    const dialogs::CropJobValues v = w->jobValues();
    EXPECT_EQ(v.cropX, 0);
    EXPECT_EQ(v.cropY, 0);
    EXPECT_EQ(v.cropWidth, 100);
    EXPECT_EQ(v.cropHeight, 120);
}

// The window fits a 1280 x 900 screen at twice the scale. Qt reads the scale
// when it starts, so this runs again in a child with that screen.
TEST(CPreviewScreen, FitsA1280x900ScreenAtDoubleScale) {
    // Set in the child alone, which does the real checks here and returns. Without this return the
    // child would start a child of its own, and so on.
    if (std::getenv("LUMETRA_CROP_SCREEN_CHILD")) {
        // This test has no fixture, so it makes its own home and configuration folder. The
        // variables must be in place before the settings are first opened.
        testing_support::TempDir home;
        testing_support::ScopedEnv h("HOME", home.str());
        testing_support::ScopedEnv cfg("LUMETRA_PRO_CONFIG_DIR", home.str() + "/cfg");
        platform::ScriptedUserInterface ui;
        // First with nothing stored, then with a stored window of 1200 x 1000, far larger than the
        // screen. It must fit both times.
        for (const bool stored : {false, true}) {
            if (stored) {
                // Goes out of scope before the window below is built and reads these values.
                settings::CMyRegistry reg;
                ASSERT_TRUE(reg.openForWriting());
                reg.writeNumber("CropWndWidth", std::uint32_t{1200});
                reg.writeNumber("CropWndHeight", std::uint32_t{1000});
                reg.writeNumber("CropPositionX", std::uint32_t{40});
            }
            CPreview w({PictureStore::bigPhoto()}, ui);
            w.show();
            const QRect screen = w.screen()->availableGeometry();
            // 1280 x 900 device pixels at a scale of 2. If this fails, the child did not get its
            // screen and the checks below prove nothing.
            EXPECT_EQ(screen.size(), QSize(640, 450));
            EXPECT_TRUE(screen.contains(w.frameGeometry())) << stored;
            EXPECT_LE(w.minimumWidth(), screen.width());
            EXPECT_LE(w.minimumHeight(), screen.height());
            EXPECT_GT(w.view().height(), 0);
            EXPECT_LE(w.fileOptions().geometry().right(), w.width());
            EXPECT_LE(w.toolbar().geometry().right(), w.width());
        }
        return;
    }
    testing_support::TempDir dir;
    const std::string screens = dir.file("screens.json");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the child reads it. The folder has to last until the child has ended.
    std::ofstream(screens) << R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":900}]})";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The variables are set after the fork, so the parent's environment stays as it was. execl()
    // replaces the child with the same program, limited to this test. It returns only on failure;
    // _exit() then ends the child with 127, without running the exit handlers and destructors it
    // copied from the parent.
    if (child == 0) {
        ::setenv("LUMETRA_CROP_SCREEN_CHILD", "1", 1);
        ::setenv("QT_SCALE_FACTOR", "2", 1);
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 1);
        ::execl("/proc/self/exe", "crop-screen-test", "--gtest_filter=CPreviewScreen.*", nullptr);
        ::_exit(127);
    }
    int status = 0;
    // Waiting here also keeps the screen file alive for as long as the child runs. A child that
    // crashed fails the next assertion, and one with failed checks ends with a status other than
    // 0.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's output tells what did not fit";
}

} // namespace
