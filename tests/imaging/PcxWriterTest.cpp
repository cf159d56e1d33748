/*
 * Writes pictures to memory and checks them by reading them back, through the shared codec
 * helpers, and by looking at header bytes directly.
 */
#include "imaging/codecs/PcxReader.h"
#include "imaging/codecs/PcxWriter.h"

#include "CodecTestSupport.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

std::uint64_t write(imaging::Dest& dest, const imaging::Image& img) { return imaging::PcxWriter::write(dest, img); }
std::optional<imaging::Image> read(const Bytes& b) { return imaging::PcxReader::read(b); }

TEST(PcxWriterTest, WritesPicturesThatReadBackTheSameHereAndInImageMagick) { expectRoundTrips("pcx", write, read); }

TEST(PcxWriterTest, RefusesPicturesItCannotEncode) { expectRefusesBadPictures(write); }

TEST(PcxWriterTest, WritesVersion5WithThreePlanesOfEvenLength) {
    auto dest = imaging::Dest::openMemory();
    // More than 128 means that something follows the header.
    ASSERT_GT(write(*dest, makePattern(5, 3)), 128u);
    const Bytes& b = dest->memory();
    EXPECT_EQ(b[0], 0x0A);
    EXPECT_EQ(b[1], 5);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(b[3], 8);
    EXPECT_EQ(b[65], 3);
    EXPECT_EQ(b[66], 6) << "bytes per line rounded up to even";
    // Samples with both top bits set must be written as runs.
    imaging::Image bright = imaging::Image::rgb(3, 1);
    // Split into planes, red is C0 C5 3F, green FF C5 40 and blue 01 C5 FE. Values from 0xC0 up
    // would be mistaken for run codes if written bare, while 0x3F and 0x40 lie below that limit.
    bright.pixels = {0xC0, 0xFF, 0x01, 0xC5, 0xC5, 0xC5, 0x3F, 0x40, 0xFE};
    auto dest2 = imaging::Dest::openMemory();
    ASSERT_GT(write(*dest2, bright), 0u);
    const auto back = read(dest2->memory());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, bright.pixels);
}

} // namespace
