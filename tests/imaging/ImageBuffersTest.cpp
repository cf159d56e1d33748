/*
 * Checks the rules for pixel buffers: when an Image's depth, stride and size agree, which
 * dimensions may be allocated, and how the buffer of a finished picture is kept for the next one.
 * The kept buffer is state shared between calls on a thread, so the order of calls in the last
 * test matters.
 */
#include "imaging/pixels/ImageBuffers.h"

#include "PixelPictures.h"
#include "imaging/Error.h"

#include <algorithm>
#include <gtest/gtest.h>

using imaging::Image;

namespace {

TEST(ImageBuffersTest, ValidityFollowsDepthStrideAndBufferSize) {
    const Image rgb = testing_support::makeDistinct(3, 2, /*padding*/ 1);
    Image lastRowShort = rgb;
    // Stride is 3 x 3 + 1 = 10, so two rows need 10 + 9 = 19 bytes; 18 is too short, and a stride
    // of 8 cannot hold a row of 9.
    lastRowShort.pixels.resize(rgb.stride + 9); // the last row without its padding
    Image tooShort = rgb;
    tooShort.pixels.resize(rgb.stride + 8);
    Image narrow = rgb;
    narrow.stride = 8;
    Image zeroHeight = rgb;
    zeroHeight.height = 0;
    EXPECT_TRUE(imaging::isValidRgb(rgb));
    EXPECT_TRUE(imaging::isValidRgb(lastRowShort));
    EXPECT_FALSE(imaging::isValidRgb(tooShort));
    EXPECT_FALSE(imaging::isValidRgb(narrow));
    EXPECT_FALSE(imaging::isValidRgb(zeroHeight));
    EXPECT_FALSE(imaging::isValidBitmap(rgb));

    const Image bits = testing_support::makeBitmap(9, 2);
    EXPECT_TRUE(imaging::isValidBitmap(bits));
    EXPECT_FALSE(imaging::isValidRgb(bits));
    Image bitsShort = bits;
    // Nine bits take two bytes a row, so two rows need four.
    bitsShort.pixels.resize(3);
    EXPECT_FALSE(imaging::isValidBitmap(bitsShort));
}

TEST(ImageBuffersTest, AllocationChecksTheLimits) {
    const Image rgb = imaging::allocateRgb(5, 3);
    EXPECT_EQ(rgb.stride, 15u);
    EXPECT_EQ(rgb.pixels.size(), 45u);
    const Image bits = imaging::allocateBitmap(9, 3);
    EXPECT_EQ(bits.bitsPerPixel, 1);
    EXPECT_EQ(bits.stride, 2u);

    const Image big = imaging::allocateRgb(2000, 1500); // large enough for huge pages
    ASSERT_EQ(big.pixels.size(), 9000000u);
    EXPECT_EQ(big.pixels[8999999], 0);

    EXPECT_TRUE(imaging::allocateRgb(0, 5).empty());
    EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
    // At 70000 x 1 the side is too long although the picture is small; 65535 x 65535 fails on its
    // area, even at one bit a pixel.
    EXPECT_TRUE(imaging::allocateRgb(70000, 1).empty());
    EXPECT_EQ(imaging::lastError(), imaging::Error::TooLarge);
    EXPECT_TRUE(imaging::allocateBitmap(65535, 65535).empty());
    EXPECT_EQ(imaging::lastError(), imaging::Error::TooLarge);
}

TEST(ImageBuffersTest, AFinishedPicturesBufferServesTheNextOfAboutItsSize) {
    Image done = imaging::allocateRgb(1000, 1000);
    const std::uint8_t* where = done.pixels.data();
    imaging::recycleBuffer(std::move(done.pixels));
    // Far smaller pictures do not hold on to it.
    EXPECT_EQ(imaging::reusedBuffer(100).capacity(), 0u);
    // Needs 2400000 bytes of the 3000000 kept, close enough to take the buffer over. The same
    // address proves the reuse, and the pixels must read as zero like fresh ones.
    const Image next = imaging::allocateRgb(800, 1000);
    EXPECT_EQ(next.pixels.data(), where);
    EXPECT_EQ(next.pixels.size(), 800u * 1000 * 3);
    EXPECT_TRUE(std::all_of(next.pixels.begin(), next.pixels.end(), [](std::uint8_t v) { return v == 0; }));
    // Taken once: the thread keeps nothing now.
    EXPECT_EQ(imaging::reusedBuffer(100).capacity(), 0u);
    // `next` still owns the old memory, so the allocator cannot hand out that address by chance.
    EXPECT_NE(imaging::allocateRgb(1000, 1000).pixels.data(), where);
}

} // namespace
