/*
 * Checks the canvas that frameCanvas() and composeCaption() build around and over a picture: ring
 * widths, graphic placement and blending, and the text box with its glyphs. The helpers build
 * settings that switch on only frames, only a graphic or only text, so a failure points to one
 * feature. Results are often reduced to short strings, either colour runs along a line or the
 * bounding rectangle of a colour, and compared with literals. The colour searches rely on pictures
 * that contain none of the colours looked for. Tests that depend on an installed font ask
 * haveFont() first and skip themselves without one.
 */
#include "engine/CaptionComposer.h"

#include "../imaging/PixelPictures.h"
#include "imaging/text/TextRenderer.h"

#include <gtest/gtest.h>

using engine::CaptionSettings;
using engine::composeCaption;
using imaging::Image;
using testing_support::pixel;
using testing_support::Rgb;

namespace {

// Settings keep red in the low byte, so 0x0000C0 matches Rgb{192, 0, 0}. Each setting value and
// its Rgb twin have to change together, because classify() compares canvas pixels with the twins.
constexpr std::uint32_t kOuter = 0x0000C0; // red 192
constexpr std::uint32_t kInner = 0x00C000; // green 192
constexpr Rgb kOuterRgb{192, 0, 0};
constexpr Rgb kInnerRgb{0, 192, 0};

// The mark is off, so only the rings can alter the canvas. graphicMark() and textMark() start from
// here with both rings off, which keeps canvas coordinates equal to picture coordinates.
CaptionSettings framesOnly(bool outer, int outerWidth, bool inner, int innerWidth) {
    CaptionSettings s;
    s.markEnabled = 0;
    s.outer = {outer ? 1 : 0, outerWidth, kOuter};
    s.inner = {inner ? 1 : 0, innerWidth, kInner};
    return s;
}

// A picture with no pixel of either frame colour.
Image picture(int width, int height) {
    Image img = Image::rgb(width, height);
    // The constant 77 in the third channel keeps the picture apart from the frame colours, whose
    // blue is 0. x and y make each position distinct as long as neither side exceeds 256, where
    // the cast to eight bits wraps.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            testing_support::setPixel(img, x, y, {std::uint8_t(x), std::uint8_t(y), 77});
    return img;
}

// 'o' outer, 'i' inner, 'p' picture (at its own place), '?' anything else.
char classify(const Image& canvas, const Image& pic, int offset, int x, int y) {
    const Rgb p = pixel(canvas, x, y);
    if (p == kOuterRgb)
        return 'o';
    if (p == kInnerRgb)
        return 'i';
    // One offset serves both axes because the rings are as thick at the top as on the left.
    // Comparing with the picture's own pixel for that place makes a picture shifted by one column
    // show up as '?' and not as 'p'.
    const int px = x - offset, py = y - offset;
    if (px >= 0 && py >= 0 && px < pic.width && py < pic.height && p == pixel(pic, px, py))
        return 'p';
    return '?';
}

// Runs of equal classes along a row or column, as "o0-9 i10-19 ...".
std::string runs(const Image& canvas, const Image& pic, int offset, bool alongRow, int fixed) {
    std::string out;
    const int length = alongRow ? canvas.width : canvas.height;
    char current = 0;
    int start = 0;
    // The loop goes one step past the end, where c is 0, so the last run is closed by the same
    // branch as the others. For the classes o, o, i it writes "o0-1" at k = 2 and "i2-2" at k = 3.
    for (int k = 0; k <= length; ++k) {
        const char c = k < length ? (alongRow ? classify(canvas, pic, offset, k, fixed)
                                              : classify(canvas, pic, offset, fixed, k))
                                  : 0;
        if (c != current) {
            // current is 0 here only at the very start, when there is no run to write yet.
            if (current)
                out += (out.empty() ? "" : " ") + std::string(1, current) + std::to_string(start) + "-" +
                       std::to_string(k - 1);
            current = c;
            start = k;
        }
    }
    return out;
}

TEST(CaptionFrameTest, TenAndTenAroundHundredByFiftyColumnByColumn) {
    const Image pic = picture(100, 50);
    // The rings add 10 + 10 on each side, so the canvas is 100 + 40 by 50 + 40 and the picture
    // starts at 20,20. Across, the right inner ring has nine columns (120-128) and the outer
    // colour eleven (129-139); down, both keep ten rows.
    const Image canvas = engine::frameCanvas(pic, framesOnly(true, 10, true, 10));
    ASSERT_EQ(canvas.width, 140);
    ASSERT_EQ(canvas.height, 90);
    // Through the picture, across and down.
    EXPECT_EQ(runs(canvas, pic, 20, true, 45), "o0-9 i10-19 p20-119 i120-128 o129-139");
    EXPECT_EQ(runs(canvas, pic, 20, false, 60), "o0-9 i10-19 p20-69 i70-79 o80-89");
    // Through the rings.
    EXPECT_EQ(runs(canvas, pic, 20, true, 5), "o0-139");
    EXPECT_EQ(runs(canvas, pic, 20, true, 15), "o0-9 i10-128 o129-139");
    // Row 75 lies in the bottom inner ring, rows 70-79, and shows the same runs as row 15 in the
    // top one.
    EXPECT_EQ(runs(canvas, pic, 20, true, 75), "o0-9 i10-128 o129-139");
    // Column 128 is the last one with the inner colour, so column 125 still crosses the inner ring
    // while column 129 is outer from top to bottom.
    EXPECT_EQ(runs(canvas, pic, 20, false, 125), "o0-9 i10-79 o80-89");
    EXPECT_EQ(runs(canvas, pic, 20, false, 129), "o0-89");
    // Every row starts with ten outer columns and ends with eleven.
    for (int y = 0; y < 90; ++y) {
        const std::string row = runs(canvas, pic, 20, true, y);
        // The expected ending is nine characters long with its leading space. The size is tested
        // first because row.size() - 9 is unsigned: for a shorter row it would wrap and substr()
        // would throw.
        EXPECT_TRUE(row == "o0-139" || (row.rfind("o0-9 ", 0) == 0 && row.size() > 9 &&
                                        row.substr(row.size() - 9) == " o129-139"))
            << y << ": " << row;
    }
}

// One ring setting with the canvas it should give. A ring adds twice its width to both dimensions
// if it is enabled and its width is positive: outer -5 with inner 2 gives 20 + 4 by 10 + 4.
struct FrameCase {
    const char* label;
    bool outer;
    int outerWidth;
    bool inner;
    int innerWidth;
    int width, height;  ///< of the canvas around a 20 x 10 picture
    const char* middle; ///< classes across row 5 of the picture
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// raw bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.label;
}

class Frames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(Frames, SizeAndRingsAcross) {
    const FrameCase& c = GetParam();
    const Image pic = picture(20, 10);
    const Image canvas = engine::frameCanvas(pic, framesOnly(c.outer, c.outerWidth, c.inner, c.innerWidth));
    ASSERT_EQ(canvas.width, c.width);
    ASSERT_EQ(canvas.height, c.height);
    // Half of the added width is the picture's left and top position, for example (28 - 20) / 2 =
    // 4 with only an inner ring of 4.
    const int offset = (c.width - 20) / 2;
    EXPECT_EQ(runs(canvas, pic, offset, true, offset + 5), c.middle);
}

// The last column of an inner ring on the right takes the outer colour, even when the outer ring
// is off: width 4 gives i24-26 and o27. With width 1 no inner colour remains on that side. An
// outer ring alone keeps its plain width, o23-25.
INSTANTIATE_TEST_SUITE_P(
    Rings, Frames,
    ::testing::Values(
        FrameCase{"NoneLeavesThePicture", false, 10, false, 10, 20, 10, "p0-19"},
        FrameCase{"OnlyInnerStillEndsInTheOuterColour", false, 10, true, 4, 28, 18,
                  "i0-3 p4-23 i24-26 o27-27"},
        FrameCase{"OnlyOuter", true, 3, false, 10, 26, 16, "o0-2 p3-22 o23-25"},
        FrameCase{"OneAndOneHasNoInnerRingOnTheRight", true, 1, true, 1, 24, 14, "o0-0 i1-1 p2-21 o22-23"},
        FrameCase{"EnabledWithWidthZeroAddsNothing", true, 0, true, 0, 20, 10, "p0-19"},
        FrameCase{"NegativeWidthCountsAsZero", true, -5, true, 2, 24, 14, "i0-1 p2-21 i22-22 o23-23"}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.label); });

TEST(CaptionFrameTest, AbsurdRingsGiveNoCanvas) {
    // Twice 2^30 for a single ring already exceeds a 32-bit int. The width 40000 below keeps both
    // sides within int, 80003 by 80002, but asks for about 6.4 billion pixels. Both must come back
    // as an empty canvas, not as a crash or a wrapped size.
    const auto result = composeCaption(picture(3, 2), framesOnly(true, 1 << 30, true, 1 << 30), nullptr);
    EXPECT_TRUE(result.canvas.empty());
    EXPECT_TRUE(engine::frameCanvas(picture(3, 2), framesOnly(true, 40000, false, 0)).empty());
}

TEST(CaptionFrameTest, MarkDisabledGivesOnlyFramesAndPictureEvenWithoutGraphic) {
    CaptionSettings s = framesOnly(false, 0, false, 0);
    // The graphic kind with a null graphic is no failure while markEnabled is 0.
    // MissingGraphicFails passes the same null with the mark enabled and expects graphicFailed.
    s.markKind = engine::kMarkGraphic;
    const Image pic = picture(3, 2);
    const auto result = composeCaption(pic, s, nullptr);
    EXPECT_FALSE(result.graphicFailed);
    EXPECT_EQ(result.canvas.pixels, pic.pixels);
}

// ---- graphic mark ----

Image flat(int w, int h, Rgb c) {
    return testing_support::makeFlat(w, h, c);
}

// position runs from 0 to 5: left, centre and right at the top, then the same at the bottom.
// opacity is a percentage and is passed on unchecked, so tests can also hand over values outside 0
// to 100.
CaptionSettings graphicMark(int position, int mx, int my, int opacity) {
    CaptionSettings s = framesOnly(false, 0, false, 0);
    s.markEnabled = 1;
    s.markKind = engine::kMarkGraphic;
    s.position = position;
    s.marginX = mx;
    s.marginY = my;
    s.opacity = opacity;
    return s;
}

// The smallest rectangle holding pixels of colour `c`, as "x,y wxh"; "none".
std::string placeOf(const Image& img, Rgb c) {
    // The minima start past the far edges and the maxima at -1, so the first match sets all four,
    // and x1 below 0 means no match. Only pixels on the image are seen, so a clipped graphic
    // reports its visible part.
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (pixel(img, x, y) == c) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return "none";
    return std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1 - x0 + 1) + "x" +
           std::to_string(y1 - y0 + 1);
}

struct PlaceCase {
    const char* label;
    int position;
    int graphicWidth;
    const char* place; ///< where the graphic lands on a 20 x 10 canvas with margins 2 and 1
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.label;
}

class GraphicPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(GraphicPlaces, FollowThePositionAndMarginsWithoutTextOffset) {
    const PlaceCase& c = GetParam();
    const Rgb mark{9, 200, 9};
    // The unique_ptr is a temporary that lives until the end of the full expression, so the raw
    // pointer stays valid throughout the call.
    const auto result = composeCaption(flat(20, 10, {0, 0, 0}), graphicMark(c.position, 2, 1, 100),
                                       std::make_unique<Image>(flat(c.graphicWidth, 2, mark)).get());
    EXPECT_FALSE(result.graphicFailed);
    EXPECT_EQ(placeOf(result.canvas, mark), c.place);
}

// For a 3 x 2 graphic the centre is (20 - 3) / 2 = 8, the right position 20 - 3 - 2 = 15 and the
// bottom 10 - 2 - 1 = 7. The 25 wide graphic on the right starts at 20 - 25 - 2 = -7, which leaves
// canvas columns 0 to 17 covered, 18 in all.
INSTANTIATE_TEST_SUITE_P(
    Positions, GraphicPlaces,
    ::testing::Values(PlaceCase{"TopLeft", 0, 3, "2,1 3x2"},
                      PlaceCase{"TopCenterIgnoresMarginX", 1, 3, "8,1 3x2"},
                      PlaceCase{"TopRight", 2, 3, "15,1 3x2"}, PlaceCase{"BottomLeft", 3, 3, "2,7 3x2"},
                      PlaceCase{"BottomCenter", 4, 3, "8,7 3x2"}, PlaceCase{"BottomRight", 5, 3, "15,7 3x2"},
                      // 25 wide on 20: centred at x = -3 (rounded down), both ends cut.
                      PlaceCase{"WiderThanTheCanvasCentred", 1, 25, "0,1 20x2"},
                      PlaceCase{"WiderThanTheCanvasRightKeepsItsMargin", 2, 25, "0,1 18x2"}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.label); });

TEST(CaptionGraphicTest, LargerInOneDirectionIsClippedLargerInBothFails) {
    const Rgb mark{9, 200, 9};
    const Image canvas = flat(640, 480, {0, 0, 0});
    struct Case {
        int w, h;
        bool stamped;
        const char* place;
    };
    // A graphic is refused only when it exceeds the canvas in width and in height. 800 x 100 is
    // cut to 640 columns, 800 x 600 leaves no trace on the canvas, and the exact fit of 640 x 480
    // still counts as stamped.
    for (const Case c : {Case{800, 100, true, "0,0 640x100"}, Case{100, 600, true, "0,0 100x480"},
                         Case{800, 600, false, "none"}, Case{640, 480, true, "0,0 640x480"}}) {
        const auto result = composeCaption(canvas, graphicMark(0, 0, 0, 100),
                                           std::make_unique<Image>(flat(c.w, c.h, mark)).get());
        EXPECT_EQ(result.graphicFailed, !c.stamped) << c.w << "x" << c.h;
        EXPECT_EQ(placeOf(result.canvas, mark), c.place) << c.w << "x" << c.h;
    }
}

TEST(CaptionGraphicTest, MissingGraphicFails) {
    EXPECT_TRUE(composeCaption(flat(8, 8, {0, 0, 0}), graphicMark(0, 0, 0, 100), nullptr).graphicFailed);
}

TEST(CaptionGraphicTest, OpacityBlendsTheGraphicOverTheCanvas) {
    const Image canvas = testing_support::makeDistinct(3, 2);
    const Image graphic = flat(3, 2, {200, 100, 0});
    struct Case {
        int opacity;
        int weightOfGraphic; ///< percent
    };
    // Opacity is clamped to 0 to 100, so -20 acts like 0 and 180 like 100.
    for (const Case c : {Case{0, 0}, Case{100, 100}, Case{50, 50}, Case{-20, 0}, Case{180, 100}}) {
        const auto result = composeCaption(canvas, graphicMark(0, 0, 0, c.opacity), &graphic);
        ASSERT_FALSE(result.graphicFailed);
        for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
            // Canvas and graphic have the same size and the graphic sits at 0,0, so byte i belongs
            // to the same place in both buffers.
            const double want =
                (canvas.pixels[i] * (100 - c.weightOfGraphic) + graphic.pixels[i] * c.weightOfGraphic) /
                100.0;
            // The tolerance accepts a half rounded either way, such as 100 or 101 for 100.5.
            EXPECT_NEAR(result.canvas.pixels[i], want, 0.51) << "opacity " << c.opacity << " byte " << i;
        }
    }
}

// ---- text mark ----

bool haveFont() {
    // A measured width of 0 is taken as having no usable font.
    return imaging::measureTextLine("x", imaging::FontSpec{"Arial", 12}).width > 0;
}

CaptionSettings textMark(const std::string& text, int position, int mx, int my) {
    CaptionSettings s = framesOnly(false, 0, false, 0);
    s.markEnabled = 1;
    s.markKind = engine::kMarkText;
    s.text = text;
    s.fontFace = "Arial";
    // BottomRightOnSixForty expects a box exactly this high, so its literals depend on the size
    // set here.
    s.fontSize = 22;
    s.fontWeight = 700;
    s.textColour = 0xFFFFFF;
    s.position = position;
    s.marginX = mx;
    s.marginY = my;
    return s;
}

TEST(CaptionTextTest, BottomRightOnSixForty) {
    if (!haveFont())
        GTEST_SKIP() << "no font installed";
    const CaptionSettings s = textMark("Sample Text", engine::kBottomRight, 25, 25);
    // The right edge is 640 - 25 = 615. The bottom is 480 - 25 + 5 = 460, since the box reaches
    // five pixels into the margin. The left edge follows from 11 characters times the widest
    // advance and not from the measured text, so right alignment is what brings the glyphs to the
    // margin.
    const engine::TextBox box = engine::captionTextBox(s, 640, 480);
    EXPECT_EQ(box.box.right, 615);
    EXPECT_EQ(box.box.bottom, 460);
    EXPECT_EQ(box.box.top, 460 - 22);
    EXPECT_EQ(box.align, imaging::TextAlign::Right);
    EXPECT_EQ(box.box.left, 615 - 11 * imaging::fontMetrics(engine::captionFont(s)).maxCharWidth);

    // The glyphs end at the right edge and stay above the box bottom.
    const auto result = composeCaption(flat(640, 480, {0, 0, 0}), s, nullptr);
    // With these start values a canvas without glyphs fails the check for at least 610, because
    // right stays at -1.
    int right = -1, bottom = -1, top = 480;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (!(pixel(result.canvas, x, y) == Rgb{0, 0, 0})) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
                top = std::min(top, y);
            }
    // The right edge of the box is exclusive, so 614 is the last column allowed. The lower limit
    // of 610 leaves a few columns for blank space beside the last glyph.
    EXPECT_LE(right, 614);
    EXPECT_GE(right, 610);
    EXPECT_LT(bottom, 460);
    EXPECT_GE(top, 460 - 22);
}

// Each case carries its expected box as a formula, since the font measurements are known only when
// the test runs. The lambdas must not capture anything, or they would no longer convert to a
// function pointer.
struct BoxCase {
    const char* label;
    int position;
    // Expected box from the measured w, h, line height A, widest advance M
    // and length n on a W x H canvas with margins mx = 30, my = 12.
    imaging::Rect (*want)(int W, int H, int w, int h, int A, int M, int n);
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.label;
}

class TextBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(TextBoxes, FollowThePositionTable) {
    if (!haveFont())
        GTEST_SKIP() << "no font installed";
    const BoxCase& c = GetParam();
    const CaptionSettings s = textMark("Caption", c.position, 30, 12);
    // The text is measured in a font built with the factor 4 and divided back, while line height
    // and widest advance come from the font without it. The integer divisions drop fractions, so
    // the expected box has to go through the same steps to match to the pixel.
    const auto measured = imaging::measureTextLine(s.text, engine::captionFont(s, 4));
    const auto metrics = imaging::fontMetrics(engine::captionFont(s));
    const imaging::Rect want = c.want(301, 201, measured.width / 4, measured.height / 4, metrics.lineHeight,
                                      metrics.maxCharWidth, 7);
    const imaging::Rect got = engine::captionTextBox(s, 301, 201).box;
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

// A shift of five pixels runs through the table: up at the top, 12 - 5 = 7, and down at the
// bottom, 201 - 12 + 5 = 194. Left and centre positions fix the top edge and add A; the two right
// positions fix the bottom edge and subtract A.
INSTANTIATE_TEST_SUITE_P(
    Positions, TextBoxes,
    ::testing::Values(
        BoxCase{"TopLeft", 0,
                [](int, int, int, int, int A, int M, int n) {
                    return imaging::Rect{30, 7, 30 + n * M, 7 + A};
                }},
        BoxCase{"TopCenter", 1,
                [](int W, int, int w, int, int A, int M, int n) {
                    return imaging::Rect{(W - w) / 2, 7, (W - w) / 2 + n * M, 7 + A};
                }},
        BoxCase{"TopRight", 2,
                [](int W, int, int w, int h, int A, int M, int n) {
                    (void)w;
                    // With a measured height of 24 and a line height of 22 the box would span rows
                    // 9 to 31.
                    return imaging::Rect{W - 30 - n * M, 12 + h - 5 - A, W - 30, 12 + h - 5};
                }},
        BoxCase{"BottomLeft", 3,
                [](int, int H, int, int h, int A, int M, int n) {
                    return imaging::Rect{30, H - 12 - h + 5, 30 + n * M, H - 12 - h + 5 + A};
                }},
        BoxCase{
            "BottomCenter", 4,
            [](int W, int H, int w, int h, int A, int M, int n) {
                return imaging::Rect{(W - w) / 2, H - 12 - h + 5, (W - w) / 2 + n * M, H - 12 - h + 5 + A};
            }},
        BoxCase{"BottomRight", 5,
                [](int W, int H, int, int, int A, int M, int n) {
                    return imaging::Rect{W - 30 - n * M, H - 12 + 5 - A, W - 30, H - 12 + 5};
                }}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.label); });

TEST(CaptionTextTest, CentredTextIgnoresMarginXAndTextWiderThanTheCanvasTruncatesTowardsZero) {
    if (!haveFont())
        GTEST_SKIP() << "no font installed";
    CaptionSettings s = textMark("Centre", engine::kTopCenter, 0, 20);
    const imaging::Rect a = engine::captionTextBox(s, 200, 100).box;
    s.marginX = 70;
    EXPECT_EQ(engine::captionTextBox(s, 200, 100).box.left, a.left);
    const int w = imaging::measureTextLine("Centre", engine::captionFont(s, 4)).width / 4;
    EXPECT_EQ(a.left, (200 - w) / 2);
    // On a canvas narrower than the text the left edge is negative, halved
    // towards zero.
    EXPECT_EQ(engine::captionTextBox(s, 11, 100).box.left, (11 - w) / 2);
}

TEST(CaptionTextTest, UtfSixteenUnitsCountForTheBoxWidth) {
    if (!haveFont())
        GTEST_SKIP() << "no font installed";
    // One character outside the basic plane is two UTF-16 units.
    const CaptionSettings s = textMark("a\xf0\x9d\x90\x80", engine::kTopLeft, 0, 10);
    // One unit for the letter and two for the other character make 3. Counting characters would
    // give 2 * M and counting UTF-8 bytes 5 * M. The zero margin makes the right edge equal to the
    // width.
    const int M = imaging::fontMetrics(engine::captionFont(s)).maxCharWidth;
    EXPECT_EQ(engine::captionTextBox(s, 100, 100).box.right, 3 * M);
}

TEST(CaptionTextTest, EmptyTextDrawsNothingAndTextNeverFails) {
    const Image pic = picture(40, 20);
    for (const std::string& text : {std::string(), std::string(5000, 'W')}) {
        // These margins push the box far off the 40 x 20 canvas, with its right edge at 40 + 500 =
        // 540. No font check is needed: empty text must leave the pixels alone, and for the long
        // one only the failure flag and the width are compared.
        const CaptionSettings s = textMark(text, engine::kBottomRight, -500, 900);
        const auto result = composeCaption(pic, s, nullptr);
        EXPECT_FALSE(result.graphicFailed);
        ASSERT_EQ(result.canvas.width, 40);
        if (text.empty()) {
            EXPECT_EQ(result.canvas.pixels, pic.pixels);
        }
    }
    CaptionSettings tiny = textMark("x", engine::kTopLeft, 0, 0);
    // A font size of 0 must leave the picture untouched, not fail or fall back to another size.
    tiny.fontSize = 0;
    EXPECT_EQ(composeCaption(pic, tiny, nullptr).canvas.pixels, pic.pixels);
}

TEST(CaptionTextTest, MissingFamilyFallsBackToAnInstalledFace) {
    if (!haveFont())
        GTEST_SKIP() << "no font installed";
    CaptionSettings s = textMark("Fallback", engine::kTopLeft, 2, 8);
    s.fontFace = "A Family Nobody Installed, Longer Than Thirty-One Characters";
    const Image black = flat(200, 40, {0, 0, 0});
    const auto result = composeCaption(black, s, nullptr);
    // The canvas starts out black and the text is white, so a changed pixel proves that glyphs
    // were drawn although the family is missing.
    EXPECT_NE(result.canvas.pixels, black.pixels);
}

} // namespace
