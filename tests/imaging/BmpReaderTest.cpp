/*
 * Checks the BMP reader against ImageMagick and against pixel values worked out by hand.
 * ImageMagick makes one set of files; the others are described in a BmpSpec, which buildBmp turns
 * into bytes, so a test can bend a single field. Sound files go through read and are compared
 * pixel by pixel, while damaged ones run through BmpHostile, which expects no picture and a
 * particular code in imaging::lastError. That code is shared state, so it is reset before a
 * damaged file is read. Comparisons that need ImageMagick are skipped where its convert program is
 * not installed.
 */
#include "imaging/codecs/BmpReader.h"
#include "imaging/codecs/CodecSupport.h"

#include "CodecTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>

using namespace codec_test;
using imaging::BmpReader;
using imaging::Error;
using testing_support::TempDir;

namespace {

// Stores the low 16 bits with the low byte first: 0x1234 becomes 34 12. Higher bits are dropped,
// which put32 relies on. The buffer is not grown, so both bytes must already exist.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

// A bitmap file assembled field by field, so tests can break any of them.
struct BmpSpec {
    // Keep it at 40 or more: buildBmp writes the fields of a 40-byte header whatever the value. It
    // also decides where the masks go.
    std::uint32_t headerSize = 40;
    std::int32_t width = 3;
    // Positive for rows stored from the bottom up, negative for rows stored from the top down.
    std::int32_t height = 2;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB
    std::vector<std::uint32_t> masks;   // after a 40-byte header, or inside a longer one
    // Zero makes buildBmp store the palette's size instead.
    std::uint32_t colorsUsed = 0;
    // Copied into the file as it stands, so the caller supplies the row padding to four bytes or
    // the run-length codes.
    Bytes pixels;
};

Bytes buildBmp(const BmpSpec& s) {
    // Masks after a 40-byte header push the palette back: three of them put it at 14 + 40 + 12 =
    // 66. A longer header already has room for them, so with 124 bytes the palette starts at 138.
    const bool masksAfter = s.headerSize == 40 && !s.masks.empty();
    const std::size_t paletteAt = 14 + s.headerSize + (masksAfter ? 4 * s.masks.size() : 0);
    const std::size_t pixelsAt = paletteAt + 4 * s.palette.size();
    // Zero-filled up to the pixels, so header fields not set below read as zero.
    Bytes b(pixelsAt, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(pixelsAt + s.pixels.size()));
    put32(b, 10, static_cast<std::uint32_t>(pixelsAt));
    put32(b, 14, s.headerSize);
    put32(b, 18, static_cast<std::uint32_t>(s.width));
    put32(b, 22, static_cast<std::uint32_t>(s.height));
    put16(b, 26, 1);
    put16(b, 28, s.bits);
    put32(b, 30, s.compression);
    // ImageMagick insists on the count of colours stored.
    put32(b, 46, s.colorsUsed ? s.colorsUsed : static_cast<std::uint32_t>(s.palette.size()));
    for (std::size_t i = 0; i < s.masks.size(); ++i)
        put32(b, 14 + 40 + 4 * i, s.masks[i]); // V4/V5 keep them at the same place
    for (std::size_t i = 0; i < s.palette.size(); ++i)
        put32(b, paletteAt + 4 * i, s.palette[i]);
    // Appended last, so the pixels begin exactly at the offset stored in the header.
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

std::optional<imaging::Image> read(const Bytes& b) { return BmpReader::read(b); }

// Checks our decode of a hand-made file against ImageMagick's.
void expectReferenceAgrees(const Bytes& file, int tolerance = 0) {
    // GTEST_SKIP leaves just this helper. The calling test runs on, so its later checks that need
    // no ImageMagick still count.
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    writeFile(dir.file("in.bmp"), file);
    const auto got = read(file);
    ASSERT_TRUE(got) << imaging::errorMessage(imaging::lastError());
    const auto want = referenceDecode(dir.file("in.bmp"), dir.file("ref.ppm"));
    ASSERT_TRUE(want);
    EXPECT_TRUE(samePixels(*got, *want, tolerance));
}

class BmpConformance : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(BmpConformance, MatchesReferenceDecoder) {
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    expectMatchesReference(dir.str(), GetParam(), read);
}

// Numbers after the output name are tolerance, width and height. The sizes force row padding: five
// 24-bit pixels take 15 bytes, stored as 16, and 19 one-bit pixels take three bytes, stored as 4.
// A tolerance of 1 leaves room for rounding when 5- or 6-bit samples are widened or alpha is
// blended.
INSTANTIATE_TEST_SUITE_P(
    Magick, BmpConformance,
    ::testing::Values(ConformanceCase{"Rgb24", "rgb", {}, "BMP3:out.bmp"},
                      ConformanceCase{"Rgb24OnePixel", "rgb", {}, "BMP3:out.bmp", 0, 1, 1},
                      ConformanceCase{"Rgb24RowPadding", "rgb", {}, "BMP3:out.bmp", 0, 5, 3},
                      ConformanceCase{"Palette8", "rgb", {"-colors", "200", "-type", "Palette"}, "BMP3:out.bmp"},
                      ConformanceCase{"Palette4", "rgb", {"-colors", "16", "-type", "Palette"}, "BMP3:out.bmp"},
                      ConformanceCase{"Bilevel", "rgb", {"-type", "Bilevel"}, "BMP3:out.bmp", 0, 19, 7},
                      ConformanceCase{"Rle8", "rgb", {"-colors", "60", "-type", "Palette", "-compress", "RLE"},
                                      "BMP3:out.bmp", 0, 40, 9},
                      ConformanceCase{"Os2CoreHeader", "rgb", {}, "BMP2:out.bmp"},
                      ConformanceCase{"Os2CorePalette", "rgb", {"-colors", "16", "-type", "Palette"}, "BMP2:out.bmp"},
                      ConformanceCase{"Bitfields565", "rgb", {"-define", "bmp:subtype=RGB565"}, "BMP:out.bmp", 1},
                      ConformanceCase{"Bitfields555", "rgb", {"-define", "bmp:subtype=RGB555"}, "BMP:out.bmp", 1},
                      ConformanceCase{"V5WithAlpha", "rgba", {}, "BMP:out.bmp", 1},
                      ConformanceCase{"V4Rgb", "rgb", {"-define", "bmp:format=bmp4"}, "BMP:out.bmp"}),
    caseName);

TEST(BmpReaderTest, ReadsHandMadeVariantsLikeTheReferenceDecoder) {
    // 4-bit run-length data with a delta, an absolute run and end-of-line.
    BmpSpec rle4;
    rle4.width = 7;
    rle4.height = 3;
    rle4.bits = 4;
    rle4.compression = 2;
    rle4.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // In row 1 the delta moves two pixels right and none down, and the five absolute pixels fill
    // the width of 7. They take two and a half bytes, so the last half of 0x30 is filler, and a
    // zero byte follows because absolute data is padded to an even length.
    rle4.pixels = {5, 0x12, 0, 0,                  // row 0: 1 2 1 2 1, end of line
                   0, 2, 2, 0, 0, 5, 0x34, 0x34, 0x30, 0, 0, 0, // row 1: delta +2, absolute 3 4 3 4 3
                   7, 0x44, 0, 1};                 // row 2: seven 4s, end of bitmap
    expectReferenceAgrees(buildBmp(rle4));

    // 16 bits without bit fields: 5-5-5.
    BmpSpec rgb555;
    rgb555.bits = 16;
    // Three 16-bit pixels take 6 bytes and a row must fill 8, so the fourth value, zero, is
    // padding. The others are pure red, green and blue.
    for (int i = 0; i < 2; ++i)
        for (std::uint16_t v : {0x7C00, 0x03E0, 0x001F, 0x0000})
            rgb555.pixels.insert(rgb555.pixels.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    expectReferenceAgrees(buildBmp(rgb555), 1);

    // Plain 32 bits: the fourth byte is ignored even when it is not zero.
    BmpSpec rgbx;
    rgbx.bits = 32;
    // Bytes are stored blue, green, red, unused. Blue counts up by 40 per pixel, which tells the
    // pixels apart: pixel 3 starts the second stored row, the upper one, and so gives the 120
    // checked below.
    for (int i = 0; i < 6; ++i)
        rgbx.pixels.insert(rgbx.pixels.end(), {static_cast<std::uint8_t>(i * 40), 0x80, 0x10, 0x33});
    const auto got = read(buildBmp(rgbx));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->row(1)[0], 0x10); // first stored row is the bottom row
    EXPECT_EQ(got->row(1)[2], 0);
    EXPECT_EQ(got->row(0)[2], 120);
}

TEST(BmpReaderTest, TopDownRowsComeOutInTheSameOrder) {
    BmpSpec up;
    up.width = 1;
    up.height = 3;
    for (std::uint8_t v : {10, 20, 30})
        up.pixels.insert(up.pixels.end(), {v, v, v, 0});
    // The same picture stored the other way round: the rows 10, 20, 30 become 30, 20, 10 and the
    // height turns negative. Each row is 4 bytes, so the swaps exchange bytes 0 to 2 with 8 to 10,
    // and the middle row stays.
    BmpSpec down = up;
    down.height = -3;
    std::swap(down.pixels[0], down.pixels[8]);
    std::swap(down.pixels[1], down.pixels[9]);
    std::swap(down.pixels[2], down.pixels[10]);
    const auto a = read(buildBmp(up));
    const auto b = read(buildBmp(down));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->pixels, b->pixels);
    EXPECT_EQ(a->row(0)[0], 30);
}

TEST(BmpReaderTest, ZeroAlphaEverywhereMeansOpaque) {
    BmpSpec s;
    // Long enough to hold the four masks itself, the fourth being alpha.
    s.headerSize = 124;
    s.bits = 32;
    s.compression = 3;
    s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    for (int i = 0; i < 6; ++i)
        s.pixels.insert(s.pixels.end(), {0x20, 0x40, 0x60, 0x00});
    auto img = read(buildBmp(s));
    ASSERT_TRUE(img);
    // The stored red comes back unchanged; blending with alpha 0 would have given 255.
    EXPECT_EQ(img->row(0)[0], 0x60);
    // One half-transparent pixel makes the channel real: the others are
    // now fully transparent and show white.
    s.pixels[3] = 0x80;
    img = read(buildBmp(s));
    ASSERT_TRUE(img);
    // Byte 3 is the alpha of the first stored pixel, which is the left one of the bottom row,
    // hence row 1.
    EXPECT_EQ(img->row(1)[0], imaging::codec::overWhite(0x60, 0x80));
    EXPECT_EQ(img->row(0)[0], 255);
}

struct HostileCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    Bytes file;
    Error error;
};

// A valid 3 x 2 picture to damage: 9 bytes per row padded to 12, times two rows, gives the 24
// bytes.
BmpSpec base24() {
    BmpSpec s;
    s.pixels.assign(24, 0x55);
    return s;
}

// Changes the description before the file is built, so offsets and sizes still fit together. The
// change must be a lambda without captures, as it is passed as a plain function pointer.
Bytes with(BmpSpec s, void (*change)(BmpSpec&)) {
    change(s);
    return buildBmp(s);
}

// Overwrites four bytes of a finished file and leaves the rest alone, so the field can contradict
// the data. The offsets used are 10 for the pixel offset, 14 for the header size, 18 for the width
// and 22 for the height.
Bytes patched(Bytes b, std::size_t at, std::uint32_t v) {
    put32(b, at, v);
    return b;
}

// The expected codes also fix which check wins: 100000 x 100000 is TooLarge, while 16000 x 16000
// passes that limit and must fail as Truncated because the file is tiny.
std::vector<HostileCase> hostileCases() {
    const Bytes ok = buildBmp(base24());
    BmpSpec pal = base24();
    pal.bits = 8;
    pal.palette = {0x000000, 0xFFFFFF};
    pal.colorsUsed = 2;
    pal.pixels = {0, 1, 2, 0, 1, 0, 0, 0}; // index 2 is outside the palette
    BmpSpec rle = base24();
    rle.bits = 8;
    rle.compression = 1;
    rle.palette = {0x000000, 0xFFFFFF};
    // A run of three pixels and an end of line, then a count of 2 without its colour byte.
    rle.pixels = {3, 1, 0, 0, 2}; // second row cut off
    BmpSpec bigRle = rle;
    bigRle.width = 16000;
    bigRle.height = 16000;
    // Just an end-of-bitmap code, for a claimed 256 million pixels, or 768 MB as 24-bit RGB.
    bigRle.pixels = {0, 1};
    return {
        {"Empty", {}, Error::Corrupt},
        {"OnlyMagic", {'B', 'M'}, Error::Truncated},
        {"NotBmp", {'G', 'I', 'F', '8', '9', 'a'}, Error::Corrupt},
        {"HeaderCutShort", Bytes(ok.begin(), ok.begin() + 30), Error::Truncated},
        {"UnknownHeaderSize", patched(ok, 14, 41), Error::Corrupt},
        {"ZeroWidth", patched(ok, 18, 0), Error::NoPixels},
        {"NegativeWidth", patched(ok, 18, 0xFFFFFFFF), Error::Corrupt},
        {"MinimumHeight", patched(ok, 22, 0x80000000u), Error::TooLarge},
        {"HugeClaim", patched(patched(ok, 18, 100000), 22, 100000), Error::TooLarge},
        {"LargeClaimTinyFile", patched(patched(ok, 18, 16000), 22, 16000), Error::Truncated},
        {"PixelsCutShort", Bytes(ok.begin(), ok.end() - 5), Error::Truncated},
        {"PixelOffsetBeyondEnd", patched(ok, 10, 100000), Error::Truncated},
        {"PixelOffsetInsideHeader", patched(ok, 10, 20), Error::Corrupt},
        {"BitDepth7", with(base24(), [](BmpSpec& s) { s.bits = 7; }), Error::Corrupt},
        {"EmbeddedJpeg", with(base24(), [](BmpSpec& s) { s.compression = 4; }), Error::Unsupported},
        {"UnknownCompression", with(base24(), [](BmpSpec& s) { s.compression = 9; }), Error::Corrupt},
        {"Rle8On24Bits", with(base24(), [](BmpSpec& s) { s.compression = 1; }), Error::Corrupt},
        {"PaletteIndexOutOfRange", buildBmp(pal), Error::Corrupt},
        {"RleCutShort", buildBmp(rle), Error::Truncated},
        {"RleLargeClaimTinyFile", buildBmp(bigRle), Error::Truncated},
        {"OverlappingMasks", with(base24(), [](BmpSpec& s) {
             s.bits = 16;
             s.compression = 3;
             // The first two masks share bit 11.
             s.masks = {0xF800, 0x0FE0, 0x001F};
         }), Error::Corrupt},
        {"NonContiguousMask", with(base24(), [](BmpSpec& s) {
             s.bits = 32;
             s.compression = 3;
             // The first mask has two separate groups of bits, 0 to 7 and 16 to 23.
             s.masks = {0x00FF00FF, 0x0000FF00, 0x0};
         }), Error::Corrupt},
        {"MaskWiderThanPixel", with(base24(), [](BmpSpec& s) {
             s.bits = 16;
             s.compression = 3;
             // The first mask lies wholly above bit 15, outside a 16-bit pixel.
             s.masks = {0x00FF0000, 0x0000FF00, 0xFF};
         }), Error::Corrupt},
        {"IndexedWithoutPalette", with(base24(), [](BmpSpec& s) { s.bits = 8; }), Error::Corrupt},
    };
}

class BmpHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(BmpHostile, FailsCleanlyWithItsCode) {
    // Without the reset, a code left by an earlier read could pass for this one.
    imaging::setLastError(Error::None);
    EXPECT_FALSE(read(GetParam().file));
    EXPECT_EQ(imaging::lastError(), GetParam().error) << imaging::errorMessage(imaging::lastError());
}

INSTANTIATE_TEST_SUITE_P(Crash, BmpHostile, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpReaderTest, RunsPastTheRightEdgeAreClipped) {
    BmpSpec s;
    s.width = 2;
    s.height = 1;
    s.bits = 8;
    s.compression = 1;
    s.palette = {0x000000, 0x102030};
    // A run of 255 pixels of colour 1 in a row of two, then end of bitmap. Two pixels are kept and
    // the other 253 dropped, without an error and without spilling into further rows.
    s.pixels = {255, 1, 0, 1};
    const auto img = read(buildBmp(s));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels, (Bytes{0x10, 0x20, 0x30, 0x10, 0x20, 0x30}));
}

} // namespace
