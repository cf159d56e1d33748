/*
 * Checks quarter and half turns of 24-bit and 1-bit pictures, first on a 3x2 picture small enough
 * to work out by hand and then over a table of sizes. The sized tests need no stored results: they
 * compare one route through quickRotate with another, such as two quarter turns with a half turn,
 * a bitmap with its expanded copy, or one thread with several. The last test covers the refusals,
 * which come back as an empty picture plus an error code.
 */
#include "imaging/pixels/QuickRotate.h"

#include "PixelPictures.h"
#include "imaging/Error.h"

#include <gtest/gtest.h>

using imaging::Image;
using imaging::quickRotate;
using imaging::RotateDirection;
using testing_support::pixel;

namespace {

constexpr RotateDirection kCw = RotateDirection::Clockwise;
constexpr RotateDirection kCcw = RotateDirection::CounterClockwise;
constexpr RotateDirection kHalf = RotateDirection::HalfTurn;

// The source rows carry padding and the results must not: two pixels of 3 bytes give a stride of
// 6, three give 9.
TEST(QuickRotateTest, TurnsA3x2PictureEachWay) {
    // Source      clockwise   counter-clockwise   half
    //  a b c       d a         c f                 f e d
    //  d e f       e b         b e                 c b a
    //              f c         a d
    const Image src = testing_support::makeDistinct(3, 2, /*padding*/ 2);
    auto a = pixel(src, 0, 0), b = pixel(src, 1, 0), c = pixel(src, 2, 0);
    auto d = pixel(src, 0, 1), e = pixel(src, 1, 1), f = pixel(src, 2, 1);

    const Image cw = quickRotate(src, kCw);
    ASSERT_EQ(cw.width, 2);
    ASSERT_EQ(cw.height, 3);
    EXPECT_EQ(cw.stride, 6u);
    // Clockwise, the pixel at (x, y) comes from source column y and row height - 1 - x. So (0, 0)
    // reads source (0, 1), which is d, and (1, 2) reads (2, 0), which is c.
    EXPECT_EQ(pixel(cw, 0, 0), d);
    EXPECT_EQ(pixel(cw, 1, 0), a);
    EXPECT_EQ(pixel(cw, 0, 2), f);
    EXPECT_EQ(pixel(cw, 1, 2), c);

    const Image ccw = quickRotate(src, kCcw);
    ASSERT_EQ(ccw.width, 2);
    // Counter-clockwise, (x, y) comes from source column width - 1 - y and row x. So (0, 0) reads
    // source (2, 0), which is c, and (1, 2) reads (0, 1), which is d.
    EXPECT_EQ(pixel(ccw, 0, 0), c);
    EXPECT_EQ(pixel(ccw, 1, 0), f);
    EXPECT_EQ(pixel(ccw, 0, 1), b);
    EXPECT_EQ(pixel(ccw, 1, 2), d);

    const Image half = quickRotate(src, kHalf);
    ASSERT_EQ(half.width, 3);
    EXPECT_EQ(half.stride, 9u);
    EXPECT_EQ(pixel(half, 0, 0), f);
    EXPECT_EQ(pixel(half, 1, 0), e);
    EXPECT_EQ(pixel(half, 2, 1), a);
}

struct Size {
    int width, height;
};

// Sizes around the tile size and byte boundaries.
const Size kSizes[] = {{1, 1},    {3, 2},  {1, 40}, {40, 1}, {31, 33}, {64, 64},
                       {65, 130}, {13, 5}, {9, 17}, {8, 8},  {16, 3}};

// Holds no state; it only ties the parameterised tests to one list of sizes.
class QuickRotateSizeTest : public ::testing::TestWithParam<Size> {};

// Whole pixel buffers are compared, so a wrong stride shows up as well as a misplaced pixel. A
// single quarter turn swaps the sides, which is why only combinations that restore the shape are
// compared with the source.
TEST_P(QuickRotateSizeTest, TurnsComposeAsExpected) {
    const Size s = GetParam();
    const Image src = testing_support::makeNoise(s.width, s.height, 11);
    // Four quarter turns, a turn and its inverse, and two half turns are the identity;
    // two quarter turns are a half turn.
    Image fourTimes = src;
    for (int i = 0; i < 4; ++i)
        fourTimes = quickRotate(fourTimes, kCw);
    EXPECT_EQ(fourTimes.pixels, src.pixels);
    EXPECT_EQ(quickRotate(quickRotate(src, kCw), kCcw).pixels, src.pixels);
    EXPECT_EQ(quickRotate(quickRotate(src, kHalf), kHalf).pixels, src.pixels);
    EXPECT_EQ(quickRotate(quickRotate(src, kCcw), kCcw).pixels, quickRotate(src, kHalf).pixels);
}

// The 24-bit turn serves as the reference for the 1-bit one: turning and then expanding must equal
// expanding and then turning.
TEST_P(QuickRotateSizeTest, OneBitTurnMatchesTheTurnOfTheExpandedPicture) {
    const Size s = GetParam();
    const Image bits = testing_support::makeBitmap(s.width, s.height);
    for (RotateDirection direction : {kCw, kCcw, kHalf}) {
        const Image turned = quickRotate(bits, direction);
        ASSERT_EQ(turned.bitsPerPixel, 1);
        // Rows are rounded up to whole bytes. A width of 13 gives (13 + 7) / 8 = 2 bytes, whose
        // last 3 bits are padding and must be clear.
        ASSERT_EQ(turned.stride, (static_cast<std::size_t>(turned.width) + 7) / 8);
        EXPECT_TRUE(testing_support::paddingClear(turned)) << int(direction);
        EXPECT_TRUE(testing_support::samePixels(testing_support::expandBitmap(turned),
                                                quickRotate(testing_support::expandBitmap(bits), direction)))
            << "direction " << int(direction);
    }
}

// Odd and even heights: the middle row of an odd one turns on itself.
TEST_P(QuickRotateSizeTest, HalfTurnInPlaceMatchesTheCopyingOne) {
    const Size s = GetParam();
    Image picture = testing_support::makeNoise(s.width, s.height, 5);
    // The expected picture has to be made before the in-place turn, which overwrites its input.
    const Image expected = quickRotate(picture, kHalf);
    ASSERT_TRUE(halfTurnInPlace(picture));
    EXPECT_EQ(picture.pixels, expected.pixels);
    Image bits = testing_support::makeBitmap(s.width, s.height);
    EXPECT_FALSE(halfTurnInPlace(bits)) << "24-bit pictures only";
}

// Some sizes have fewer rows or columns than the three threads asked for, down to 1x1, so this
// also covers shares of the work that would be empty.
TEST_P(QuickRotateSizeTest, ThreadCountDoesNotChangeTheResult) {
    const Size s = GetParam();
    const Image src = testing_support::makeNoise(s.width, s.height, 3);
    for (RotateDirection direction : {kCw, kCcw, kHalf})
        EXPECT_EQ(quickRotate(src, direction, 1).pixels, quickRotate(src, direction, 3).pixels);
}

INSTANTIATE_TEST_SUITE_P(Sizes, QuickRotateSizeTest, ::testing::ValuesIn(kSizes));

TEST(QuickRotateTest, LargePictureTurnedOnSeveralThreadsMatchesOneThread) {
    const Image src = testing_support::makeNoise(700, 523, 4);
    for (RotateDirection direction : {kCw, kCcw, kHalf})
        EXPECT_EQ(quickRotate(src, direction, 1).pixels, quickRotate(src, direction, 2).pixels);
}

TEST(QuickRotateTest, RefusesUnknownDirectionsAndBrokenPictures) {
    const Image good = testing_support::makeDistinct(3, 2);
    Image shortBuffer = good;
    // Two rows of three 3-byte pixels need 18 bytes, so 9 hold only the first row.
    shortBuffer.pixels.resize(9);
    Image eightBit = good;
    // Only the depth is changed. The buffer is still large enough, so the refusal must come from
    // the depth itself.
    eightBit.bitsPerPixel = 8;
    // The direction is kept as an int so that values outside the enumeration can be cast and
    // passed in.
    struct Case {
        const char* name;
        const Image* src;
        int direction;
    } cases[] = {
        {"direction 3", &good, 3},
        {"direction -1", &good, -1},
        {"short buffer", &shortBuffer, 0},
        {"8-bit", &eightBit, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(quickRotate(*c.src, static_cast<RotateDirection>(c.direction)).empty()) << c.name;
        EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter) << c.name;
    }
}

} // namespace
