/*
 * Tests the PCX reader with files assembled in memory and with files made by ImageMagick. buildPcx
 * turns a PcxSpec into header, encoded lines and trailer, and the tests pass the result to read.
 * Layouts are compared with ImageMagick's decoding where it is installed, while a few rules are
 * pinned by exact pixel values. The hostile cases damage one small file in different ways and
 * check the error code left behind.
 */
#include "imaging/codecs/PcxReader.h"

#include "CodecTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace codec_test;
using imaging::Error;
using imaging::PcxReader;
using testing_support::TempDir;

namespace {

std::optional<imaging::Image> read(const Bytes& b) { return PcxReader::read(b); }

// The tests fill this by position, so reordering the fields would silently change what they build.
struct PcxSpec {
    std::uint8_t bpp = 8;
    std::uint8_t planes = 3;
    int width = 3;
    int height = 2;
    int bytesPerLine = 4;
    Bytes headerPalette; // up to 16 RGB triples
    Bytes lines;         // uncompressed line data, written as literal codes
    Bytes trailer;       // appended after the data, e.g. 0x0C and a palette
};

// Offsets 4 to 7, the minimum coordinates, stay zero. Nothing is checked for consistency, so a
// test can describe a file that contradicts itself.
Bytes buildPcx(const PcxSpec& s) {
    Bytes b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = s.bpp;
    // The header holds the last coordinate rather than the size, low byte first: a width of 3 is
    // stored as 2, 0.
    b[8] = static_cast<std::uint8_t>(s.width - 1);
    b[9] = static_cast<std::uint8_t>((s.width - 1) >> 8);
    b[10] = static_cast<std::uint8_t>(s.height - 1);
    b[11] = static_cast<std::uint8_t>((s.height - 1) >> 8);
    // Room for 48 bytes, offsets 16 to 63; a longer palette would run into the fields that follow.
    std::copy(s.headerPalette.begin(), s.headerPalette.end(), b.begin() + 16);
    b[65] = s.planes;
    b[66] = static_cast<std::uint8_t>(s.bytesPerLine);
    b[67] = static_cast<std::uint8_t>(s.bytesPerLine >> 8);
    b[68] = 1;
    for (std::uint8_t v : s.lines) {
        // A byte with both top bits set would be read as a run code, so it goes out as a run of
        // one: 0xF0 becomes 0xC1 0xF0, while 0xAA stays as it is.
        if ((v & 0xC0) == 0xC0)
            b.push_back(0xC1);
        b.push_back(v);
    }
    // Copied without escaping, which lets a test place raw run codes or a palette marker here.
    b.insert(b.end(), s.trailer.begin(), s.trailer.end());
    return b;
}

// No two entries are alike, so a wrong index changes the colour; entry 1 is 16, 239, 5.
Bytes egaPalette() {
    Bytes p;
    for (int i = 0; i < 16; ++i)
        p.insert(p.end(), {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 16),
                           static_cast<std::uint8_t>(i * 5)});
    return p;
}

// A skip or failed ASSERT returns from this helper alone, so the calling test carries on with its
// next file.
void expectReferenceAgrees(const Bytes& file) {
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    writeFile(dir.file("in.pcx"), file);
    const auto got = read(file);
    ASSERT_TRUE(got) << imaging::errorMessage(imaging::lastError());
    const auto want = referenceDecode(dir.file("in.pcx"), dir.file("ref.ppm"));
    ASSERT_TRUE(want);
    EXPECT_TRUE(samePixels(*got, *want));
}

class PcxConformance : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(PcxConformance, MatchesReferenceDecoder) {
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    expectMatchesReference(dir.str(), GetParam(), read);
}

INSTANTIATE_TEST_SUITE_P(
    Magick, PcxConformance,
    ::testing::Values(ConformanceCase{"ThreePlanes", "rgb", {}, "PCX:out.pcx"},
                      ConformanceCase{"OnePixel", "rgb", {}, "PCX:out.pcx", 0, 1, 1},
                      ConformanceCase{"OddWidth", "rgb", {}, "PCX:out.pcx", 0, 5, 3},
                      ConformanceCase{"LongRuns", "rgb", {"-scale", "1000%"}, "PCX:out.pcx", 0, 17, 9},
                      ConformanceCase{"Palette256", "rgb", {"-colors", "50", "-type", "Palette"}, "PCX:out.pcx"},
                      ConformanceCase{"FourPlanesAlpha", "rgba", {}, "PCX:out.pcx", 1}),
    caseName);

TEST(PcxReaderTest, ReadsPaletteAndPlaneLayoutsLikeTheReferenceDecoder) {
    // 16 colours in four bit planes.
    PcxSpec ega{1, 4, 8, 1, 2, egaPalette(), {0xF0, 0, 0xCC, 0, 0xAA, 0, 0x0F, 0}, {}};
    // Each plane's line is one byte of pixels and one of padding. The leftmost pixel collects the
    // top bits of 0xF0, 0xCC, 0xAA and 0x0F, which are 1, 1, 1, 0.
    expectReferenceAgrees(buildPcx(ega));
    // 16 colours packed two pixels a byte.
    PcxSpec packed{4, 1, 4, 2, 2, egaPalette(), {0x01, 0x23, 0xEF, 0x9A}, {}};
    // The nibbles are the palette indices: 0, 1, 2, 3 on the first line and 14, 15, 9, 10 on the
    // second.
    expectReferenceAgrees(buildPcx(packed));
}

TEST(PcxReaderTest, MonochromeSetBitsAreWhite) {
    // ZSoft's convention, which paint programs follow whatever the header
    // palette holds (ImageMagick 6 alone shows set bits black).
    PcxSpec mono{1, 1, 10, 1, 2, {255, 0, 0, 0, 0, 255}, {0xA5, 0x80}, {}};
    const auto img = read(buildPcx(mono));
    ASSERT_TRUE(img);
    const std::string want = "1010010110";
    // Green is the channel to look at: both header palette entries, red and blue, have none, so a
    // reader that used them would fail on the set bits.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(img->row(0)[3 * x + 1], want[x] == '1' ? 255 : 0) << x;
}

TEST(PcxReaderTest, EightBitsWithoutTrailingPaletteIsGray) {
    PcxSpec gray{8, 1, 2, 1, 2, {}, {7, 200}, {}};
    const auto img = read(buildPcx(gray));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels, (Bytes{7, 7, 7, 200, 200, 200}));
    PcxSpec mapped = gray;
    // One marker byte and 256 triples make 769. Entry 7 starts at 1 + 7 * 3 = 22, so the sample 7
    // turns red 99 and the sample 200 turns black.
    mapped.trailer.assign(769, 0);
    mapped.trailer[0] = 0x0C;
    mapped.trailer[1 + 7 * 3] = 99;
    const auto colour = read(buildPcx(mapped));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->pixels, (Bytes{99, 0, 0, 0, 0, 0}));
}

TEST(PcxReaderTest, RunsMayCrossLineEnds) {
    // The data sits in the trailer because lines would escape 0xC3. That code repeats 50 three
    // times, filling the first line and half of the second.
    PcxSpec s{8, 1, 2, 2, 2, {}, {}, {0xC3, 50, 60}};
    const auto img = read(buildPcx(s));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels, (Bytes{50, 50, 50, 50, 50, 50, 50, 50, 50, 60, 60, 60}));
}

struct HostileCase {
    const char* name;
    Bytes file;
    Error error;
};

// Takes its bytes by value, so the file passed in stays intact for the next case.
Bytes patched(Bytes b, std::size_t at, std::uint8_t v) {
    b[at] = v;
    return b;
}

std::vector<HostileCase> hostileCases() {
    const Bytes ok = buildPcx(PcxSpec{8, 3, 3, 2, 4, {}, Bytes(24, 1), {}});
    Bytes huge = ok; // 16000 x 16000 in a few bytes
    // 0x3E7F is 15999, the last coordinate of a side of 16000, and 0x3E80 is 16000 bytes per line.
    huge[8] = huge[10] = 0x7F;
    huge[9] = huge[11] = 0x3E;
    huge[66] = 0x80;
    huge[67] = 0x3E;
    return {
        {"Empty", {}, Error::Truncated},
        {"HeaderCutShort", Bytes(ok.begin(), ok.begin() + 100), Error::Truncated},
        {"WrongMaker", patched(ok, 0, 0x0B), Error::Corrupt},
        {"NotRunLength", patched(ok, 2, 0), Error::Corrupt},
        {"MinBeyondMax", patched(ok, 4, 9), Error::Corrupt},
        {"LinesTooShort", patched(ok, 66, 2), Error::Corrupt},
        {"OddBitDepth", patched(ok, 3, 3), Error::Corrupt},
        {"TwoPlanesOfBytes", patched(ok, 65, 2), Error::Unsupported},
        {"FivePlanes", patched(ok, 65, 5), Error::Corrupt},
        {"HugeClaimTinyFile", huge, Error::Truncated},
        {"DataCutShort", Bytes(ok.begin(), ok.end() - 3), Error::Truncated},
        {"RunCodeAtEnd", buildPcx(PcxSpec{8, 1, 2, 1, 2, {}, {}, {0xC2}}), Error::Truncated},
    };
}

class PcxHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(PcxHostile, FailsCleanlyWithItsCode) {
    // Clears any error left by an earlier read, which could otherwise satisfy the check below.
    imaging::setLastError(Error::None);
    EXPECT_FALSE(read(GetParam().file));
    EXPECT_EQ(imaging::lastError(), GetParam().error) << imaging::errorMessage(imaging::lastError());
}

INSTANTIATE_TEST_SUITE_P(Crash, PcxHostile, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
