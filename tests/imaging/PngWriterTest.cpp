/*
 * Checks the PNG encoder by decoding its output again, by looking at header bytes in the encoded
 * buffer, and by asking pngcheck when that program can be run. Two thin wrappers give the writer
 * and the reader the plain form that the shared codec checks take as callbacks. The tests spelled
 * out here encode into memory first and copy the bytes to a temporary folder only so that pngcheck
 * has a file to open.
 */
#include "imaging/codecs/PngWriter.h"

#include "CodecTestSupport.h"
#include "TempDir.h"
#include "imaging/codecs/PngReader.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

std::uint64_t write(imaging::Dest& dest, const imaging::Image& img) {
    return imaging::PngWriter::write(dest, img);
}
std::optional<imaging::Image> read(const Bytes& b) {
    return imaging::PngReader::read(b);
}

TEST(PngWriterTest, WritesPicturesThatReadBackTheSameHereAndInImageMagick) {
    expectRoundTrips("png", write, read);
}

TEST(PngWriterTest, RefusesPicturesItCannotEncode) {
    expectRefusesBadPictures(write);
}

TEST(PngWriterTest, WritesEightBitRgbThatPngcheckAccepts) {
    auto dest = imaging::Dest::openMemory();
    ASSERT_GT(write(*dest, makePattern(17, 9)), 0u);
    const Bytes& b = dest->memory();
    // Eight signature bytes, four of length and four of chunk type put the header data at 16.
    // Width and height fill 16 to 23, so depth is at 24, colour type at 25 and interlace at 28.
    EXPECT_EQ(b[24], 8) << "bit depth";
    EXPECT_EQ(b[25], 2) << "colour type RGB";
    EXPECT_EQ(b[28], 0) << "not interlaced";
    testing_support::TempDir dir;
    writeFile(dir.file("x.png"), b);
    const int status = platform::runAndWait("pngcheck", {"-q", dir.file("x.png")});
    // A status of -1 counts as pngcheck not having run, so the test still passes without it.
    if (status != -1) {
        EXPECT_EQ(status, 0);
    }
    // Level 0 stores, level 9 squeezes: both decode to the same pixels.
    for (int level : {0, 9}) {
        auto d = imaging::Dest::openMemory();
        ASSERT_GT(imaging::PngWriter::write(*d, makePattern(17, 9), level), 0u);
        EXPECT_TRUE(samePixels(*read(d->memory()), makePattern(17, 9)));
    }
    auto bad = imaging::Dest::openMemory();
    EXPECT_EQ(imaging::PngWriter::write(*bad, makePattern(2, 2), 10), 0u);
    EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
}

// Noise does not compress: the data spans several IDAT chunks, which
// readers must join into one stream.
TEST(PngWriterTest, SplitsLargeDataIntoChunksThatReadBackWhole) {
    imaging::Image noise = imaging::Image::rgb(700, 640);
    // The fixed seed gives the same noise on every run. The top byte is taken because the low bits
    // of such a generator repeat after short periods.
    std::uint32_t state = 7;
    for (auto& v : noise.pixels) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<std::uint8_t>(state >> 24);
    }
    auto dest = imaging::Dest::openMemory();
    ASSERT_GT(write(*dest, noise), 0u);
    const Bytes& b = dest->memory();
    int idat = 0;
    // Walks the chunks behind the signature. A chunk is a big-endian length, a type, the data and
    // a CRC, so 12 + length leads to the next: the 13-byte header chunk moves `at` from 8 to 33.
    for (std::size_t at = 8; at + 8 <= b.size();) {
        const std::size_t length =
            (std::size_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
        idat += std::string(b.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                            b.begin() + static_cast<std::ptrdiff_t>(at) + 8) == "IDAT";
        at += 12 + length;
    }
    EXPECT_GE(idat, 2);
    EXPECT_TRUE(samePixels(*read(b), noise));
    testing_support::TempDir dir;
    writeFile(dir.file("noise.png"), b);
    const int status = platform::runAndWait("pngcheck", {"-q", dir.file("noise.png")});
    if (status != -1) {
        EXPECT_EQ(status, 0);
    }
}

} // namespace
