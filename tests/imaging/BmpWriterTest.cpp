/*
 * Checks the BMP encoder from two sides: what it writes must decode to the same pixels, and the
 * stored bytes must follow the BMP layout. The two adapters give the shared helpers plain
 * functions to call.
 */
#include "imaging/codecs/BmpReader.h"
#include "imaging/codecs/BmpWriter.h"

#include "CodecTestSupport.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

std::uint64_t write(imaging::Dest& dest, const imaging::Image& img) { return imaging::BmpWriter::write(dest, img); }
std::optional<imaging::Image> read(const Bytes& b) { return imaging::BmpReader::read(b); }

TEST(BmpWriterTest, WritesPicturesThatReadBackTheSameHereAndInImageMagick) { expectRoundTrips("bmp", write, read); }

TEST(BmpWriterTest, RefusesPicturesItCannotEncode) { expectRefusesBadPictures(write); }

TEST(BmpWriterTest, WritesBottomUpRowsPaddedToFourBytes) {
    auto dest = imaging::Dest::openMemory();
    // A row of five pixels takes 15 bytes, padded to 16; three rows after the 54 header bytes make
    // 102.
    ASSERT_EQ(write(*dest, makePattern(5, 3)), 54u + 16 * 3);
    const Bytes& b = dest->memory();
    EXPECT_EQ(b[10], 54);
    EXPECT_EQ(b[14], 40);
    EXPECT_EQ(b[22], 3) << "positive height: bottom-up";
    EXPECT_EQ(b[28], 24);
    EXPECT_EQ(b[30], 0) << "uncompressed";
    // The first stored row is the bottom one, blue first, then padding.
    const imaging::Image img = makePattern(5, 3);
    // Rows in memory are red first, so index 2 is the blue sample.
    EXPECT_EQ(b[54], img.row(2)[2]);
    EXPECT_EQ(b[54 + 15], 0);
}

} // namespace
