/*
 * Checks picture resizing through properties that need no stored results: flat colours stay flat,
 * mirrored input gives mirrored output, ramps keep their order, and neither thread count nor row
 * padding changes a byte. Those that should hold at every scale run over a table of sizes, and the
 * rest use small pictures whose answer can be worked out by hand. A last test compares the
 * interior of a smooth picture with ImageMagick's result and is skipped when its convert program
 * cannot be run.
 */
#include "imaging/resample/Resampler.h"

#include "PixelPictures.h"
#include "TempDir.h"
#include "imaging/Error.h"
#include "imaging/pixels/Flip.h"
#include "platform/process/ProcessLauncher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

using imaging::Image;
using imaging::Resampler;
using testing_support::makeDistinct;
using testing_support::makeFlat;
using testing_support::makeNoise;
using testing_support::pixel;
using testing_support::Rgb;

namespace {

struct Scale {
    int inW, inH, outW, outH;
};

// Lets GoogleTest print the sizes of a failing case, both as a test parameter and in the messages
// below.
std::ostream& operator<<(std::ostream& os, const Scale& s) {
    return os << s.inW << 'x' << s.inH << "->" << s.outW << 'x' << s.outH;
}

// Shrinking, enlarging, one axis each way, odd sizes, single pixels and
// extreme ratios: between them they take every pass order of the resampler.
const Scale kScales[] = {
    {3, 2, 3, 2},    {3, 2, 7, 5},        {7, 5, 3, 2},        {1, 1, 9, 4},    {9, 4, 1, 1},
    {1, 9, 1, 3},    {9, 1, 3, 1},        {13, 7, 13, 3},      {13, 7, 4, 7},   {10000, 1, 1, 1},
    {1, 3000, 2, 1}, {40, 30, 1024, 768}, {401, 299, 37, 211}, {120, 2, 3, 90}, {2, 150, 80, 3},
};

// Holds no state; it exists so that the parameterised tests share kScales.
class ResamplerScaleTest : public ::testing::TestWithParam<Scale> {};

TEST_P(ResamplerScaleTest, FlatPictureStaysExactlyFlat) {
    const Scale s = GetParam();
    for (Rgb colour : {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{17, 200, 93}}) {
        // No tolerance is needed, because the weights of a window sum exactly to one. Black and
        // white also show whether a result runs past either end of the byte range.
        const Image out = Resampler(1).resize(makeFlat(s.inW, s.inH, colour), s.outW, s.outH);
        ASSERT_EQ(out.width, s.outW);
        ASSERT_EQ(out.height, s.outH);
        ASSERT_EQ(out.stride, static_cast<std::size_t>(s.outW) * 3);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                ASSERT_EQ(pixel(out, x, y), colour) << "at " << x << ',' << y;
    }
}

TEST_P(ResamplerScaleTest, ThreadCountDoesNotChangeTheResult) {
    const Scale s = GetParam();
    const Image src = makeNoise(s.inW, s.inH, 99);
    const Image one = Resampler(1).resize(src, s.outW, s.outH);
    // Eight threads are more than many of these pictures have rows, so uneven and empty shares are
    // covered too.
    for (int threads : {2, 3, 8}) {
        const Image many = Resampler(threads).resize(src, s.outW, s.outH);
        EXPECT_EQ(many.pixels, one.pixels) << threads << " threads";
    }
}

TEST_P(ResamplerScaleTest, RowPaddingOfTheSourceIsIgnored) {
    const Scale s = GetParam();
    const Image tight = makeNoise(s.inW, s.inH, 21);
    Image padded = tight;
    padded.stride = tight.stride + 7;
    // The padding is filled with 0xFF, so reading it as pixels would change the result. For a 3x2
    // picture the stride grows from 9 to 16 and the buffer to 32 bytes.
    padded.pixels.assign(padded.stride * static_cast<std::size_t>(s.inH), 0xFF);
    for (int y = 0; y < s.inH; ++y)
        std::copy(tight.row(y), tight.row(y) + tight.stride, padded.row(y));
    EXPECT_EQ(Resampler(1).resize(padded, s.outW, s.outH).pixels,
              Resampler(1).resize(tight, s.outW, s.outH).pixels);
}

TEST_P(ResamplerScaleTest, MirroredInputGivesMirroredOutput) {
    // Holds only when pixel centres are aligned symmetrically.
    const Scale s = GetParam();
    Image src = makeNoise(s.inW, s.inH, 5);
    // This resize must come before the flips, since they change src in place.
    Image out = Resampler(1).resize(src, s.outW, s.outH);
    ASSERT_TRUE(imaging::flipHorizontal(src));
    ASSERT_TRUE(imaging::flipVertical(src));
    const Image mirrored = Resampler(1).resize(src, s.outW, s.outH);
    // Flipping the first result brings both pictures into the same orientation. The comparison
    // then allows one level per byte for rounding.
    ASSERT_TRUE(imaging::flipHorizontal(out));
    ASSERT_TRUE(imaging::flipVertical(out));
    for (std::size_t i = 0; i < out.pixels.size(); ++i)
        ASSERT_NEAR(out.pixels[i], mirrored.pixels[i], 1) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Scales, ResamplerScaleTest, ::testing::ValuesIn(kScales));

TEST(ResamplerTest, SameSizeCopiesThePixelsIntoTightRows) {
    // The source has padded rows, so a plain copy of its buffer would fail the stride check of 3 *
    // 3 = 9.
    const Image src = makeDistinct(3, 2, /*padding*/ 5);
    const Image out = Resampler().resize(src, 3, 2);
    EXPECT_EQ(out.stride, 9u);
    EXPECT_TRUE(testing_support::samePixels(out, src));
    EXPECT_EQ(imaging::lastError(), imaging::Error::None);
}

TEST(ResamplerTest, AxisThatKeepsItsSizeIsNotFiltered) {
    // Rows stretched sideways come from their own row alone, and columns
    // stretched downwards from their own column alone.
    const Image a = makeDistinct(3, 2);
    Image b = a;
    // Only the bottom right pixel differs between a and b. Whatever changes in the results shows
    // how far that one pixel reaches.
    testing_support::setPixel(b, 2, 1, {0, 0, 0});
    const Image wideA = Resampler(1).resize(a, 9, 2), wideB = Resampler(1).resize(b, 9, 2);
    const Image tallA = Resampler(1).resize(a, 3, 6), tallB = Resampler(1).resize(b, 3, 6);
    // Stretched sideways, row 0 must not notice a change made in row 1.
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(pixel(wideA, x, 0), pixel(wideB, x, 0)) << x;
    // Stretched downwards, columns 0 and 1 must not notice a change made in column 2.
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(pixel(tallA, 0, y), pixel(tallB, 0, y)) << y;
        EXPECT_EQ(pixel(tallA, 1, y), pixel(tallB, 1, y)) << y;
    }
    // The counterpart: the end of row 1 must change, or the equalities above would prove nothing.
    EXPECT_NE(pixel(wideA, 8, 1), pixel(wideB, 8, 1));
}

TEST(ResamplerTest, CheckerShrunkToOnePixelIsItsMean) {
    Image src = Image::rgb(2, 2);
    testing_support::setPixel(src, 0, 0, {255, 0, 40});
    testing_support::setPixel(src, 1, 1, {255, 0, 40});
    testing_support::setPixel(src, 1, 0, {0, 255, 20});
    testing_support::setPixel(src, 0, 1, {0, 255, 20});
    const Image out = Resampler().resize(src, 1, 1);
    // Each colour covers two of the four pixels. Red is (255 + 0 + 0 + 255) / 4 = 127.5, which
    // rounds up to 128, and blue is (40 + 20 + 20 + 40) / 4 = 30.
    EXPECT_EQ(pixel(out, 0, 0), (Rgb{128, 128, 30}));
}

TEST(ResamplerTest, LongRowShrunkToOnePixelIsItsMean) {
    Image src = Image::rgb(10000, 1);
    for (int x = 0; x < 10000; ++x)
        testing_support::setPixel(src, x, 0, {static_cast<std::uint8_t>(x % 2 ? 200 : 0), 50, 0});
    const Image out = Resampler().resize(src, 1, 1);
    ASSERT_FALSE(out.empty());
    // Half the pixels are 200 and half are 0, so the mean is 100. One level is allowed because
    // integer weights spread over so many pixels are coarse. The constant green needs no such
    // allowance, since the weights still sum to one.
    EXPECT_NEAR(pixel(out, 0, 0).r, 100, 1);
    EXPECT_EQ(pixel(out, 0, 0).g, 50);
}

TEST(ResamplerTest, RampStaysMonotonic) {
    Image src = Image::rgb(256, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x)
            testing_support::setPixel(src, x, y,
                                      {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(255 - x), 9});
    // The widths shrink strongly, change by a single column either way, and enlarge. The filter
    // has negative lobes, so a misplaced window or weight could make neighbouring outputs swap
    // order.
    for (int width : {37, 100, 255, 257, 700}) {
        const Image out = Resampler().resize(src, width, 5);
        for (int y = 0; y < out.height; ++y) {
            for (int x = 1; x < out.width; ++x) {
                ASSERT_GE(pixel(out, x, y).r, pixel(out, x - 1, y).r) << width << " at " << x;
                ASSERT_LE(pixel(out, x, y).g, pixel(out, x - 1, y).g) << width << " at " << x;
            }
            // The ends may move inwards a little. At width 37 an output pixel spans about 6.9
            // source columns, so the first is centred near column 3 and not on 0.
            EXPECT_LT(pixel(out, 0, y).r, 10);
            EXPECT_GT(pixel(out, out.width - 1, y).r, 245);
        }
    }
}

TEST(ResamplerTest, EdgesKeepTheirColour) {
    // Clamped edges: a white picture with a dark centre keeps white borders
    // however strongly it is shrunk or enlarged.
    Image src = makeFlat(64, 48, {255, 255, 255});
    // The dark square covers columns 28 to 35 and rows 20 to 27. Shrunk by 4 it is still two
    // pixels wide and high, and the centre pixel (8, 6) lies inside it. The filter also takes in
    // some white around it, hence a limit of 60 rather than 0.
    for (int y = 20; y < 28; ++y)
        for (int x = 28; x < 36; ++x)
            testing_support::setPixel(src, x, y, {0, 0, 0});
    for (Scale s : {Scale{64, 48, 16, 12}, Scale{64, 48, 640, 480}}) {
        const Image out = Resampler().resize(src, s.outW, s.outH);
        EXPECT_EQ(pixel(out, 0, 0), (Rgb{255, 255, 255})) << s;
        EXPECT_EQ(pixel(out, out.width - 1, out.height - 1), (Rgb{255, 255, 255})) << s;
        EXPECT_LT(pixel(out, out.width / 2, out.height / 2).r, 60) << s;
    }
}

TEST(ResamplerTest, RefusesImpossibleArguments) {
    const Image none;
    const Image good = makeDistinct(3, 2);
    Image shortBuffer = good;
    // A 3x2 picture needs 18 bytes, so 10 are too few.
    shortBuffer.pixels.resize(10);
    Image narrowStride = good;
    // A row of three pixels takes 9 bytes, so a stride of 6 would make the rows overlap.
    narrowStride.stride = 6;
    Image oneBit = good;
    oneBit.bitsPerPixel = 1;
    // The two TooLarge cases differ: 70000x1 has few pixels but one very long side, while
    // 65535x65535 has shorter sides but 4,294,836,225 pixels.
    struct Case {
        const char* name;
        const Image* src;
        int width, height;
        imaging::Error error;
    } cases[] = {
        {"empty", &none, 4, 4, imaging::Error::BadParameter},
        {"short buffer", &shortBuffer, 4, 4, imaging::Error::BadParameter},
        {"narrow stride", &narrowStride, 4, 4, imaging::Error::BadParameter},
        {"1-bit", &oneBit, 4, 4, imaging::Error::BadParameter},
        {"zero width", &good, 0, 4, imaging::Error::BadParameter},
        {"negative height", &good, 4, -1, imaging::Error::BadParameter},
        {"too wide", &good, 70000, 1, imaging::Error::TooLarge},
        {"too many pixels", &good, 65535, 65535, imaging::Error::TooLarge},
    };
    for (const Case& c : cases) {
        // Clears the code left by the case before, so that each case has to set its own.
        imaging::setLastError(imaging::Error::None);
        EXPECT_TRUE(Resampler().resize(*c.src, c.width, c.height).empty()) << c.name;
        EXPECT_EQ(imaging::lastError(), c.error) << c.name;
    }
}

// An independent Lanczos-3 resampler: ImageMagick, through binary PPM files.
// It weights the pixels past an edge differently (it drops them where we
// repeat the edge pixel), so only the interior is compared, on a smooth
// picture that does not overshoot between the passes.
TEST(ResamplerTest, AgreesWithAnIndependentLanczosResampler) {
    testing_support::TempDir dir;
    const std::string in = dir.file("in.ppm"), out = dir.file("out.ppm");
    Image src = Image::rgb(97, 61);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            testing_support::setPixel(
                src, x, y,
                {static_cast<std::uint8_t>(127.5 + 110 * std::sin(x * 0.31 + y * 0.07)),
                 static_cast<std::uint8_t>(127.5 + 110 * std::cos(x * 0.13 + y * 0.4)),
                 static_cast<std::uint8_t>(127.5 + 110 * std::sin(x * y * 0.001 + 0.3 * y))});
    {
        // The braces close the stream, which flushes the file before convert opens it.
        std::ofstream f(in, std::ios::binary);
        f << "P6\n" << src.width << ' ' << src.height << "\n255\n";
        // The buffer is written in one piece. That yields a valid PPM only because the rows are
        // tight and the bytes are in RGB order.
        f.write(reinterpret_cast<const char*>(src.pixels.data()),
                static_cast<std::streamsize>(src.pixels.size()));
    }
    for (Scale s : {Scale{97, 61, 40, 25}, Scale{97, 61, 250, 170}, Scale{97, 61, 13, 140},
                    Scale{97, 61, 250, 61}, Scale{97, 61, 97, 20}}) {
        // The exclamation mark makes convert use exactly this size. Without it the aspect ratio
        // would be kept, and 97x61 fitted into 13x140 would come out about 8 rows high.
        const std::string size = std::to_string(s.outW) + 'x' + std::to_string(s.outH) + '!';
        // Any status but 0 ends the whole test as skipped, whichever scale it happens at.
        if (platform::runAndWait("convert", {in, "-filter", "Lanczos", "-resize", size, out}) != 0)
            GTEST_SKIP() << "ImageMagick's convert is not available";
        std::ifstream f(out, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxval = 0;
        f >> magic >> w >> h >> maxval;
        // Exactly one whitespace byte separates the header from the pixels. Left in the stream it
        // would count as pixel data and shift every byte after it.
        f.get();
        ASSERT_EQ(magic, "P6");
        ASSERT_EQ(w, s.outW);
        ASSERT_EQ(h, s.outH);
        std::string theirs((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const Image ours = Resampler().resize(src, s.outW, s.outH);
        ASSERT_EQ(theirs.size(), ours.pixels.size());

        // The edge pixels' reach: three lobes, in output pixels.
        const int bx = static_cast<int>(std::ceil(3.0 * std::max(1.0, double(s.outW) / s.inW))) + 1;
        // Enlarging 61 rows to 170 gives a ratio of 2.79, so three lobes reach 8.4 output rows,
        // rounded up to 9 and widened to 10. When shrinking, the ratio is held at 1 and the margin
        // is 3 + 1 = 4.
        const int by = static_cast<int>(std::ceil(3.0 * std::max(1.0, double(s.outH) / s.inH))) + 1;
        double total = 0;
        int count = 0, worst = 0;
        for (int y = by; y < s.outH - by; ++y) {
            for (int x = bx; x < s.outW - bx; ++x) {
                for (int c = 0; c < 3; ++c) {
                    // Both buffers have tight rows, so one index serves for both.
                    const std::size_t i = (static_cast<std::size_t>(y) * s.outW + x) * 3 + c;
                    // The bytes read from the file are char, which may be signed. Without the cast
                    // a value above 127 would turn negative and the difference would be far off.
                    const int d = std::abs(static_cast<std::uint8_t>(theirs[i]) - ours.pixels[i]);
                    total += d;
                    worst = std::max(worst, d);
                    ++count;
                }
            }
        }
        // Margins that left no interior would make the checks below pass on nothing and divide by
        // zero.
        ASSERT_GT(count, 0) << s;
        // No byte may be off by more than one level, and the mean then means that fewer than one
        // byte in twenty may differ at all.
        EXPECT_LE(worst, 1) << s;
        EXPECT_LT(total / count, 0.05) << s;
    }
}

} // namespace
