/*
 * Round-trips pictures through the TGA encoder and this library's decoder, checks that unsuitable
 * pictures are refused, and pins the written bytes of one small file.
 */
#include "imaging/codecs/TgaReader.h"
#include "imaging/codecs/TgaWriter.h"

#include "CodecTestSupport.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

std::uint64_t write(imaging::Dest& dest, const imaging::Image& img) { return imaging::TgaWriter::write(dest, img); }
std::optional<imaging::Image> read(const Bytes& b) { return imaging::TgaReader::read(b); }

TEST(TgaWriterTest, WritesPicturesThatReadBackTheSameHereAndInImageMagick) { expectRoundTrips("tga", write, read); }

TEST(TgaWriterTest, RefusesPicturesItCannotEncode) { expectRefusesBadPictures(write); }

TEST(TgaWriterTest, WritesTopLeftTrueColourWithTheVersion2Footer) {
    auto dest = imaging::Dest::openMemory();
    // An 18-byte header, 5 x 3 x 3 = 45 pixel bytes without row padding, and a 26-byte footer.
    ASSERT_EQ(write(*dest, makePattern(5, 3)), 18u + 45 + 26);
    const Bytes& b = dest->memory();
    EXPECT_EQ(b[2], 2);
    EXPECT_EQ(b[16], 24);
    EXPECT_EQ(b[17], 0x20);
    // The signature ends in a zero byte, which the range leaves out.
    EXPECT_EQ(std::string(b.end() - 18, b.end() - 1), "TRUEVISION-XFILE.");
    EXPECT_EQ(b[18], makePattern(5, 3).row(0)[2]) << "top row first, blue first";
}

} // namespace
