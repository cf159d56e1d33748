/*
 * Checks text from font lookup through shaping to drawn pixels. Drawing is judged without
 * reference pictures: text goes onto a flat background, and the tests look at which rows and
 * columns changed and whether each changed pixel lies between the background and the text colour.
 * Shaping is judged by glyph indices, positions and clusters, a cluster being the index of the
 * character a glyph came from. The results depend on the installed fonts, so tests first ask
 * fontconfig whether one face covers their text and skip themselves if none does.
 */
#include "imaging/text/TextRenderer.h"

#include "PixelPictures.h"
#include "imaging/text/FontCatalog.h"
#include "imaging/text/ShapedLine.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

using imaging::FontSpec;
using imaging::Image;
using imaging::Rect;
using imaging::TextAlign;
using testing_support::pixel;
using testing_support::Rgb;

namespace {

// True when an installed face covers every character of `text` (UTF-8).
bool fontCovers(const std::string& text) {
    // The characters go into one set, so a match is a single face that has them all, not several
    // faces that cover them between them. Spaces are left out and so cannot rule out a face.
    FcCharSet* set = FcCharSetCreate();
    for (char32_t c : imaging::text::decodeLine(text))
        if (c != U' ')
            FcCharSetAddChar(set, c);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    // The family is the only property asked for, as just the number of matches is used. The null
    // pointer ends the argument list.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    // A null configuration stands for fontconfig's current one.
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    // Worked out before the font set is destroyed below. The caller owns each of these fontconfig
    // objects and must release it by hand.
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(set);
    return found;
}

// Has to be a macro, because GTEST_SKIP returns from the function it stands in; inside a helper it
// would leave only the helper. The do/while makes it a single statement that takes a semicolon.
// The argument is evaluated more than once, so it should have no side effects.
#define SKIP_WITHOUT_FONT_FOR(text)                                                                          \
    do {                                                                                                     \
        if (!fontCovers(text))                                                                               \
            GTEST_SKIP() << "no installed font covers \"" << (text)                                          \
                         << "\" (scripts/install-deps installs one)";                                        \
    } while (false)

// The default weight of 400 is regular; the tests pass 700 for bold.
FontSpec sans(int height, int weight = 400, bool italic = false) {
    return FontSpec{"Arial", height, weight, italic};
}

// Columns that hold any pixel differing from `background`; -1, -1 when none.
std::pair<int, int> inkColumns(const Image& img, Rgb background) {
    int first = -1, last = -1;
    for (int x = 0; x < img.width; ++x)
        for (int y = 0; y < img.height; ++y)
            if (!(pixel(img, x, y) == background)) {
                // Columns are visited from left to right, so the first hit fixes `first` and each
                // later one moves `last`. One differing pixel settles a column, hence the break.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// The same search turned round: whole rows are tested from top to bottom, and -1, -1 again means
// that nothing was drawn.
std::pair<int, int> inkRows(const Image& img, Rgb background) {
    int first = -1, last = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (!(pixel(img, x, y) == background)) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST(FontCatalogTest, ArialFindsAMetricCompatibleFaceAndUnknownFamiliesADefault) {
    SKIP_WITHOUT_FONT_FOR("A");
    EXPECT_EQ(imaging::text::resolvedFamily("Arial"), "Liberation Sans");
    // An unknown family must still lead to a usable face, with a name and glyphs that have width.
    EXPECT_FALSE(imaging::text::resolvedFamily("No Such Family 12345").empty());
    EXPECT_GT(imaging::measureTextLine("Hello", FontSpec{"No Such Family 12345", 20}).width, 0);
}

TEST(TextRendererTest, MeasuresGrowWithTheSizeAndTheText) {
    SKIP_WITHOUT_FONT_FOR("Hello");
    const auto small = imaging::measureTextLine("Hello", sans(20));
    const auto large = imaging::measureTextLine("Hello", sans(80));
    EXPECT_EQ(small.height, 20);
    EXPECT_EQ(large.height, 80);
    // Four times the height should give four times the width. The slack of 4 pixels leaves room
    // for rounding at each size.
    EXPECT_NEAR(large.width, 4 * small.width, 4);
    EXPECT_GT(imaging::measureTextLine("Hello!", sans(20)).width, small.width);
    EXPECT_GT(imaging::measureTextLine("Hello", sans(20, 700)).width, small.width) << "bold is wider";
    // An empty text and a height of zero both measure as zero width rather than failing.
    EXPECT_EQ(imaging::measureTextLine("", sans(20)).width, 0);
    EXPECT_EQ(imaging::measureTextLine("Hello", sans(0)).width, 0);
    const imaging::FontMetrics m = imaging::fontMetrics(sans(22));
    EXPECT_EQ(m.lineHeight, 22);
    // The ascent has to lie between half the line height and all of it, which leaves room for
    // descenders below the baseline.
    EXPECT_GT(m.ascent, 11);
    EXPECT_LT(m.ascent, 22);
    EXPECT_GE(m.maxCharWidth, 11);
}

TEST(TextRendererTest, OnlyGlyphPixelsChangeAndTheyBlendTowardsTheColour) {
    SKIP_WITHOUT_FONT_FOR("Wg");
    const Rgb gray{100, 110, 120};
    Image img = testing_support::makeFlat(60, 40, gray);
    const Rect box{5, 5, 55, 35};
    // The colour holds red in its lowest byte: 0x00204080 is red 0x80, green 0x40 and blue 0x20.
    imaging::drawTextLine(img, box, "Wg", sans(24, 700), TextAlign::Left, 0x00204080); // red 0x80
    int full = 0, changed = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Rgb p = pixel(img, x, y);
            if (p == gray)
                continue;
            ++changed;
            // The right and bottom edges of the box are exclusive.
            EXPECT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom) << x << "," << y;
            // Between the background and the text colour, channel by channel.
            EXPECT_TRUE(p.r >= 100 && p.r <= 0x80 && p.g <= 110 && p.g >= 0x40 && p.b <= 120 && p.b >= 0x20)
                << p;
            // Counts pixels that took the text colour completely. Red has to rise from 100 to 128
            // for that, while green falls from 110 to 64 and blue from 120 to 32.
            full += p == Rgb{0x80, 0x40, 0x20};
        }
    EXPECT_GT(full, 20) << "the stems are drawn in the text colour";
    EXPECT_GT(changed, full) << "the edges are anti-aliased";
}

TEST(TextRendererTest, AlignmentPutsTheTextAtTheBoxEdgeAndTheCellAtItsTop) {
    SKIP_WITHOUT_FONT_FOR("HH");
    const Rgb white{255, 255, 255};
    for (const TextAlign align : {TextAlign::Left, TextAlign::Right}) {
        Image img = testing_support::makeFlat(200, 60, white);
        imaging::drawTextLine(img, {40, 10, 160, 50}, "HH", sans(30), align, 0);
        const auto [first, last] = inkColumns(img, white);
        const int width = imaging::measureTextLine("HH", sans(30)).width;
        if (align == TextAlign::Left) {
            // The ink may start a few pixels inside the box, because a glyph has some empty space
            // at its side; 5 pixels are allowed for it.
            EXPECT_GE(first, 40);
            EXPECT_LE(first, 40 + 5);
        } else {
            // The box ends before column 160, so 159 is the last column that may hold ink.
            EXPECT_LE(last, 159);
            EXPECT_GE(last, 160 - 5);
            EXPECT_NEAR(first, 160 - width, 5);
        }
        // Capitals stand on the baseline, one ascent below the box top.
        const auto [top, bottom] = inkRows(img, white);
        const int ascent = imaging::fontMetrics(sans(30)).ascent;
        // The letter H has no descender, so its lowest ink row is the last one above the baseline,
        // 10 + ascent - 1, give or take one row.
        EXPECT_NEAR(bottom, 10 + ascent - 1, 1);
        EXPECT_GT(top, 10);
    }
}

TEST(TextRendererTest, ClipsToTheBoxAndThePicture) {
    SKIP_WITHOUT_FONT_FOR("Clipped text");
    const Rgb white{255, 255, 255};
    Image img = testing_support::makeFlat(30, 20, white);
    // The box starts 50 columns left of the picture and 10 rows above it. The glyphs there are cut
    // off, but those that reach the picture must still be drawn.
    imaging::drawTextLine(img, {-50, -10, 100, 60}, "Clipped text", sans(40), TextAlign::Left, 0);
    EXPECT_NE(inkColumns(img, white).first, -1);
    // A box inside the picture cuts the glyphs at its edges.
    Image boxed = testing_support::makeFlat(100, 40, white);
    imaging::drawTextLine(boxed, {10, 0, 20, 40}, "MMMM", sans(30), TextAlign::Left, 0);
    const auto [first, last] = inkColumns(boxed, white);
    // The box covers columns 10 to 19, narrower than the text, so glyphs are cut at its right
    // edge.
    EXPECT_GE(first, 10);
    EXPECT_LE(last, 19);
    // Boxes off the picture, empty or reversed draw nothing and do not fail.
    const Image before = img;
    // The first box starts at column 40 of a 30-pixel-wide picture, the second has no width, and
    // the third ends above row 0.
    for (const Rect r : {Rect{40, 0, 90, 20}, Rect{5, 5, 5, 15}, Rect{0, -30, 30, -1}}) {
        imaging::drawTextLine(img, r, "x", sans(12), TextAlign::Left, 0);
        EXPECT_EQ(img.pixels, before.pixels);
    }
}

TEST(TextRendererTest, VeryLongLinesAndOddBytesAreDrawnWithoutTrouble) {
    SKIP_WITHOUT_FONT_FOR("x");
    // The line is far wider than the 64-pixel picture. With right alignment nearly all of it lies
    // left of column 0.
    std::string text(20000, 'x');
    text += "\xff\xfe\n\t\xe2\x82"; // malformed and control bytes
    Image img = testing_support::makeFlat(64, 32, {255, 255, 255});
    imaging::drawTextLine(img, {0, 0, 64, 32}, text, sans(16), TextAlign::Right, 0);
    EXPECT_GT(imaging::measureTextLine(text, sans(16)).width, 20000 * 4);
    // Each byte that cannot be decoded becomes one U+FFFD and the newline becomes a space. The
    // cut-off sequence of two bytes at the end therefore gives two replacements, and the result
    // has five characters.
    EXPECT_EQ(imaging::text::decodeLine("a\xff\n\xe2\x82"),
              (std::u32string{U'a', 0xFFFD, U' ', 0xFFFD, 0xFFFD}));
    // The first two bytes are an overlong form and the next three encode a surrogate. Both are
    // refused byte by byte, which makes 2 + 3 = 5 replacements.
    EXPECT_EQ(imaging::text::decodeLine("\xc0\xaf\xed\xa0\x80"), std::u32string(5, 0xFFFD))
        << "overlong, surrogate";
}

// Shaping: glyphs left to right, with the text positions they draw.
struct ShapeCase {
    const char* label;
    const char* text;
    bool rightToLeft; ///< clusters fall from left to right
    bool fewerGlyphs; ///< conjuncts or ligatures join characters
};

// GoogleTest finds this by argument lookup and prints the label in place of the raw text.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.label;
}

class Scripts : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Scripts, ShapeWithRealGlyphsInReadingOrder) {
    const ShapeCase& c = GetParam();
    SKIP_WITHOUT_FONT_FOR(c.text);
    const auto font = imaging::text::resolveFont(sans(32));
    const std::u32string text = imaging::text::decodeLine(c.text);
    const imaging::text::ShapedLine line = imaging::text::shapeLine(text, *font);
    ASSERT_FALSE(line.glyphs.empty());
    // Glyph index 0 is the box a font shows for a character it lacks.
    for (const auto& g : line.glyphs)
        EXPECT_NE(g.index, 0u) << "a missing-glyph box at " << g.cluster;
    for (std::size_t i = 1; i < line.glyphs.size(); ++i) {
        // A glyph may start up to 1024 units left of the one before it, since marks can be set
        // back over their letter. A larger step would mean the glyphs are out of order.
        EXPECT_GE(line.glyphs[i].x, line.glyphs[i - 1].x - 64 * 16) << i;
        // Equal neighbours are allowed in both directions, because one cluster can produce several
        // glyphs.
        if (c.rightToLeft) {
            EXPECT_LE(line.glyphs[i].cluster, line.glyphs[i - 1].cluster) << i;
        } else {
            EXPECT_GE(line.glyphs[i].cluster, line.glyphs[i - 1].cluster) << i;
        }
    }
    // The Devanagari sample has six characters, so joining must leave at most five glyphs.
    if (c.fewerGlyphs) {
        EXPECT_LT(line.glyphs.size(), text.size());
    }
    EXPECT_GT(line.advance, 0);
}

// The lambda makes the label part of the test name, so labels must be unique and contain only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, Scripts,
    ::testing::Values(ShapeCase{"Latin", "Caption", false, false},
                      ShapeCase{"Arabic", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", true, false},
                      ShapeCase{"Hebrew", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", true, false},
                      ShapeCase{"Devanagari",
                                "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87",
                                false, true},
                      ShapeCase{"Japanese",
                                "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x82\xad\xe3\x83\xa3"
                                "\xe3\x83\x97\xe3\x82\xb7\xe3\x83\xa7\xe3\x83\xb3",
                                false, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.label); });

TEST(TextShapingTest, ArabicLettersJoin) {
    const char* beh = "\xd8\xa8";
    SKIP_WITHOUT_FONT_FOR(beh);
    const auto font = imaging::text::resolveFont(sans(32));
    const auto alone = imaging::text::shapeLine(imaging::text::decodeLine(beh), *font);
    const auto three =
        imaging::text::shapeLine(imaging::text::decodeLine(std::string(beh) + beh + beh), *font);
    // Both counts are asserted before the loop, which reads alone.glyphs[0] and would prove
    // nothing if `three` had no glyphs.
    ASSERT_EQ(alone.glyphs.size(), 1u);
    ASSERT_EQ(three.glyphs.size(), 3u);
    // Initial, medial and final forms differ from the isolated letter.
    for (const auto& g : three.glyphs)
        EXPECT_NE(g.index, alone.glyphs[0].index);
}

TEST(TextShapingTest, RightToLeftParagraphPutsTheLatinWordOnTheLeft) {
    const std::string arabicFirst = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 abc";
    SKIP_WITHOUT_FONT_FOR(arabicFirst);
    const auto font = imaging::text::resolveFont(sans(32));
    const std::u32string text = imaging::text::decodeLine(arabicFirst);
    const auto line = imaging::text::shapeLine(text, *font);
    // There are nine characters: five Arabic letters, a space and three Latin ones. One glyph
    // fewer is accepted, which leaves room for two letters joining.
    ASSERT_GE(line.glyphs.size(), 8u);
    // "abc" (characters 6 to 8) comes first from the left, in its own order.
    EXPECT_EQ(line.glyphs[0].cluster, 6u);
    EXPECT_EQ(line.glyphs[1].cluster, 7u);
    EXPECT_EQ(line.glyphs[2].cluster, 8u);
    EXPECT_EQ(line.glyphs.back().cluster, 0u) << "the first Arabic letter ends the line on the right";

    // With the Latin word first the line runs left to right, so its first character is also the
    // leftmost glyph.
    const auto latinFirst =
        imaging::text::shapeLine(imaging::text::decodeLine("abc \xd9\x85\xd8\xb1"), *font);
    EXPECT_EQ(latinFirst.glyphs.front().cluster, 0u);
}

TEST(TextShapingTest, BoldAndItalicWithoutSuchFacesAreMadeUp) {
    const char* kanji = "\xe6\x97\xa5\xe6\x9c\xac";
    SKIP_WITHOUT_FONT_FOR(kanji);
    const Rgb white{255, 255, 255};
    // Draws black text on white and returns the number of dark bytes together with the whole
    // buffer. The count is in channel bytes, three to a pixel, which does not matter for comparing
    // two pictures.
    auto inked = [&](int weight, bool italic) {
        Image img = testing_support::makeFlat(120, 50, white);
        imaging::drawTextLine(img, {5, 5, 115, 45}, kanji, FontSpec{"VL Gothic", 36, weight, italic},
                              TextAlign::Left, 0);
        int dark = 0;
        for (std::size_t i = 0; i < img.pixels.size(); ++i)
            dark += img.pixels[i] < 128;
        return std::pair{dark, img.pixels};
    };
    const auto regular = inked(400, false), bold = inked(700, false), italic = inked(400, true);
    // Bold must add more than a tenth to the dark area. Multiplying before dividing matters, since
    // 11 / 10 alone would be 1 in integers.
    EXPECT_GT(bold.first, regular.first * 11 / 10);
    // Slanting moves ink without having to add any, so the pixels are compared here rather than
    // the counts.
    EXPECT_NE(italic.second, regular.second);
}

} // namespace
