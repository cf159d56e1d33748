/*
 * Tests the PNG reader against ImageMagick's output and against files put together chunk by chunk.
 * The builders nest: ihdr and deflated produce content, chunk frames it, and png joins the pieces
 * behind the signature. This gives the tests control over single bytes, which they use to pin the
 * alpha and rounding rules and to break files in chosen places. Each broken file is paired with
 * the error code it must leave.
 */
#include "imaging/codecs/PngReader.h"
#include "imaging/codecs/PngWriter.h"

#include "CodecTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

using namespace codec_test;
using imaging::Error;
using imaging::PngReader;
using testing_support::TempDir;

namespace {

std::optional<imaging::Image> read(const Bytes& b) { return PngReader::read(b); }

class PngConformance : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(PngConformance, MatchesReferenceDecoder) {
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    expectMatchesReference(dir.str(), GetParam(), read);
}

// Naming the bit depth and colour type for the PNG encoder, besides -depth, keeps it from choosing
// a different layout for the file.
std::vector<std::string> gray(const char* depth) {
    return {"-colorspace", "Gray", "-depth", depth, "-define", std::string("png:bit-depth=") + depth, "-define",
            "png:color-type=0"};
}

// Alpha and 16-bit cases allow 1: ImageMagick 6 truncates some halves that
// this library rounds (26086 / 257 = 101.502 comes back as 101); the exact
// rule is pinned by PngReaderTest below.
INSTANTIATE_TEST_SUITE_P(
    Magick, PngConformance,
    ::testing::Values(ConformanceCase{"Rgb8", "rgb", {}, "PNG24:out.png"},
                      ConformanceCase{"OnePixel", "rgb", {}, "PNG24:out.png", 0, 1, 1},
                      ConformanceCase{"OddSize", "rgb", {}, "PNG24:out.png", 0, 5, 3},
                      ConformanceCase{"Rgba8", "rgba", {}, "PNG32:out.png", 1},
                      ConformanceCase{"Rgb16", "rgb16", {}, "PNG48:out.png", 1},
                      ConformanceCase{"Rgba16", "rgba", {"-depth", "16"}, "PNG64:out.png", 1},
                      ConformanceCase{"Palette", "rgb", {"-colors", "40"}, "PNG8:out.png"},
                      ConformanceCase{"PaletteWithTransparency", "rgba", {"-colors", "16"}, "PNG8:out.png", 1},
                      ConformanceCase{"Gray1", "rgb", gray("1"), "PNG:out.png"},
                      ConformanceCase{"Gray2", "rgb", gray("2"), "PNG:out.png"},
                      ConformanceCase{"Gray4", "rgb", gray("4"), "PNG:out.png"},
                      ConformanceCase{"Gray8", "rgb", gray("8"), "PNG:out.png"},
                      ConformanceCase{"Gray16", "rgb16", gray("16"), "PNG:out.png", 1},
                      ConformanceCase{"GrayAlpha", "rgba", {"-colorspace", "Gray", "-define", "png:color-type=4"},
                                      "PNG:out.png", 1},
                      ConformanceCase{"Interlaced", "rgb", {"-interlace", "PNG"}, "PNG24:out.png", 0, 19, 11},
                      ConformanceCase{"InterlacedAlpha16", "rgba", {"-interlace", "PNG", "-depth", "16"},
                                      "PNG64:out.png", 1, 19, 11}),
    caseName);

// A chunk with its length and CRC.
Bytes chunk(const char* type, const Bytes& data) {
    Bytes c;
    // Twelve bytes frame the data: four each for length, type and CRC.
    c.reserve(12 + data.size());
    const auto n = static_cast<std::uint32_t>(data.size());
    // PNG stores integers high byte first, so the shift starts at 24.
    for (int s = 24; s >= 0; s -= 8)
        c.push_back(static_cast<std::uint8_t>(n >> s));
    for (int i = 0; i < 4; ++i)
        c.push_back(static_cast<std::uint8_t>(type[i]));
    for (std::uint8_t v : data)
        c.push_back(v);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    for (int s = 24; s >= 0; s -= 8)
        c.push_back(static_cast<std::uint8_t>(crc >> s));
    return c;
}

// Two sizes of 4 bytes and five single bytes make 13, or 25 with the framing. The three zeros
// select deflate, the standard filter set and no interlacing. Values are not checked, so a zero
// width or an undefined colour type can be written.
Bytes ihdr(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colourType) {
    Bytes d;
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            d.push_back(static_cast<std::uint8_t>(v >> s));
    d.insert(d.end(), {depth, colourType, 0, 0, 0});
    return chunk("IHDR", d);
}

Bytes deflated(const Bytes& raw) {
    // compress needs room for the worst case up front and puts the real length back into size,
    // which the resize then trims to.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

// Joins the chunks in the order given and adds none itself, so a test can leave out a palette or
// the end chunk.
Bytes png(std::initializer_list<Bytes> chunks) {
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const Bytes& c : chunks)
        b.insert(b.end(), c.begin(), c.end());
    return b;
}

TEST(PngReaderTest, PaletteTransparencyAndSixteenBitRoundingFollowTheAlphaRule) {
    // Two palette entries, the first half transparent through tRNS.
    const Bytes file = png({ihdr(2, 1, 8, 3), chunk("PLTE", {200, 100, 0, 10, 20, 30}), chunk("tRNS", {128}),
                            chunk("IDAT", deflated({0, 0, 1})), chunk("IEND", {})});
    const auto img = read(file);
    ASSERT_TRUE(img) << imaging::errorMessage(imaging::lastError());
    // Alpha 128 blends over white: 200 * 128 / 255 + 127 = 227.4 gives 227, and 100 gives 177.2,
    // so 177. The second entry has no tRNS value and stays opaque. The first of the three image
    // bytes is the row's filter type, not an index.
    EXPECT_EQ(img->pixels, (Bytes{227, 177, 127, 10, 20, 30}));

    // 16-bit gray: 0x8000 is 127.502 x 257, rounded up; 0x7FFF (127.498 x 257) down.
    const Bytes gray = png({ihdr(2, 1, 16, 0), chunk("IDAT", deflated({0, 0x80, 0x00, 0x7F, 0xFF})),
                            chunk("IEND", {})});
    const auto g = read(gray);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->pixels, (Bytes{128, 128, 128, 127, 127, 127}));
}

struct HostileCase {
    const char* name;
    Bytes file;
    Error error;
};

std::vector<HostileCase> hostileCases() {
    // Two rows, each a filter byte of 0 and two RGB pixels, 14 bytes in all.
    const Bytes rows = {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12};
    const Bytes good = png({ihdr(2, 2, 8, 2), chunk("IDAT", deflated(rows)), chunk("IEND", {})});
    Bytes badCrc = good;
    // Skips the 8-byte signature, 8 bytes of length and type and 13 of data, landing on the first
    // CRC byte of the header chunk.
    badCrc[8 + 8 + 13] ^= 1;
    const Bytes idat = deflated(rows);
    Bytes brokenZlib = idat;
    // Spoils the zlib header before chunk computes the CRC, so the chunk itself checks out and the
    // failure has to come from inflating.
    brokenZlib[0] = 0x00;
    // The two oversized claims must fail differently: 100000 squared is refused for its size,
    // while 16000 squared is reported as truncated because 14 bytes of rows cannot fill it.
    // CutInImageData keeps the signature, the 25-byte header chunk and 12 bytes more, which ends
    // it 4 bytes into the IDAT data. TooLittleImageData holds a complete stream that inflates to 4
    // bytes where 14 are needed, and that counts as corrupt.
    return {
        {"Empty", {}, Error::Truncated},
        {"SignatureOnly", Bytes(good.begin(), good.begin() + 8), Error::Truncated},
        {"WrongSignature", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, Error::Corrupt},
        {"HeaderCrcWrong", badCrc, Error::Corrupt},
        {"ZeroWidth", png({ihdr(0, 2, 8, 2), chunk("IEND", {})}), Error::Corrupt},
        {"BadColourType", png({ihdr(2, 2, 8, 5), chunk("IEND", {})}), Error::Corrupt},
        {"BadDepthForColourType", png({ihdr(2, 2, 4, 2), chunk("IEND", {})}), Error::Corrupt},
        {"HugeClaim", png({ihdr(100000, 100000, 8, 2), chunk("IDAT", idat), chunk("IEND", {})}), Error::TooLarge},
        {"LargeClaimTinyData", png({ihdr(16000, 16000, 8, 2), chunk("IDAT", idat), chunk("IEND", {})}),
         Error::Truncated},
        {"PaletteMissing", png({ihdr(2, 2, 8, 3), chunk("IDAT", idat), chunk("IEND", {})}), Error::Corrupt},
        {"BrokenDeflate", png({ihdr(2, 2, 8, 2), chunk("IDAT", brokenZlib), chunk("IEND", {})}), Error::Corrupt},
        {"CutInImageData", Bytes(good.begin(), good.begin() + 8 + 25 + 12), Error::Truncated},
        {"TooLittleImageData", png({ihdr(2, 2, 8, 2), chunk("IDAT", deflated({0, 1, 2, 3})), chunk("IEND", {})}),
         Error::Corrupt},
    };
}

class PngHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(PngHostile, FailsCleanlyWithItsCode) {
    // Starts from a known state, so the code compared below must come from this read.
    imaging::setLastError(Error::None);
    EXPECT_FALSE(read(GetParam().file));
    EXPECT_EQ(imaging::lastError(), GetParam().error) << imaging::errorMessage(imaging::lastError());
}

INSTANTIATE_TEST_SUITE_P(Crash, PngHostile, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngReaderTest, CompleteRowsWithoutTheEndChunkStillRead) {
    const Bytes rows = {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12};
    // The file stops right after IDAT. Since both rows are complete the picture is still returned,
    // unlike a file cut inside the image data.
    const Bytes file = png({ihdr(2, 2, 8, 2), chunk("IDAT", deflated(rows))});
    const auto img = read(file);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

} // namespace
