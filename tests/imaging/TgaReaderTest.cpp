/*
 * Tests the TGA decoder from three sides: pictures made by ImageMagick and checked against a
 * reference decode, hand-built files with known pixels, and broken files that must fail with a
 * given error code. Hand-built input goes through one header builder, so a test states just the
 * fields it varies. The error code comes from the library's last-error value, which is shared
 * state and is reset before a broken file is read. The ImageMagick cases are skipped when the tool
 * is missing.
 */
#include "imaging/codecs/TgaReader.h"

#include "CodecTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace codec_test;
using imaging::Error;
using imaging::TgaReader;
using testing_support::TempDir;

namespace {

std::optional<imaging::Image> read(const Bytes& b) { return TgaReader::read(b); }

// An 18-byte TGA header followed by `body` (colour map and pixels).
Bytes tga(std::uint8_t type, int w, int h, std::uint8_t depth, std::uint8_t descriptor, const Bytes& body,
          std::uint16_t mapFirst = 0, std::uint16_t mapLength = 0, std::uint8_t mapBits = 0) {
    // The map flag follows from mapLength, so a zero length also declares that there is no map.
    // Two-byte fields go low byte first: a width of 16000 (0x3E80) becomes 0x80, 0x3E. The four
    // zeros are the picture's x and y origin.
    Bytes b = {0, static_cast<std::uint8_t>(mapLength ? 1 : 0), type,
               static_cast<std::uint8_t>(mapFirst), static_cast<std::uint8_t>(mapFirst >> 8),
               static_cast<std::uint8_t>(mapLength), static_cast<std::uint8_t>(mapLength >> 8), mapBits,
               0, 0, 0, 0,
               static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
               static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8), depth, descriptor};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

class TgaConformance : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(TgaConformance, MatchesReferenceDecoder) {
    // GTEST_SKIP returns from the test body, so nothing below runs without the tool.
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    expectMatchesReference(dir.str(), GetParam(), read);
}

// The number after the output name is the allowed difference: 0 for exact, 1 for the alpha cases,
// where blending may round differently. The last two numbers set the picture size.
INSTANTIATE_TEST_SUITE_P(
    Magick, TgaConformance,
    ::testing::Values(ConformanceCase{"TrueColour24", "rgb", {}, "TGA:out.tga"},
                      ConformanceCase{"OnePixel", "rgb", {}, "TGA:out.tga", 0, 1, 1},
                      ConformanceCase{"OddSize", "rgb", {}, "TGA:out.tga", 0, 5, 3},
                      ConformanceCase{"RunLength24", "rgb", {"-compress", "RLE"}, "TGA:out.tga", 0, 40, 7},
                      ConformanceCase{"ColourMapped", "rgb", {"-colors", "30", "-type", "Palette"}, "TGA:out.tga"},
                      ConformanceCase{"ColourMappedRunLength", "rgb",
                                      {"-colors", "30", "-type", "Palette", "-compress", "RLE"}, "TGA:out.tga"},
                      ConformanceCase{"Gray", "rgb", {"-colorspace", "Gray"}, "TGA:out.tga"},
                      ConformanceCase{"GrayRunLength", "rgb", {"-colorspace", "Gray", "-compress", "RLE"}, "TGA:out.tga"},
                      ConformanceCase{"Alpha32", "rgba", {}, "TGA:out.tga", 1},
                      ConformanceCase{"Alpha32RunLength", "rgba", {"-compress", "RLE"}, "TGA:out.tga", 1}),
    caseName);

TEST(TgaReaderTest, HonoursAllFourOrigins) {
    // Pixels stored 1 2 / 3 4 (blue values), laid out per origin.
    const Bytes stored = {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
    struct Origin {
        std::uint8_t descriptor;
        std::uint8_t topLeft, topRight, bottomLeft, bottomRight;
    };
    // Bit 0x20 puts the first stored row at the top and bit 0x10 puts the first stored pixel at
    // the right. With 0x10 alone, the stored 1 lands bottom right and the stored 4 top left.
    for (const Origin& o : {Origin{0x00, 3, 4, 1, 2}, Origin{0x20, 1, 2, 3, 4}, Origin{0x10, 4, 3, 2, 1},
                            Origin{0x30, 2, 1, 4, 3}}) {
        // The cast makes the trace show a number; a uint8_t would print as a character.
        SCOPED_TRACE(int(o.descriptor));
        const auto img = read(tga(2, 2, 2, 24, o.descriptor, stored));
        ASSERT_TRUE(img);
        // Stored pixels are blue first but decoded rows are red first, so blue sits at index 2 for
        // the left pixel and 5 for the right one.
        EXPECT_EQ(img->row(0)[2], o.topLeft);
        EXPECT_EQ(img->row(0)[5], o.topRight);
        EXPECT_EQ(img->row(1)[2], o.bottomLeft);
        EXPECT_EQ(img->row(1)[5], o.bottomRight);
    }
}

TEST(TgaReaderTest, ReadsVariantsWithKnownPixels) {
    // 15-bit colour: pure red, green, blue and white, top-left origin.
    const auto c16 = read(tga(2, 4, 1, 16, 0x20, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}));
    ASSERT_TRUE(c16);
    // Each 16-bit value holds five bits per colour with red highest: 0x7C00 is red 31, which must
    // widen to the full 255 and not to 248.
    EXPECT_EQ(c16->pixels, (Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));

    // A colour map that starts at index 5, entries 24-bit.
    const auto mapped = read(tga(1, 2, 1, 8, 0x20, {10, 20, 30, 40, 50, 60, 6, 5}, 5, 2, 24));
    ASSERT_TRUE(mapped);
    // Pixel values count from the map's first index: 6 picks the second entry (40, 50, 60) and 5
    // the first, both turned from blue-first to red-first.
    EXPECT_EQ(mapped->pixels, (Bytes{60, 50, 40, 30, 20, 10}));

    // A run packet that carries on into the next row, as older writers do.
    const auto rle = read(tga(10, 2, 2, 24, 0x20, {0x82, 9, 8, 7, 0x00, 1, 2, 3}));
    ASSERT_TRUE(rle);
    // 0x82 repeats one pixel three times, filling row 0 and the first pixel of row 1. 0x00 then
    // brings one literal pixel. A decoder that ended runs at the row edge would lose its place
    // here.
    EXPECT_EQ(rle->pixels, (Bytes{7, 8, 9, 7, 8, 9, 7, 8, 9, 3, 2, 1}));

    // 32-bit pixels whose descriptor gives no attribute bits: alpha ignored.
    const auto noAlpha = read(tga(2, 1, 1, 32, 0x20, {10, 20, 30, 0}));
    ASSERT_TRUE(noAlpha);
    EXPECT_EQ(noAlpha->pixels, (Bytes{30, 20, 10}));
    // With eight attribute bits, transparent shows white...
    const auto clear = read(tga(2, 2, 1, 32, 0x28, {10, 20, 30, 0, 10, 20, 30, 255}));
    ASSERT_TRUE(clear);
    // The second pixel's alpha of 255 matters: it shows that the alpha channel is in use, so the
    // first pixel's 0 really means transparent.
    EXPECT_EQ(clear->pixels, (Bytes{255, 255, 255, 30, 20, 10}));
    // ...but alpha that is zero everywhere is a writer's omission.
    const auto zero = read(tga(2, 1, 1, 32, 0x28, {10, 20, 30, 0}));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->pixels, (Bytes{30, 20, 10}));
}

struct HostileCase {
    const char* name;
    // The complete file contents, held by value, so a case needs nothing on disk.
    Bytes file;
    Error error;
};

std::vector<HostileCase> hostileCases() {
    // Most cases break one thing, so the expected code points at one check. PixelsCutShort gives
    // 11 of the 12 bytes that 2 x 2 x 3 needs. IndexBelowMapStart uses index 0 in a map starting
    // at 1. RunLengthLargeClaimTinyFile holds 22 whole packets of 128 pixels, 2816 in total,
    // against a claim of 256 million.
    return {
        {"Empty", {}, Error::Truncated},
        {"HeaderCutShort", Bytes(10, 0), Error::Truncated},
        {"NoImageType", tga(0, 1, 1, 24, 0, {1, 2, 3}), Error::Corrupt},
        {"HuffmanType", tga(32, 1, 1, 8, 0, {1}), Error::Unsupported},
        {"UnknownType", tga(7, 1, 1, 24, 0, {1, 2, 3}), Error::Corrupt},
        {"ZeroWidth", tga(2, 0, 1, 24, 0, {1, 2, 3}), Error::Corrupt},
        {"BadDepth", tga(2, 1, 1, 12, 0, {1, 2}), Error::Corrupt},
        {"GrayDepth24", tga(3, 1, 1, 24, 0, {1, 2, 3}), Error::Corrupt},
        {"MappedWithoutMap", tga(1, 1, 1, 8, 0, {0}), Error::Corrupt},
        {"BadMapEntrySize", tga(1, 1, 1, 8, 0, {0, 0}, 0, 1, 7), Error::Corrupt},
        {"MapCutShort", tga(1, 1, 1, 8, 0, {0, 0}, 0, 4, 24), Error::Truncated},
        {"IndexBelowMapStart", tga(1, 1, 1, 8, 0, {1, 2, 3, 0}, 1, 1, 24), Error::Corrupt},
        {"IndexBeyondMap", tga(1, 1, 1, 8, 0, {1, 2, 3, 1}, 0, 1, 24), Error::Corrupt},
        {"PixelsCutShort", tga(2, 2, 2, 24, 0, Bytes(11, 0)), Error::Truncated},
        {"HugeClaim", tga(2, 65535, 65535, 24, 0, {1, 2, 3}), Error::TooLarge},
        {"LargeClaimTinyFile", tga(2, 16000, 16000, 24, 0, Bytes(90, 0)), Error::Truncated},
        {"RunLengthLargeClaimTinyFile", tga(10, 16000, 16000, 24, 0, Bytes(90, 0xFF)), Error::Truncated},
        {"RunLengthCutShort", tga(10, 4, 4, 24, 0, {0xFF, 1, 2}), Error::Truncated},
        {"RawPacketCutShort", tga(10, 4, 1, 24, 0, {0x03, 1, 2, 3}), Error::Truncated},
    };
}

class TgaHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(TgaHostile, FailsCleanlyWithItsCode) {
    // Clears any code left by an earlier read, which could otherwise satisfy the check below.
    imaging::setLastError(Error::None);
    EXPECT_FALSE(read(GetParam().file));
    EXPECT_EQ(imaging::lastError(), GetParam().error) << imaging::errorMessage(imaging::lastError());
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Crash, TgaHostile, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
