/*
 * Drives the caption and frame dialog by the object names of its controls and checks the result in
 * the options, the settings store and the preview's pixels. Control tests pass an empty file list,
 * while preview tests first write small pictures into the fixture's temporary folder. Answers for
 * the colour and file choosers are queued in ui before the clicks and used up in click order.
 * Several controls work only after the mark switch, mark kind or frame box that enables them has
 * been clicked, so the order of clicks within a test matters.
 */
#include "dialogs/caption/CCaption.h"

#include "DialogFixture.h"
#include "dialogs/widgets/CEditBoxEx.h"
#include "dialogs/widgets/ColourSwatch.h"
#include "dialogs/widgets/PictureView.h"
#include "dialogs/widgets/SpinArrows.h"
#include "engine/BatchJob.h"
#include "platform/folders/UserFolders.h"

#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QToolButton>

using testing_support::kQualityRadios;

namespace {

// Controls of the text mark. They and kGraphicControls are enabled in turn, depending on the mark
// kind, and both groups are disabled while the mark is switched off.
const std::initializer_list<const char*> kTextControls = {"captionText", "fontList",   "sizeList",
                                                          "styleList",   "textColour", "textColourMore"};
const std::initializer_list<const char*> kGraphicControls = {"transparency", "transparencySpin",
                                                             "graphicPath", "graphicBrowse"};

class CCaptionTest : public testing_support::DialogFixture {
protected:
    // Writes a PNG of one plain colour, so that a differing pixel in a preview must come from a
    // mark, a frame or the surroundings. A failed save is reported with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    std::string picture(const char* name, int w, int h, QColor colour = QColor(40, 90, 160)) {
        QImage img(w, h, QImage::Format_RGB888);
        img.fill(colour);
        const std::string path = dir.file(name);
        EXPECT_TRUE(img.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    static QComboBox* list(const QWidget& dlg, const char* name) { return child<QComboBox>(dlg, name); }
    // Left and Up both mean the first arrow of a bar, Right and Down the second. The caller picks
    // the word that suits the bar's direction; the bar itself is not asked.
    static void clickArrow(const QWidget& dlg, const char* spin, dialogs::SpinArrow arrow) {
        auto* bar = child<dialogs::SpinArrows>(dlg, spin);
        const bool first = arrow == dialogs::SpinArrow::Left || arrow == dialogs::SpinArrow::Up;
        (first ? bar->firstArrow() : bar->secondArrow())->click();
    }
    // Gives a reference, not a copy, so tests call it again after a change in the dialog.
    static const QImage& preview(const QWidget& dlg) {
        return child<dialogs::PictureView>(dlg, "previewView")->picture();
    }
    /// Pixels of the preview in the text colour (near orange), a sign of the text.
    static int orangePixels(const QImage& img, QRect area) {
        // QRect's bottom() and right() are the last row and column inside the area, hence the <=
        // in both loops.
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // The default text colour 0x0080FF keeps red in its lowest byte: red 255, green
                // 128, blue 0, which passes all four limits. The limits leave room for smoothed
                // glyph edges. The backgrounds of the preview test, with red 20, fail the first
                // one.
                n += c.red() > 200 && c.green() > 90 && c.green() < 170 && c.blue() < 60;
            }
        return n;
    }
};

} // namespace

TEST_F(CCaptionTest, FirstRunStateAndWhatItsOkStores) {
    CCaption dlg(ui, {picture("a.png", 640, 480)});
    EXPECT_TRUE(dlg.firstRun());
    EXPECT_EQ(dlg.windowTitle(), "Lumetra Pro - Caption & Frame");
    EXPECT_TRUE(check(dlg, "markEnable")->isChecked());
    EXPECT_TRUE(radio(dlg, "markText")->isChecked());
    EXPECT_EQ(box(dlg, "captionText")->text(), "Copyright YYYY Sample Text");
    // Arial is drawn with its metric-compatible face here.
    EXPECT_EQ(list(dlg, "fontList")->currentText(), "Liberation Sans");
    EXPECT_EQ(list(dlg, "sizeList")->currentText(), "22");
    EXPECT_EQ(list(dlg, "styleList")->currentText(), "Bold");
    EXPECT_EQ(child<dialogs::ColourSwatch>(dlg, "textColour")->colour(), 0x0080FFu);
    EXPECT_EQ(list(dlg, "positionList")->currentText(), "Bottom right");
    EXPECT_EQ(box(dlg, "marginX")->text(), "25");
    EXPECT_EQ(box(dlg, "marginY")->text(), "25");
    EXPECT_EQ(box(dlg, "transparency")->text(), "50");
    EXPECT_TRUE(allEnabled(dlg, kGraphicControls, false));
    EXPECT_TRUE(allEnabled(dlg, kTextControls, true));
    // A frame that is switched off still shows its width of 10, greyed, and OK stores it with the
    // frame's switch at 0.
    for (const char* frame : {"inner", "outer"}) {
        EXPECT_FALSE(check(dlg, (std::string(frame) + "Enable").c_str())->isChecked()) << frame;
        EXPECT_EQ(box(dlg, (std::string(frame) + "Width").c_str())->text(), "10") << frame;
        EXPECT_FALSE(child<QWidget>(dlg, (std::string(frame) + "Width").c_str())->isEnabled()) << frame;
    }
    EXPECT_EQ(checked(dlg, kQualityRadios), std::vector<std::string>{"qualityHigh"});
    EXPECT_EQ(checked(dlg, {"sameAsSource", "customFolder", "sameName", "newName"}),
              (std::vector<std::string>{"customFolder", "newName"}));
    EXPECT_EQ(box(dlg, "folderBox")->text(), "Pictures/Lumetra Pro");
    EXPECT_FALSE(rootExists()) << "opening never writes";

    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // Font size and style are stored as positions in their lists, not as values: 9 is the entry
    // "22" and 1 is "Bold". The blank at the end of "CaptionFontStyle " belongs to the name, as it
    // does in "CaptionGraphPath "; without it the lookup would ask for a different value.
    const std::pair<const char*, std::int64_t> numbers[] = {
        {"CaptionCheckMark", 1},
        {"CaptionMark", 1},
        {"CaptionFontSize", 9},
        {"CaptionFontStyle ", 1},
        {"CaptionFontColor", 0x0080FF},
        {"Transparency", 50},
        {"CaptionTextPosition", 5},
        {"CaptionXPos", 25},
        {"CaptionYPos", 25},
        {"CaptionCheckInner", 0},
        {"CaptionIFrameWidth", 10},
        {"CaptionIFrameColor", 0},
        {"CaptionCheckOuter", 0},
        {"CaptionOFrameWidth", 10},
        {"CaptionOFrameColor", 0xC08000},
        {"JpegQuality", 75},
        {"Overwrite", 0},
        {"FileName", 1},
    };
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(number(name), value) << name;
    EXPECT_EQ(text("CaptionText"), "Copyright YYYY Sample Text");
    EXPECT_EQ(text("CaptionFont"), "Liberation Sans");
    EXPECT_EQ(text("CaptionGraphPath "), "");
    EXPECT_EQ(text("CustomPath"), defaultFolder());

    // The job receives the resolved values instead of list positions: size 22 and weight 700 for
    // bold.
    engine::BatchJob job;
    dlg.options().applyTo(job);
    EXPECT_EQ(job.caption.fontSize, 22);
    EXPECT_EQ(job.caption.fontWeight, 700);
    EXPECT_EQ(job.caption.text, "Copyright YYYY Sample Text");
}

TEST_F(CCaptionTest, ControlsAreEnabledByTheMarkSwitchKindPositionAndFrames) {
    CCaption dlg(ui, {});
    // The engine's position constants serve directly as list indexes, so the list's order must
    // match them.
    list(dlg, "positionList")->setCurrentIndex(engine::kTopCenter);
    EXPECT_FALSE(allEnabled(dlg, {"marginX", "marginXSpin"}, true)) << "centred: no x margin";
    EXPECT_TRUE(allEnabled(dlg, {"marginY", "marginYSpin"}, true));
    list(dlg, "positionList")->setCurrentIndex(engine::kTopLeft);
    EXPECT_TRUE(allEnabled(dlg, {"marginX", "marginXSpin"}, true));
    // The margin was only greyed while the mark was centred; its value has to come back untouched.
    EXPECT_EQ(box(dlg, "marginX")->text(), "25");

    radio(dlg, "markGraphics")->click();
    EXPECT_TRUE(allEnabled(dlg, kGraphicControls, true));
    EXPECT_TRUE(allEnabled(dlg, kTextControls, false));

    // Switched off while graphics is chosen, so the graphic controls must go grey too and the text
    // controls must not come alive.
    check(dlg, "markEnable")->click();
    EXPECT_TRUE(allEnabled(dlg, kGraphicControls, false));
    EXPECT_TRUE(allEnabled(dlg, kTextControls, false));
    EXPECT_TRUE(allEnabled(
        dlg, {"markGraphics", "markText", "positionList", "marginX", "marginXSpin", "marginY", "marginYSpin"},
        false));
    // The switch has to come first: click() on a disabled radio does nothing.
    check(dlg, "markEnable")->click();
    radio(dlg, "markText")->click();
    EXPECT_TRUE(allEnabled(dlg, kTextControls, true));
    EXPECT_TRUE(allEnabled(dlg, {"positionList", "marginX", "marginY"}, true));

    for (const char* frame : {"inner", "outer"}) {
        // The names are kept in strings of their own because the c_str() pointers passed below
        // must stay valid during the calls.
        const std::string p(frame), width = p + "Width", colour = p + "Colour", more = p + "ColourMore";
        check(dlg, (p + "Enable").c_str())->click();
        EXPECT_TRUE(allEnabled(dlg, {width.c_str(), colour.c_str(), more.c_str()}, true)) << frame;
        check(dlg, (p + "Enable").c_str())->click();
        EXPECT_TRUE(allEnabled(dlg, {width.c_str(), colour.c_str(), more.c_str()}, false)) << frame;
    }
}

// An arrow moves the mark the way it points, so its effect on the number depends on the edge the
// margin is measured from. For a right-hand mark, Right lowers the margin from 25 to 20; for a top
// mark, Down raises it from 25 to 30, and for a bottom mark it lowers it back to 25.
TEST_F(CCaptionTest, SpinArrowsStepTheBoxesByFive) {
    CCaption dlg(ui, {});
    list(dlg, "positionList")->setCurrentIndex(engine::kTopRight);
    using dialogs::SpinArrow;
    clickArrow(dlg, "marginXSpin", SpinArrow::Right);
    EXPECT_EQ(box(dlg, "marginX")->text(), "20") << "right arrow moves a right mark right";
    box(dlg, "marginX")->selectAll();
    QTest::keyClicks(box(dlg, "marginX"), "0");
    // At 0 the mark already touches the edge. A further step must stop there and not go to -5, and
    // the next step back gives exactly 5.
    clickArrow(dlg, "marginXSpin", SpinArrow::Right);
    EXPECT_EQ(box(dlg, "marginX")->text(), "0");
    EXPECT_EQ(dlg.options().marginX, 0);
    clickArrow(dlg, "marginXSpin", SpinArrow::Left);
    EXPECT_EQ(box(dlg, "marginX")->text(), "5");

    clickArrow(dlg, "marginYSpin", SpinArrow::Down);
    EXPECT_EQ(box(dlg, "marginY")->text(), "30") << "down moves a top mark down";
    list(dlg, "positionList")->setCurrentIndex(engine::kBottomLeft);
    clickArrow(dlg, "marginYSpin", SpinArrow::Down);
    EXPECT_EQ(box(dlg, "marginY")->text(), "25");
    EXPECT_EQ(dlg.options().marginY, 25);

    // The transparency arrows are disabled for a text mark. The box shows transparency but the
    // options hold opacity, its complement to 100: 55 in the box is 45 in the options.
    radio(dlg, "markGraphics")->click();
    clickArrow(dlg, "transparencySpin", SpinArrow::Up);
    EXPECT_EQ(box(dlg, "transparency")->text(), "55");
    EXPECT_EQ(dlg.options().opacity, 45);
    clickArrow(dlg, "transparencySpin", SpinArrow::Down);
    clickArrow(dlg, "transparencySpin", SpinArrow::Down);
    EXPECT_EQ(box(dlg, "transparency")->text(), "45");
    EXPECT_EQ(dlg.options().opacity, 55);
}

TEST_F(CCaptionTest, TypedValuesReachTheOptions) {
    CCaption dlg(ui, {});
    radio(dlg, "markGraphics")->click();
    QLineEdit* transparency = box(dlg, "transparency");
    transparency->clear();
    // The third digit would make 150, so it is refused and 15 remains, which is an opacity of 85.
    QTest::keyClicks(transparency, "150");
    EXPECT_EQ(transparency->text(), "15") << "a value above 100 cannot be typed";
    EXPECT_EQ(dlg.options().opacity, 85);

    QLineEdit* x = box(dlg, "marginX");
    x->selectAll();
    // The letter is refused and the 7 replaces the selected 25.
    QTest::keyClicks(x, "7a");
    EXPECT_EQ(x->text(), "7");
    EXPECT_EQ(dlg.options().marginX, 7);
    // The frame has to be switched on before typing, since a disabled box takes no keys.
    check(dlg, "innerEnable")->click();
    QLineEdit* width = box(dlg, "innerWidth");
    width->selectAll();
    QTest::keyClicks(width, "3");
    EXPECT_EQ(dlg.options().inner.width, 3);
    // The graphics mark has greyed these text controls. Setting them from code still works, and OK
    // must store them although the other kind of mark is in use.
    box(dlg, "captionText")->setText("Hello");
    list(dlg, "sizeList")->setCurrentIndex(0);
    list(dlg, "styleList")->setCurrentIndex(2);

    dlg.accept();
    EXPECT_EQ(text("CaptionText"), "Hello");
    // The value named Transparency holds the opacity: the box says 15, the store gets 100 - 15 =
    // 85. Writing the box's number instead would invert the setting at the next start.
    EXPECT_EQ(number("Transparency"), 85);
    EXPECT_EQ(number("CaptionXPos"), 7);
    EXPECT_EQ(number("CaptionIFrameWidth"), 3);
    EXPECT_EQ(number("CaptionCheckInner"), 1);
    EXPECT_EQ(number("CaptionFontSize"), 0);
    EXPECT_EQ(number("CaptionFontStyle "), 2);
    // 0 stands for the graphics mark; the first run stores 1 for text.
    EXPECT_EQ(number("CaptionMark"), 0);
}

TEST_F(CCaptionTest, ColourChoosersStartFromTheColourShown) {
    CCaption dlg(ui, {});
    check(dlg, "innerEnable")->click();
    // One answer per click below: text, inner frame (cancelled), outer frame. The bytes within
    // each colour differ, so a swap of red and blue would not go unnoticed.
    ui.colourAnswers = {0x112233, std::nullopt, 0x445566};
    button(dlg, "textColourMore")->click();
    button(dlg, "innerColourMore")->click();
    check(dlg, "outerEnable")->click();
    button(dlg, "outerColourMore")->click();
    EXPECT_EQ(ui.colourStarts, (std::vector<std::uint32_t>{0x0080FF, 0x000000, 0xC08000}));
    EXPECT_EQ(child<dialogs::ColourSwatch>(dlg, "textColour")->colour(), 0x112233u);
    EXPECT_EQ(child<dialogs::ColourSwatch>(dlg, "innerColour")->colour(), 0x000000u) << "cancelled";
    EXPECT_EQ(dlg.options().outer.colour, 0x445566u);
    dlg.accept();
    EXPECT_EQ(number("CaptionFontColor"), 0x112233);
    EXPECT_EQ(number("CaptionOFrameColor"), 0x445566);
}

// A stored name is matched as a beginning, ignoring case, so "dejavu sans m" finds "DejaVu Sans
// Mono". Times New Roman is shown as its substitute face. The options take the family shown, not
// the stored text. The test relies on these fonts being installed.
TEST_F(CCaptionTest, StoredFontSelectsTheFirstFamilyItBegins) {
    const std::pair<const char*, const char*> cases[] = {
        {"DejaVu Serif", "DejaVu Serif"},
        {"dejavu sans m", "DejaVu Sans Mono"},
        {"Times New Roman", "Liberation Serif"},
    };
    for (const auto& [stored, shown] : cases) {
        storeText("CaptionFont", stored);
        CCaption dlg(ui, {});
        EXPECT_EQ(list(dlg, "fontList")->currentText(), shown) << stored;
        EXPECT_EQ(dlg.options().fontFace, shown) << stored;
    }
}

TEST_F(CCaptionTest, PreviewShowsTheMarksCornerAtActualPixels) {
    // Left half dark blue, right half green: the corner shown tells which half.
    QImage img(1200, 800, QImage::Format_RGB888);
    // The halves meet at x = 600, so one pixel's colour tells which end of the picture was cut
    // out.
    img.fill(QColor(20, 20, 120));
    for (int y = 0; y < 800; ++y)
        for (int x = 600; x < 1200; ++x)
            img.setPixelColor(x, y, QColor(20, 160, 20));
    const std::string path = dir.file("big.png");
    ASSERT_TRUE(img.save(QString::fromStdString(path)));

    CCaption dlg(ui, {path});
    const QImage& shown = preview(dlg);
    ASSERT_FALSE(shown.isNull());
    // Copied by value, because the size is still needed after the preview has been redrawn.
    const QSize box = shown.size();
    EXPECT_EQ(dlg.preview().cutoutRect().width(), box.width()) << "not scaled: as large as the box";
    // A cutout at the right edge starts at the picture's width minus its own: one 300 wide would
    // start at 900.
    EXPECT_EQ(dlg.preview().cutoutRect().left, 1200 - box.width());
    EXPECT_EQ(shown.pixelColor(box.width() / 2, 5), QColor(20, 160, 20)) << "the right half";
    // The limit of 30 pixels only proves that text is there; the exact count depends on how the
    // font is drawn.
    EXPECT_GT(orangePixels(shown, QRect(QPoint(box.width() / 2, box.height() / 2), box)), 30)
        << "the text in the bottom right";

    list(dlg, "positionList")->setCurrentIndex(engine::kTopLeft);
    EXPECT_EQ(dlg.preview().cutoutRect().left, 0);
    EXPECT_EQ(preview(dlg).pixelColor(box.width() - 5, box.height() - 5), QColor(20, 20, 120))
        << "the left half";
    EXPECT_GT(orangePixels(preview(dlg), QRect(QPoint(0, 0), box / 2)), 30) << "the text in the top left";

    check(dlg, "markEnable")->click();
    // Neither background colour counts as orange, so the count must be exactly 0 once the mark is
    // gone.
    EXPECT_EQ(orangePixels(preview(dlg), QRect(QPoint(0, 0), box)), 0) << "no mark";
}

TEST_F(CCaptionTest, ASmallPictureIsPreviewedWholeOnWhite) {
    CCaption dlg(ui, {picture("small.png", 30, 20, QColor(0, 0, 255))});
    // The mark is switched off so that its text cannot cover the pixels checked below.
    check(dlg, "markEnable")->click();
    const QImage& shown = preview(dlg);
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(0, 0, 255));
    // The last pixel of a 30 by 20 picture is (29, 19). The two points after it lie just outside,
    // at x = 30 and y = 20, and would be blue if the picture were enlarged to fill the box.
    EXPECT_EQ(shown.pixelColor(29, 19), QColor(0, 0, 255));
    EXPECT_EQ(shown.pixelColor(30, 5), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(5, 20), QColor(Qt::white));
}

TEST_F(CCaptionTest, GraphicChooserStartsInThePicturesThenTheLastGraphicsFolderAndDropsAnUnreadableOne) {
    const std::string logo = picture("logo.png", 12, 8, Qt::white);
    // The name ends like a picture's but the content is text, so the dialog has to look into the
    // file to refuse it.
    writeFile(dir.file("notes.png"), "no picture");
    CCaption dlg(ui, {picture("a.png", 100, 80)});
    radio(dlg, "markGraphics")->click();
    ui.fileAnswers = {logo, std::nullopt, dir.file("notes.png")};
    button(dlg, "graphicBrowse")->click();
    EXPECT_EQ(box(dlg, "graphicPath")->text().toStdString(), logo);
    EXPECT_EQ(dlg.options().graphicPath, logo);
    EXPECT_EQ(box(dlg, "graphicPath")->toolTip().toStdString(), logo);
    // Stops the test here if no chooser was opened, since the next lines read the first element.
    ASSERT_EQ(ui.fileStartFolders.size(), 1u);
    EXPECT_EQ(ui.fileStartFolders[0], platform::picturesFolder());
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the filter open.
    EXPECT_EQ(ui.fileFilters[0].rfind("All supported formats (*.jpg ", 0), 0u) << ui.fileFilters[0];

    button(dlg, "graphicBrowse")->click();
    EXPECT_EQ(ui.fileStartFolders.back(), dir.str()) << "where the last graphic came from";
    EXPECT_EQ(dlg.options().graphicPath, logo) << "cancelled";
    // An unreadable choice clears the earlier logo, unlike the cancelled chooser before it, which
    // kept it.
    button(dlg, "graphicBrowse")->click();
    EXPECT_EQ(dlg.options().graphicPath, "") << "not a picture";
    EXPECT_EQ(box(dlg, "graphicPath")->text(), "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CCaptionTest, FullScreenPreviewShowsTheSelectionFromTheFirstPicture) {
    // The widths differ, so the 100 measured below also proves that the first picture is on show.
    const std::vector<std::string> files{picture("1.png", 100, 80), picture("2.png", 60, 40)};
    CCaption dlg(ui, files);
    dlg.show();
    button(dlg, "fullScreenButton")->click();
    // QPointer becomes null when the window is destroyed, so the pointer can be tested safely
    // after the second preview has opened.
    QPointer<CFullPreview> first = dlg.fullPreview();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mode(), CFullPreview::Mode::Caption);
    EXPECT_EQ(first->currentIndex(), 0u);
    EXPECT_EQ(first->pictureRect().width(), 100);

    // Frames switched on in the dialog show at once, around the whole picture.
    check(dlg, "outerEnable")->click();
    // The default outer frame of 10 is added on both sides: 100 + 2 * 10 = 120.
    EXPECT_EQ(first->pictureRect().width(), 120);

    QTest::mouseDClick(child<QWidget>(dlg, "previewView"), Qt::LeftButton);
    // Lets pending events run before the earlier window is expected to be gone.
    QApplication::processEvents();
    EXPECT_FALSE(first) << "the earlier one closes";
    ASSERT_TRUE(dlg.fullPreview());
    dlg.reject();
}

// The emptied box is also what gets stored: the default folder shown before the click must not end
// up in CustomPath.
TEST_F(CCaptionTest, SameAsSourceStoresAnEmptyCustomPath) {
    CCaption dlg(ui, {});
    radio(dlg, "sameAsSource")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "");
    EXPECT_TRUE(allEnabled(dlg, {"folderBox", "browseButton"}, false));
    dlg.accept();
    EXPECT_EQ(number("Overwrite"), 1);
    EXPECT_EQ(text("CustomPath"), "");
}
