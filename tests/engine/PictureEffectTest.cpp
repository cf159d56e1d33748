/*
 * Runs applyEffect on pictures of a few pixels and checks the result against an untouched copy or
 * against relations between the channels. The settings come from a helper that sets only the
 * effect code, and each test then changes the one option it is about. Exact values are expected
 * where the result is plain arithmetic or a move of pixels, as for inverting and flipping.
 * Grayscale and sepia are held only to relations such as "more red than blue", so their weights
 * can be tuned without touching the tests.
 */
#include "engine/PictureEffect.h"

#include "../imaging/PixelPictures.h"

#include <gtest/gtest.h>

using engine::applyEffect;
using engine::EffectSettings;
using imaging::Image;
using testing_support::pixel;
using testing_support::Rgb;

namespace {

// All other settings keep their defaults. The sepia test relies on that: its warm picture uses the
// default main colour.
EffectSettings effect(int code) {
    EffectSettings s;
    s.effect = code;
    return s;
}

// The mask adds up 1 for red, 2 for green and 4 for blue, so 5 changes red and blue and leaves
// green.
struct MaskCase {
    const char* label;
    int mask;
    bool red, green, blue; ///< channels that change
};

void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.label;
}

class InvertMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(InvertMasks, InvertOnlyTheChosenChannels) {
    const MaskCase& c = GetParam();
    const Image before = testing_support::makeDistinct(3, 2);
    Image img = before;
    EffectSettings s = effect(engine::kEffectInvert);
    s.channelMask = c.mask;
    // Must also succeed for mask 0, where no channel changes.
    ASSERT_TRUE(applyEffect(img, s));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const Rgb was = pixel(before, x, y), now = pixel(img, x, y);
            // An inverted channel is mirrored within 0 to 255, so 30 becomes 225; a channel
            // outside the mask must keep its exact value.
            EXPECT_EQ(now.r, c.red ? 255 - was.r : was.r) << x << "," << y;
            EXPECT_EQ(now.g, c.green ? 255 - was.g : was.g) << x << "," << y;
            EXPECT_EQ(now.b, c.blue ? 255 - was.b : was.b) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Masks, InvertMasks,
    ::testing::Values(MaskCase{"All", 7, true, true, true}, MaskCase{"Red", 1, true, false, false},
                      MaskCase{"Green", 2, false, true, false}, MaskCase{"Blue", 4, false, false, true},
                      MaskCase{"RedAndBlue", 5, true, false, true}, MaskCase{"None", 0, false, false, false}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.label); });

TEST(PictureEffectTest, FlipOptionOneReversesTheRowsTwoEachRow) {
    const Image before = testing_support::makeDistinct(3, 2);
    // Options 0 and 3 stand for values without a meaning of their own: the call succeeds and the
    // pixels stay in place.
    for (const int option : {1, 2, 0, 3}) {
        Image img = before;
        EffectSettings s = effect(engine::kEffectFlip);
        s.flipOption = option;
        ASSERT_TRUE(applyEffect(img, s)) << option;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Computes where each pixel must have come from. In a row of three, x = 0 takes
                // from 2 and x = 1 from itself.
                const int fromX = option == 2 ? 2 - x : x;
                const int fromY = option == 1 ? 1 - y : y;
                EXPECT_EQ(pixel(img, x, y), pixel(before, fromX, fromY)) << option << ": " << x << "," << y;
            }
    }
}

TEST(PictureEffectTest, GrayscaleMakesEveryPixelGrayAndKeepsGrayPictures) {
    Image img = testing_support::makeDistinct(3, 2);
    ASSERT_TRUE(applyEffect(img, effect(engine::kEffectGrayscale)));
    for (int x = 0; x < 3; ++x) {
        const Rgb p = pixel(img, x, 1);
        EXPECT_TRUE(p.r == p.g && p.g == p.b) << p;
    }
    const Image gray = img;
    // A second pass over a gray picture must not change a single byte, so the weights and the
    // rounding have to map equal channels to themselves.
    ASSERT_TRUE(applyEffect(img, effect(engine::kEffectGrayscale)));
    EXPECT_EQ(img.pixels, gray.pixels);
    // Green weighs most, blue least, as the eye sees them.
    Image primaries = Image::rgb(3, 1);
    testing_support::setPixel(primaries, 0, 0, {255, 0, 0});
    testing_support::setPixel(primaries, 1, 0, {0, 255, 0});
    testing_support::setPixel(primaries, 2, 0, {0, 0, 255});
    ASSERT_TRUE(applyEffect(primaries, effect(engine::kEffectGrayscale)));
    // Reading red alone is enough to compare brightness, because a gray pixel has the same value
    // in all three channels.
    EXPECT_GT(pixel(primaries, 1, 0).r, pixel(primaries, 0, 0).r);
    EXPECT_GT(pixel(primaries, 0, 0).r, pixel(primaries, 2, 0).r);
}

TEST(PictureEffectTest, SepiaTonesTowardsTheMainColour) {
    // Starting from equal channels, any difference between red and blue afterwards comes from the
    // toning alone.
    const Image gray = testing_support::makeFlat(3, 2, {120, 120, 120});
    Image warm = gray, cold = gray;
    EffectSettings s = effect(engine::kEffectSepia);
    ASSERT_TRUE(applyEffect(warm, s));
    // Blue sits in the high byte of the colour value and red in the low one, so pure red would be
    // 0x0000FF.
    s.mainColour = 0xFF0000; // blue
    ASSERT_TRUE(applyEffect(cold, s));
    EXPECT_GT(pixel(warm, 2, 1).r, pixel(warm, 2, 1).b);
    EXPECT_GT(pixel(cold, 2, 1).b, pixel(cold, 2, 1).r);
}

TEST(PictureEffectTest, UnknownCodeLeavesThePicture) {
    const Image before = testing_support::makeDistinct(3, 2);
    // The code is one value and not a set of flags: 3 does not mean grayscale (1) plus invert (2).
    for (const int code : {0, 3, 16, -1}) {
        Image img = before;
        // An unknown code counts as success, unlike a picture in the wrong format, which is
        // refused below.
        EXPECT_TRUE(applyEffect(img, effect(code))) << code;
        EXPECT_EQ(img.pixels, before.pixels) << code;
    }
}

TEST(PictureEffectTest, PixelEffectsRefuseAPictureThatIsNotRgb) {
    for (const int code : {engine::kEffectGrayscale, engine::kEffectInvert, engine::kEffectSepia}) {
        Image bits = testing_support::makeBitmap(4, 4);
        EXPECT_FALSE(applyEffect(bits, effect(code))) << code;
    }
}

TEST(PictureEffectTest, SuffixNamesTheEffectAndTheFlip) {
    struct Case {
        int code, flip;
        const char* suffix;
    };
    // Only option 1 gives "_flip_h"; every other value tried, even 0 and 7, gives "_flip_v". Codes
    // that name no effect give an empty suffix.
    const Case cases[] = {{1, 2, "_grayscale"}, {2, 2, "_invert"}, {4, 2, "_sepia"},
                          {8, 1, "_flip_h"},    {8, 2, "_flip_v"}, {8, 0, "_flip_v"},
                          {8, 7, "_flip_v"},    {3, 1, ""},        {0, 1, ""}};
    for (const Case& c : cases) {
        EffectSettings s = effect(c.code);
        s.flipOption = c.flip;
        EXPECT_EQ(engine::effectSuffix(s), c.suffix) << c.code << "/" << c.flip;
    }
}

} // namespace
