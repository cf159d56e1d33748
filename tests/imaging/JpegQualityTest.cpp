#include "imaging/jpeg/JpegQuality.h"

#include "JpegFixtures.h"
#include "TempDir.h"
#include "imaging/io/ByteInput.h"
#include "imaging/io/Dest.h"
#include "imaging/jpeg/JpegEncoder.h"
#include "platform/process/ProcessLauncher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using imaging::JpegQuality;
using imaging::JpegQuantTable;
using imaging::MemoryInput;
using namespace jpeg_fixtures;
using testing_support::TempDir;

namespace {

std::optional<int> qualityOf(const std::vector<std::uint8_t>& jpeg) {
    return JpegQuality::ofJpeg(MemoryInput(jpeg));
}

// How the reference encoder is asked to write a file.
struct MakerCase {
    const char* name;
    std::vector<std::string> options; ///< cjpeg options besides -quality
};

class JpegQualityOfLibjpegFiles : public ::testing::TestWithParam<MakerCase> {};

// libjpeg's own encoder (cjpeg) at every quality from 50 to 100 comes back
// as the quality it was given, in colour with either subsampling and in
// gray, where only the luminance table exists.
TEST_P(JpegQualityOfLibjpegFiles, GiveBackTheQualityThatMadeThem) {
    TempDir dir;
    writePpm(dir.file("in.ppm"), makePhoto(40, 24));
    for (int quality = 50; quality <= 100; ++quality) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        std::vector<std::string> args = {"-quality", std::to_string(quality)};
        args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
        args.insert(args.end(), {"-outfile", dir.file("out.jpg"), dir.file("in.ppm")});
        ASSERT_EQ(platform::runAndWait("cjpeg", args), 0);
        const auto estimate = qualityOf(readFile(dir.file("out.jpg")));
        ASSERT_TRUE(estimate.has_value());
        EXPECT_NEAR(*estimate, quality, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Makers, JpegQualityOfLibjpegFiles,
                         ::testing::Values(MakerCase{"Colour420", {}},
                                           MakerCase{"Colour444", {"-sample", "1x1"}},
                                           MakerCase{"Gray", {"-grayscale"}},
                                           MakerCase{"Progressive", {"-progressive"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// What our own encoder writes is estimated the same way, below 50 too,
// where libjpeg's scale changes formula.
TEST(JpegQuality, OurEncoderAcrossTheWholeRange) {
    const imaging::Image picture = makePhoto(16, 16);
    for (const int quality : {1, 10, 25, 49, 50, 75, 88, 90, 97, 100}) {
        auto dest = imaging::Dest::openMemory();
        ASSERT_GT(imaging::JpegEncoder::encode(*dest, picture, quality), 0u);
        EXPECT_EQ(qualityOf(dest->memory()), quality) << "quality " << quality;
    }
}

// A camera's tables are seldom libjpeg's exactly: tables near a quality's
// give that quality, and a chrominance table kept finer than its
// luminance one lands between the two.
TEST(JpegQuality, TablesOfOtherMakersGetTheClosestQuality) {
    JpegQuantTable luma = JpegQuality::scaledStandardTable(92, false);
    JpegQuantTable chroma = JpegQuality::scaledStandardTable(92, true);
    luma[0] += 1;
    luma[63] -= 1;
    chroma[10] += 1;
    EXPECT_EQ(JpegQuality::estimate(luma, &chroma), 92);

    const JpegQuantTable coarseLuma = JpegQuality::scaledStandardTable(80, false);
    const JpegQuantTable fineChroma = JpegQuality::scaledStandardTable(90, true);
    const int between = JpegQuality::estimate(coarseLuma, &fineChroma);
    EXPECT_GE(between, 80);
    EXPECT_LE(between, 90);

    // All ones is quality 100, the coarsest possible table quality 1.
    JpegQuantTable ones;
    ones.fill(1);
    EXPECT_EQ(JpegQuality::estimate(ones), 100);
    JpegQuantTable coarsest;
    coarsest.fill(255);
    EXPECT_LE(JpegQuality::estimate(coarsest), 2);
}

// A DQT segment holding 16-bit values, the chrominance table first: what
// the frame header assigns to each component decides which is which.
TEST(JpegQuality, ReadsSixteenBitTablesInTheFrameOrder) {
    const JpegQuantTable luma = JpegQuality::scaledStandardTable(60, false);
    const JpegQuantTable chroma = JpegQuality::scaledStandardTable(60, true);
    static constexpr std::uint8_t kZigzag[64] = {
        0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
        41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
        30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0x01, 0x04}; // 2 + 2 x 129 bytes
    for (const auto& [index, table] : {std::pair{0x10, &chroma}, std::pair{0x11, &luma}}) {
        jpeg.push_back(static_cast<std::uint8_t>(index));
        for (const std::uint8_t k : kZigzag) {
            jpeg.push_back(static_cast<std::uint8_t>((*table)[k] >> 8));
            jpeg.push_back(static_cast<std::uint8_t>((*table)[k] & 0xFF));
        }
    }
    // SOF0: 8 bits, 8 x 8, three components using tables 1, 0, 0.
    const std::vector<std::uint8_t> frame = {0xFF, 0xC0, 0x00, 0x11, 8,    0, 8, 0, 8, 3,
                                             1,    0x11, 1,    2,    0x11, 0, 3, 0x11, 0};
    jpeg.insert(jpeg.end(), frame.begin(), frame.end());
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0x00, 0x02});
    ASSERT_EQ(jpeg[4] * 256 + jpeg[5], 2 + 2 * 129);
    EXPECT_EQ(qualityOf(jpeg), 60);
}

// Data that is not a JPEG, or whose header is cut or damaged, has no
// estimate; the caller falls back to its chosen quality.
TEST(JpegQuality, NothingWithoutUsableTables) {
    auto dest = imaging::Dest::openMemory();
    ASSERT_GT(imaging::JpegEncoder::encode(*dest, makePhoto(8, 8), 80), 0u);
    const std::vector<std::uint8_t> good = dest->takeMemory();
    const auto dqt = findMarker(good, 0xDB);
    ASSERT_TRUE(dqt.has_value());

    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const std::vector<std::uint8_t> cutInTable(good.begin(), good.begin() + static_cast<long>(*dqt + 30));
    std::vector<std::uint8_t> badIndex = good;
    badIndex[*dqt + 4] = 0x07; // table index 7 does not exist
    const std::vector<std::uint8_t> noTables = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 8, 0, 8, 0, 8, 1, 1, 0x11, 0,
                                                0xFF, 0xDA, 0x00, 0x02};
    using Bytes = std::vector<std::uint8_t>;
    for (const Bytes* bytes : std::initializer_list<const Bytes*>{&png, &cutInTable, &badIndex, &noTables})
        EXPECT_FALSE(qualityOf(*bytes).has_value());
    EXPECT_FALSE(qualityOf({}).has_value());
}

} // namespace
