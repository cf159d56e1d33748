/*
 * Checks the caption settings model without a window. The fixture tests follow the values from the
 * store through load() into the fields, back out through store(), and on into a batch job with
 * applyTo(). load() returns false while the store has no root and then fills in the first-run
 * state; once a root exists, each value is judged by itself. The remaining tests cover rules that
 * need no store: which controls are enabled, how arrows step the margins and the opacity, and how
 * typed transparency is converted.
 */
#include "dialogs/models/CaptionOptions.h"

#include "OptionsFixture.h"
#include "engine/BatchJob.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using dialogs::CaptionOptions;
using dialogs::SpinArrow;

namespace {

class CaptionOptionsTest : public testing_support::OptionsFixture {};

// Two of these names, for the font style and the graphic path, end in a space. The space is part
// of the stored name, so trimming it would look up a different value. The last four are output
// values that other dialogs store as well.
const std::vector<std::string> kCaptionValues{"CaptionCheckMark",   "CaptionMark",
                                              "CaptionText",        "CaptionFont",
                                              "CaptionFontSize",    "CaptionFontStyle ",
                                              "CaptionFontColor",   "CaptionGraphPath ",
                                              "Transparency",       "CaptionTextPosition",
                                              "CaptionXPos",        "CaptionYPos",
                                              "CaptionCheckInner",  "CaptionIFrameWidth",
                                              "CaptionIFrameColor", "CaptionCheckOuter",
                                              "CaptionOFrameWidth", "CaptionOFrameColor",
                                              "JpegQuality",        "Overwrite",
                                              "CustomPath",         "FileName"};

} // namespace

TEST_F(CaptionOptionsTest, FirstRunIsOrangeBoldSampleTextBottomRightWithoutFrames) {
    CaptionOptions o;
    // A value that differs from the first-run one shows that load() resets the fields even though
    // it returns false.
    o.markEnabled = 0;
    EXPECT_FALSE(o.load());
    EXPECT_EQ(o.markEnabled, 1);
    EXPECT_EQ(o.markKind, dialogs::kCaptionMarkText);
    EXPECT_EQ(o.text, "Copyright YYYY Sample Text");
    EXPECT_EQ(o.fontFace, "Arial");
    EXPECT_EQ(o.fontSize(), 22);
    EXPECT_EQ(o.styleIndex, dialogs::kCaptionBold);
    // The low byte is red: 0x0080FF is red FF, green 80 and blue 00, which is orange. Read the
    // other way round it would be blue.
    EXPECT_EQ(o.textColour, 0x0080FFu);
    EXPECT_EQ(o.position, engine::kBottomRight);
    EXPECT_EQ(o.marginX, 25);
    EXPECT_EQ(o.marginY, 25);
    EXPECT_EQ(o.opacity, 50);
    EXPECT_EQ(o.transparency(), 50);
    EXPECT_EQ(o.graphicPath, "");
    EXPECT_EQ(o.inner.enabled, 0);
    EXPECT_EQ(o.inner.width, 10);
    EXPECT_EQ(o.inner.colour, 0x000000u);
    EXPECT_EQ(o.outer.enabled, 0);
    EXPECT_EQ(o.outer.width, 10);
    EXPECT_EQ(o.outer.colour, 0xC08000u);
    EXPECT_EQ(o.output.jpegQuality, 75);
    EXPECT_EQ(o.output.sameAsSource, 0);
    EXPECT_EQ(o.output.addSuffix, 1);
    EXPECT_EQ(o.output.customFolder, defaultFolder());
    EXPECT_FALSE(rootExists());

    ASSERT_TRUE(o.store());
    EXPECT_EQ(storedNames(), sorted(kCaptionValues));
}

TEST_F(CaptionOptionsTest, AStoredRootWithoutAStyleMeansNormalAndTheRestTheirDefaults) {
    // An empty root is enough for load() to succeed. Missing values then do not all match the
    // first run: the style is normal instead of bold and the suffix is off instead of on, while
    // size and text keep the same defaults.
    createRoot();
    CaptionOptions o;
    ASSERT_TRUE(o.load());
    EXPECT_EQ(o.styleIndex, dialogs::kCaptionNormal);
    EXPECT_EQ(o.sizeIndex, CaptionOptions::kDefaultSizeIndex);
    EXPECT_EQ(o.text, "Copyright YYYY Sample Text");
    EXPECT_EQ(o.output.addSuffix, 0);
}

TEST_F(CaptionOptionsTest, EveryValueRoundTrips) {
    // The file must exist, because load() drops a stored graphic path that leads nowhere. Its
    // content does not matter here.
    const std::string logo = dir.file("logo.png");
    std::ofstream(logo) << "x";
    CaptionOptions o;
    o.markEnabled = 0;
    o.markKind = dialogs::kCaptionMarkGraphic;
    o.text = "© 2008 Ünïcode";
    o.fontFace = "DejaVu Serif";
    o.sizeIndex = 15;
    o.styleIndex = dialogs::kCaptionItalic;
    o.textColour = 0x010203;
    o.graphicPath = logo;
    // Opacity 0 and the margins 0 and 999 are the ends of their ranges, and the zeros must come
    // back as values and not be taken for missing ones.
    o.opacity = 0;
    o.position = engine::kTopCenter;
    o.marginX = 0;
    o.marginY = 999;
    // The members are given in the order enabled, width, colour.
    o.inner = {1, 3, 0x0A0B0C};
    o.outer = {1, 0, 0xFFFFFF};
    o.output.jpegQuality = 100;
    o.output.sameAsSource = 1;
    o.output.addSuffix = 0;
    ASSERT_TRUE(o.store());
    EXPECT_EQ(number("CaptionMark"), 0);
    EXPECT_EQ(number("CaptionFontSize"), 15) << "the index, not the size";
    EXPECT_EQ(number("CaptionFontStyle "), 2);
    EXPECT_EQ(text("CustomPath"), "") << "same as source";

    CaptionOptions back;
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.captionSettings().text, o.text);
    EXPECT_EQ(back.markEnabled, 0);
    EXPECT_EQ(back.markKind, dialogs::kCaptionMarkGraphic);
    EXPECT_EQ(back.fontFace, "DejaVu Serif");
    // Index 15 is the last size in the list, 72; the next test shows that 16 is already outside
    // it.
    EXPECT_EQ(back.fontSize(), 72);
    EXPECT_EQ(back.styleIndex, dialogs::kCaptionItalic);
    EXPECT_EQ(back.textColour, 0x010203u);
    EXPECT_EQ(back.graphicPath, logo);
    EXPECT_EQ(back.opacity, 0);
    EXPECT_EQ(back.position, engine::kTopCenter);
    EXPECT_EQ(back.marginX, 0);
    EXPECT_EQ(back.marginY, 999);
    EXPECT_EQ(back.inner.enabled, 1);
    EXPECT_EQ(back.inner.width, 3);
    EXPECT_EQ(back.inner.colour, 0x0A0B0Cu);
    EXPECT_EQ(back.outer.width, 0);
    EXPECT_EQ(back.output.jpegQuality, 100);
    EXPECT_EQ(back.output.sameAsSource, 1);
}

// Bad values are handled in two ways. Choices from a list, such as size 16, style 3 or position 6,
// fall back to a default, and so do empty texts. Amounts are limited instead: a margin of 5000
// becomes 999, and a stored Transparency of 250 becomes an opacity of 100, so that stored number
// is read as opacity despite its name.
TEST_F(CaptionOptionsTest, StoredValuesOutOfTheirRangeTakeTheirDefault) {
    storeText("CaptionText", "");
    storeText("CaptionFont", "");
    storeText("CaptionGraphPath ", dir.file("gone.png"));
    storeNumber("CaptionFontSize", 16);
    storeNumber("CaptionFontStyle ", 3);
    storeNumber("CaptionTextPosition", 6);
    storeNumber("Transparency", 250);
    storeNumber("CaptionMark", 7);
    storeNumber("CaptionXPos", 5000);
    CaptionOptions o;
    ASSERT_TRUE(o.load());
    EXPECT_EQ(o.text, "Copyright YYYY Sample Text");
    EXPECT_EQ(o.fontFace, "Arial");
    EXPECT_EQ(o.graphicPath, "") << "a stored graphic that no longer exists";
    EXPECT_EQ(o.fontSize(), 22);
    EXPECT_EQ(o.styleIndex, dialogs::kCaptionNormal);
    EXPECT_EQ(o.position, engine::kBottomRight);
    EXPECT_EQ(o.opacity, 100);
    EXPECT_EQ(o.markKind, dialogs::kCaptionMarkGraphic) << "anything but text is a graphic";
    EXPECT_EQ(o.marginX, 999);
}

TEST_F(CaptionOptionsTest, TheJobGetsThePixelSizeAndTheStyleAsWeightAndSlant) {
    struct Case {
        int style;
        int weight;
        int italic;
    };
    // Bold and italic exclude each other because the style is a single index: bold changes only
    // the weight, to 700, and italic only the slant.
    const Case cases[] = {{dialogs::kCaptionNormal, 400, 0},
                          {dialogs::kCaptionBold, 700, 0},
                          {dialogs::kCaptionItalic, 400, 1}};
    for (const Case& c : cases) {
        CaptionOptions o;
        o.styleIndex = c.style;
        // Index 0 is the smallest size tested, and the job must receive the 8 it stands for, not
        // the index.
        o.sizeIndex = 0;
        o.output.customFolder = "/srv/caf";
        o.output.addSuffix = 1;
        engine::BatchJob job;
        o.applyTo(job);
        EXPECT_EQ(job.caption.fontWeight, c.weight) << c.style;
        EXPECT_EQ(job.caption.italic, c.italic) << c.style;
        EXPECT_EQ(job.caption.fontSize, 8);
        EXPECT_EQ(job.caption.position, engine::kBottomRight);
        EXPECT_EQ(job.customFolder, "/srv/caf");
        EXPECT_EQ(job.addSuffix, 1);
    }
}

TEST(CaptionRulesTest, ControlsFollowTheMarkSwitchItsKindAndPosition) {
    struct Case {
        int enabled;
        int kind;
        int position;
        const char* expected; // mark controls, x margin, text controls, graphic controls
    };
    // A letter means enabled and a dash disabled. A centred position takes away the x margin for
    // both kinds of mark, and switching the mark off disables all four groups whatever the other
    // two settings are.
    const Case cases[] = {
        {1, dialogs::kCaptionMarkText, engine::kBottomRight, "MXT-"},
        {1, dialogs::kCaptionMarkGraphic, engine::kTopLeft, "MX-G"},
        {1, dialogs::kCaptionMarkText, engine::kTopCenter, "M-T-"},
        {1, dialogs::kCaptionMarkGraphic, engine::kBottomCenter, "M--G"},
        {0, dialogs::kCaptionMarkText, engine::kBottomRight, "----"},
        {0, dialogs::kCaptionMarkGraphic, engine::kTopLeft, "----"},
    };
    for (const Case& c : cases) {
        CaptionOptions o;
        o.markEnabled = c.enabled;
        o.markKind = c.kind;
        o.position = c.position;
        std::string got;
        got += o.markControlsEnabled() ? 'M' : '-';
        got += o.marginXEnabled() ? 'X' : '-';
        got += o.textControlsEnabled() ? 'T' : '-';
        got += o.graphicControlsEnabled() ? 'G' : '-';
        EXPECT_EQ(got, c.expected) << c.enabled << "/" << c.kind << "/" << c.position;
    }
}

TEST(CaptionRulesTest, MarginArrowsMoveTheMarkAndStayWithinTheBox) {
    struct Case {
        int position;
        SpinArrow arrow;
        int from;
        int to;
    };
    // An arrow changes the margin by 5 and the result is held between 0 and 999, so 3 - 5 gives 0
    // and 997 + 5 gives 999. The direction depends on the edge the margin is measured from: Left
    // takes a left-hand mark from 25 to 20 but a right-hand one to 30. Centred marks ignore the
    // horizontal arrows.
    const Case cases[] = {
        // The x margin: towards the mark's own edge it shrinks.
        {engine::kTopLeft, SpinArrow::Left, 25, 20},
        {engine::kTopLeft, SpinArrow::Right, 25, 30},
        {engine::kBottomRight, SpinArrow::Left, 25, 30},
        {engine::kTopRight, SpinArrow::Right, 25, 20},
        {engine::kTopRight, SpinArrow::Right, 0, 0},
        {engine::kTopRight, SpinArrow::Right, 3, 0},
        {engine::kBottomLeft, SpinArrow::Right, 997, 999},
        {engine::kTopCenter, SpinArrow::Left, 25, 25},
        {engine::kBottomCenter, SpinArrow::Right, 25, 25},
        // The y margin: up moves the mark up.
        {engine::kTopLeft, SpinArrow::Up, 25, 20},
        {engine::kTopCenter, SpinArrow::Down, 25, 30},
        {engine::kBottomRight, SpinArrow::Up, 25, 30},
        {engine::kBottomCenter, SpinArrow::Down, 25, 20},
        {engine::kBottomLeft, SpinArrow::Down, 4, 0},
        {engine::kTopRight, SpinArrow::Down, 999, 999},
    };
    for (const Case& c : cases) {
        // The arrow alone decides which of the two step functions is called, so the table needs no
        // column for the axis.
        const bool horizontal = c.arrow == SpinArrow::Left || c.arrow == SpinArrow::Right;
        const int got = horizontal ? CaptionOptions::stepMarginX(c.position, c.from, c.arrow)
                                   : CaptionOptions::stepMarginY(c.position, c.from, c.arrow);
        EXPECT_EQ(got, c.to) << "position " << c.position << " arrow " << static_cast<int>(c.arrow)
                             << " from " << c.from;
    }
}

TEST(CaptionRulesTest, TransparencyArrowsAndTypedValues) {
    // The arrows act on the transparency the user sees while the model keeps opacity, so Up lowers
    // the number. Steps of 5 stop at 0 and 100.
    EXPECT_EQ(CaptionOptions::stepOpacity(50, SpinArrow::Up), 45) << "more transparent";
    EXPECT_EQ(CaptionOptions::stepOpacity(50, SpinArrow::Down), 55);
    EXPECT_EQ(CaptionOptions::stepOpacity(3, SpinArrow::Up), 0);
    EXPECT_EQ(CaptionOptions::stepOpacity(98, SpinArrow::Down), 100);
    CaptionOptions o;
    // Opacity is 100 minus the typed transparency, so 30 gives 70. A typed 150 counts as 100 and
    // gives 0, not a negative opacity.
    const std::pair<int, int> typed[] = {{0, 100}, {30, 70}, {100, 0}, {150, 0}};
    for (const auto& [transparency, opacity] : typed) {
        o.setTransparency(transparency);
        EXPECT_EQ(o.opacity, opacity) << transparency;
    }
}

TEST_F(CaptionOptionsTest, GraphicChooserOpensWhereTheLastGraphicWas) {
    const std::string pictures = dir.str() + "/Pictures";
    const std::string logos = dir.str() + "/logos";
    std::filesystem::create_directories(logos);
    // The folder is removed first so that the home fallback can be seen; it is created again below
    // for the second choice. The order tried is the last graphic's folder, then the pictures
    // folder, then home.
    std::filesystem::remove_all(pictures);
    CaptionOptions o;
    EXPECT_EQ(o.graphicChooserFolder(), dir.str()) << "no pictures folder: home";
    std::filesystem::create_directories(pictures);
    EXPECT_EQ(o.graphicChooserFolder(), pictures);
    o.graphicPath = logos + "/mark.png";
    EXPECT_EQ(o.graphicChooserFolder(), logos) << "the graphic need not exist, its folder must";
    o.graphicPath = dir.str() + "/gone/mark.png";
    EXPECT_EQ(o.graphicChooserFolder(), pictures);
}
