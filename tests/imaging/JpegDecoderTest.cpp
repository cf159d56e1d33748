/*
 * Compares the JPEG decoder with djpeg, sample by sample, on files that cjpeg or ImageMagick
 * writes into a temporary folder. The same picture goes through both decoders, at full size or at
 * a scale in eighths, and probe is checked against the dimensions that went in. Further tests pin
 * down how a scale is chosen for a wanted size, with and without a margin for later shrinking. The
 * last group damages good files in set ways and checks which error the decoder leaves behind, and
 * that a failed decode hands back no pixels. The tools must be on the machine for these tests to
 * pass.
 */
#include "imaging/jpeg/JpegDecoder.h"

#include "JpegFixtures.h"
#include "TempDir.h"
#include "imaging/Error.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/jpeg/JpegEncoder.h"
#include "platform/process/ProcessLauncher.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using imaging::Error;
using imaging::Image;
using imaging::JpegDecoder;
using namespace jpeg_fixtures;
using testing_support::TempDir;

namespace {

// One encoding variant: the picture size, the cjpeg switches that select the variant, and the
// scale at which both decoders are run, with 8 as full size.
struct ToolCase {
    const char* name;
    int width;
    int height;
    std::vector<std::string> cjpegArgs;
    int scale; ///< eighths
};

// Files made by cjpeg, decoded by djpeg and by us: both are libjpeg-turbo
// with the accurate DCT and smooth upsampling, so every sample must match.
class JpegDecoderVsDjpeg : public ::testing::TestWithParam<ToolCase> {};

TEST_P(JpegDecoderVsDjpeg, MatchesTheReferenceDecoder) {
    const ToolCase& c = GetParam();
    TempDir dir;
    writePpm(dir.file("in.ppm"), makePhoto(c.width, c.height));
    std::vector<std::string> args = c.cjpegArgs;
    // The case's switches go first, then the output and, last, the input, which is where cjpeg
    // expects the file name.
    args.insert(args.end(), {"-outfile", dir.file("in.jpg"), dir.file("in.ppm")});
    ASSERT_EQ(platform::runAndWait("cjpeg", args), 0);
    // -rgb makes djpeg write three channels for the grayscale file as well, matching the decoder's
    // RGB picture.
    ASSERT_EQ(platform::runAndWait("djpeg", {"-rgb", "-scale", std::to_string(c.scale) + "/8", "-outfile",
                                             dir.file("ref.ppm"), dir.file("in.jpg")}),
              0);
    const auto ref = readPnm(dir.file("ref.ppm"));
    ASSERT_TRUE(ref);

    const auto bytes = readFile(dir.file("in.jpg"));
    const Image img = JpegDecoder::decode(bytes, c.scale);
    ASSERT_FALSE(img.empty()) << imaging::errorMessage(imaging::lastError());
    EXPECT_EQ(imaging::lastError(), Error::None);
    // Scaled lengths round up: 37 at 3/8 is 13.875 and becomes 14, and 1 at 1/8 stays 1 rather
    // than vanishing.
    EXPECT_EQ(img.width, JpegDecoder::scaledLength(c.width, c.scale));
    EXPECT_EQ(img.height, JpegDecoder::scaledLength(c.height, c.scale));
    EXPECT_EQ(img.stride, static_cast<std::size_t>(img.width) * 3);
    EXPECT_TRUE(samePixels(img, *ref)) << "mean difference " << meanDifference(img, *ref);

    // probe reports the size stored in the file, whatever scale the picture was decoded at.
    const auto info = JpegDecoder::probe(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
}

// Sizes such as 17 x 9 and 37 x 23 are not multiples of the 8-sample block, so the last blocks of
// a row and column are partly outside the picture. OneEighthOfOnePixel is the smallest output
// there can be.
INSTANTIATE_TEST_SUITE_P(Variants, JpegDecoderVsDjpeg,
                         ::testing::Values(ToolCase{"Baseline420", 64, 48, {"-quality", "90"}, 8},
                                           ToolCase{"Progressive", 64, 48, {"-progressive"}, 8},
                                           ToolCase{"Grayscale", 40, 24, {"-grayscale"}, 8},
                                           ToolCase{"Sampling444", 40, 24, {"-sample", "1x1"}, 8},
                                           ToolCase{"Sampling422", 40, 24, {"-sample", "2x1"}, 8},
                                           ToolCase{"Arithmetic", 40, 24, {"-arithmetic"}, 8},
                                           ToolCase{"RestartEveryRow", 40, 24, {"-restart", "1"}, 8},
                                           ToolCase{"RgbWithoutTransform", 40, 24, {"-rgb"}, 8},
                                           ToolCase{"OnePixel", 1, 1, {}, 8},
                                           ToolCase{"OddSize", 17, 9, {}, 8},
                                           ToolCase{"OddSizeProgressive", 17, 9, {"-progressive"}, 8},
                                           ToolCase{"OneEighth", 37, 23, {}, 1},
                                           ToolCase{"ThreeEighths", 37, 23, {}, 3},
                                           ToolCase{"Half", 37, 23, {"-progressive"}, 4},
                                           ToolCase{"SevenEighths", 37, 23, {"-sample", "1x1"}, 7},
                                           ToolCase{"OneEighthOfOnePixel", 1, 1, {}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecoderTest, CmykFromImageMagickTurnsIntoRgb) {
    TempDir dir;
    const Image original = makePhoto(48, 32);
    writePpm(dir.file("in.ppm"), original);
    ASSERT_EQ(platform::runAndWait("convert", {dir.file("in.ppm"), "-colorspace", "CMYK", "-quality", "95",
                                               dir.file("cmyk.jpg")}),
              0);
    // djpeg does its own conversion from CMYK to RGB here, so the exact comparison below covers
    // the conversion as well as the decoding.
    ASSERT_EQ(platform::runAndWait("djpeg", {"-outfile", dir.file("ref.ppm"), dir.file("cmyk.jpg")}), 0);
    const auto bytes = readFile(dir.file("cmyk.jpg"));
    const auto info = JpegDecoder::probe(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->components, 4);
    // The file stores its ink values inverted, as Adobe does; decoding them without turning them
    // round would give a negative.
    EXPECT_TRUE(info->adobeInverted);

    const Image img = JpegDecoder::decode(bytes);
    ASSERT_FALSE(img.empty());
    const auto ref = readPnm(dir.file("ref.ppm"));
    ASSERT_TRUE(ref);
    EXPECT_TRUE(samePixels(img, *ref)) << "mean difference " << meanDifference(img, *ref);
    // Only a loose limit against the original, because JPEG compression and the step through CMYK
    // both change the samples. It catches what agreement with djpeg alone would not: two results
    // that are equally wrong.
    EXPECT_LT(meanDifference(img, original), 6.0) << "colours survive the CMYK round trip";
}

// Both sides have to be covered, so the more demanding one decides. For 2001 x 100 the width
// rules: 4/8 gives 2000, one short, and 5/8 gives 2500.
TEST(JpegDecoderTest, ScaleForTargetPicksTheSmallestScaleCoveringTheBox) {
    struct Case {
        int w, h, tw, th, expected;
    };
    const Case cases[] = {
        {4000, 3000, 500, 375, 1}, // exactly 1/8
        {4000, 3000, 501, 375, 2}, // one pixel more needs 2/8
        {4000, 3000, 800, 533, 2}, // 1000 x 750 covers it
        {4000, 3000, 2000, 1500, 4},
        {4000, 3000, 2001, 100, 5},
        {4000, 3000, 4000, 3000, 8},
        {4000, 3000, 8000, 6000, 8}, // enlarging: full size
        {17, 9, 3, 2, 1},            // 1/8 of 17 x 9 is 3 x 2 (rounded up)
        {17, 9, 4, 1, 2},
        {1, 1, 1, 1, 1},
        {3000, 4000, 600, 800, 2}, // portrait
    };
    for (const Case& c : cases)
        EXPECT_EQ(JpegDecoder::scaleForTarget(c.w, c.h, c.tw, c.th), c.expected)
            << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th;
}

// A reduced decode just covering the box loses detail; shrinking keeps 4/5
// of the box again as a margin, at a scale with a fast inverse DCT.
TEST(JpegDecoderTest, ScaleForShrinkingKeepsAMarginAtAFastScale) {
    // The picture should cover 9/5 of the box, and the answers are limited to 1, 2, 4 and 8. For
    // 1200 x 900 out of 8000 x 6000 that is 2160 x 1620: 2/8 gives a width of 2000, too little, so
    // 4/8 is taken. For 1024 x 640 out of 1680 x 1050 even the full size misses the margin of
    // 1844, and the answer is simply 8.
    struct Case {
        int w, h, tw, th, expected;
    };
    const Case cases[] = {
        {4000, 3000, 1024, 768, 4}, // 2000 x 1500 covers 1844 x 1383
        {4000, 3000, 1000, 750, 4}, // 3/8 covers the box exactly, but there is no margin
        {640, 480, 320, 240, 8},    // 6/8 would do, which has no fast path
        {2560, 1600, 800, 500, 8},  // 4/8 (1280) is under 1440
        {4000, 3000, 800, 600, 4},  {1680, 1050, 1024, 640, 8}, {4000, 3000, 4000, 3000, 8},
        {3000, 4000, 400, 533, 2}, // portrait: 750 x 1000 covers 720 x 960
        {8000, 6000, 1200, 900, 4}, {8000, 6000, 600, 450, 2},  {8000, 6000, 500, 375, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JpegDecoder::scaleForShrinking(c.w, c.h, c.tw, c.th), c.expected)
            << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th;
}

TEST(JpegDecoderTest, DecodeForTargetReturnsAtLeastTheTargetSize) {
    auto dest = imaging::Dest::openMemory();
    ASSERT_GT(imaging::JpegEncoder::encode(*dest, makePhoto(160, 120), 80), 0u);
    auto src = imaging::Source::openMemory(dest->memory());
    const Image img = imaging::IS40_ReadJPGForTarget(*src, 40, 30);
    EXPECT_EQ(img.width, 80); // 4/8: 72 x 54 with the margin, which 2/8 (40 x 30) misses
    EXPECT_EQ(img.height, 60);
    // Scales run from 1 to 8. On either side of that range the result is an empty picture, and the
    // source can still be used for the next call.
    EXPECT_EQ(imaging::IS40_ReadJPGScaled(*src, 9).width, 0);
    EXPECT_EQ(imaging::lastError(), Error::BadParameter);
    EXPECT_EQ(imaging::IS40_ReadJPGScaled(*src, 0).width, 0);
    // Gives the size in the file, 160, not that of the reduced decode before it.
    const auto dims = imaging::IS40_GetJPGDims(*src);
    ASSERT_TRUE(dims);
    EXPECT_EQ(dims->width, 160);
    EXPECT_FALSE(dims->progressive);
}

// Damaged inputs, made from one good baseline and one progressive file.
struct Damage {
    // Names the test, and is also searched for "EndMarker" below to decide whether the pixels must
    // match the undamaged file. Renaming a case can therefore switch that check off.
    const char* name;
    bool progressive;
    // Changes the file; returns false when the case does not apply.
    std::vector<std::uint8_t> (*apply)(std::vector<std::uint8_t>);
    Error expected; ///< None: decodes
};

// Makes the undamaged file, 64 x 48, afresh on each call. The bytes are read into memory before
// the temporary folder goes away with `dir`.
std::vector<std::uint8_t> encodeFixture(bool progressive) {
    TempDir dir;
    writePpm(dir.file("in.ppm"), makePhoto(64, 48));
    std::vector<std::string> args{"-quality", "85"};
    if (progressive)
        args.push_back("-progressive");
    args.insert(args.end(), {"-outfile", dir.file("in.jpg"), dir.file("in.ppm")});
    EXPECT_EQ(platform::runAndWait("cjpeg", args), 0);
    return readFile(dir.file("in.jpg"));
}

// Rewrites the dimensions in the frame header, baseline (C0) or progressive (C2), and leaves the
// compressed data alone. A file without either marker stays as it is.
void setFrameSize(std::vector<std::uint8_t>& f, int w, int h) {
    for (std::uint8_t sof : {0xC0, 0xC2}) {
        if (auto at = findMarker(f, sof)) {
            // From the marker's FF byte come the marker code, two length bytes and the precision,
            // so height starts at offset 5 and width at 7, high byte first: 60000 is stored as EA
            // 60.
            f[*at + 5] = static_cast<std::uint8_t>(h >> 8);
            f[*at + 6] = static_cast<std::uint8_t>(h);
            f[*at + 7] = static_cast<std::uint8_t>(w >> 8);
            f[*at + 8] = static_cast<std::uint8_t>(w);
        }
    }
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// Damage. The expected errors draw a line between data that ends too early (Truncated) and data
// that is wrong as it stands (Corrupt).
const Damage kDamages[] = {
    {"Empty", false, [](std::vector<std::uint8_t>) { return std::vector<std::uint8_t>{}; }, Error::Truncated},
    {"OnlySoi", false,
     [](std::vector<std::uint8_t>) {
         // A start marker and the first byte of another: a right beginning with nothing after it,
         // so Truncated and not Corrupt.
         return std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF};
     },
     Error::Truncated},
    {"NotAJpeg", false, [](std::vector<std::uint8_t>) { return std::vector<std::uint8_t>(100, 0x42); },
     Error::Corrupt},
    {"HeaderCut", false,
     [](std::vector<std::uint8_t> f) {
         // Keeps the frame header up to the first of the two height bytes, so the dimensions
         // cannot be read.
         f.resize(*findMarker(f, 0xC0) + 6);
         return f;
     },
     Error::Truncated},
    {"BaselineCutInHalf", false,
     [](std::vector<std::uint8_t> f) {
         f.resize(f.size() / 2);
         return f;
     },
     Error::Truncated},
    {"ProgressiveCutInHalf", true,
     [](std::vector<std::uint8_t> f) {
         f.resize(f.size() / 2);
         return f;
     },
     Error::Truncated},
    {"ProgressiveCutAtAScanBoundary", true,
     [](std::vector<std::uint8_t> f) {
         // Keep the first three scans whole: a complete-looking but unrefined picture.
         std::size_t at = 0;
         // Each search starts one byte past the last hit, or it would find the same scan again.
         // After four rounds `at` is the start of the fourth scan, and cutting there leaves three.
         for (int i = 0; i < 4; ++i)
             at = *findMarker(f, 0xDA, at + 1);
         f.resize(at);
         return f;
     },
     Error::Truncated},
    {"BaselineWithoutEndMarker", false,
     [](std::vector<std::uint8_t> f) {
         // Drops the two bytes of the end marker. The picture data is complete, so this counts as
         // a success and must give the same pixels as the whole file.
         f.erase(f.end() - 2, f.end());
         return f;
     },
     Error::None},
    {"ProgressiveWithoutEndMarker", true,
     [](std::vector<std::uint8_t> f) {
         f.erase(f.end() - 2, f.end());
         return f;
     },
     Error::None},
    {"ZeroedEntropyBytes", false,
     [](std::vector<std::uint8_t> f) {
         // Overwrites 40 bytes from the middle on without changing the file's length. The decoder
         // must carry on and return a picture of full size; its pixels are not compared.
         for (std::size_t i = f.size() / 2; i < f.size() / 2 + 40; ++i)
             f[i] = 0;
         return f;
     },
     Error::None},
    {"HugeFrame", false,
     [](std::vector<std::uint8_t> f) {
         // 3.6 billion pixels, refused for the size in the header.
         setFrameSize(f, 60000, 60000); // beyond the pixel limit
         return f;
     },
     Error::TooLarge},
    {"LargeFrameWithTinyData", false,
     [](std::vector<std::uint8_t> f) {
         // 256 million pixels pass the limit, so the error has to come from the data running out.
         setFrameSize(f, 16000, 16000); // allowed, but the data ends at once
         return f;
     },
     Error::Truncated},
    {"ZeroWidth", false,
     [](std::vector<std::uint8_t> f) {
         // The height keeps its real value, so the zero width is the sole reason for the error.
         setFrameSize(f, 0, 48);
         return f;
     },
     Error::Corrupt},
};

class JpegDecoderDamaged : public ::testing::TestWithParam<Damage> {};

TEST_P(JpegDecoderDamaged, FailsCleanlyOrDecodesWhatIsThere) {
    const Damage& d = GetParam();
    const auto good = encodeFixture(d.progressive);
    // `apply` takes its argument by value, so `good` stays whole for the comparison further down.
    const auto bad = d.apply(good);
    const Image img = JpegDecoder::decode(bad);
    // Read straight after the decode, before the second decode below can replace it. A success
    // must leave None.
    EXPECT_EQ(imaging::lastError(), d.expected) << imaging::errorMessage(imaging::lastError());
    if (d.expected == Error::None) {
        ASSERT_FALSE(img.empty());
        EXPECT_EQ(img.width, 64);
        EXPECT_EQ(img.height, 48);
        if (std::string(d.name).find("EndMarker") != std::string::npos) {
            EXPECT_TRUE(samePixels(img, JpegDecoder::decode(good)));
        }
    } else {
        // A truncated file gives no partial picture, even when some of its rows could have been
        // decoded.
        EXPECT_TRUE(img.empty());
        EXPECT_TRUE(img.pixels.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, JpegDecoderDamaged, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
