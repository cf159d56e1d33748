/*
 * Reads EXIF from JPEG bytes and checks tags and thumbnail against what exiftool was told to
 * store, in both byte orders. Missing EXIF and damaged EXIF are kept apart: both give no reader,
 * but the first leaves the error at None and the second sets Corrupt. Handmade blocks cover the
 * damaged side, including offsets and counts far beyond the data.
 */
#include "imaging/exif/ExifReader.h"

#include "ExifFixtures.h"
#include "JpegFixtures.h"
#include "TempDir.h"
#include "imaging/Error.h"
#include "imaging/exif/ExifStructure.h"

#include <gtest/gtest.h>

using imaging::ExifReader;
using namespace exif_fixtures;
using namespace jpeg_fixtures;
using testing_support::TempDir;

namespace {

class ExifReaderByteOrder : public ::testing::TestWithParam<bool> {};

TEST_P(ExifReaderByteOrder, ReadsTagsAndThumbnailMadeByExiftool) {
    TempDir dir;
    const std::string path = dir.file("a.jpg");
    ASSERT_TRUE(makeExifJpeg(path, {GetParam(), 6, true}));
    const auto reader = ExifReader::fromJpeg(readFile(path));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->bigEndian(), GetParam());
    // Numbers come back as text too, so the orientation is compared with a string.
    EXPECT_EQ(reader->getString(274, 31), "6");
    EXPECT_EQ(reader->getString(0x010F, 31), "Maker");
    EXPECT_EQ(reader->getString(0x0110, imaging::kExifIfd0), "Cam 1");
    EXPECT_EQ(reader->getString(0x829A, 31), "1/100"); // exposure time, a rational in the EXIF IFD
    EXPECT_EQ(reader->getString(0x8827, imaging::kExifIfdExif), "200");
    EXPECT_FALSE(reader->getString(0x8827, imaging::kExifIfd0)) << "the mask limits the search";
    // Tag numbers are only unique within a directory, so a low number such as 1 is looked up with
    // the GPS mask.
    EXPECT_EQ(reader->getString(1, imaging::kExifIfdGps), "N");
    EXPECT_FALSE(reader->getString(0x9999, 63));
    EXPECT_EQ(reader->thumbnail(), fixtureThumbnail(path));
}

INSTANTIATE_TEST_SUITE_P(Orders, ExifReaderByteOrder, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

TEST(ExifReaderTest, PicturesWithoutExifGiveNoReader) {
    TempDir dir;
    const std::string path = dir.file("a.jpg");
    ASSERT_TRUE(makeExifJpeg(path, {false, 1, false}));
    const auto noThumb = ExifReader::fromJpeg(readFile(path));
    ASSERT_TRUE(noThumb);
    // A missing thumbnail gives an empty result while the reader itself stays usable.
    EXPECT_TRUE(noThumb->thumbnail().empty());

    auto dest = imaging::Dest::openMemory();
    imaging::JpegEncoder::encode(*dest, makePhoto(8, 8), 50);
    EXPECT_FALSE(ExifReader::fromJpeg(dest->memory()));
    EXPECT_EQ(imaging::lastError(), imaging::Error::None) << "no EXIF is normal";
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    EXPECT_FALSE(ExifReader::fromJpeg(png));
}

// APP1 segments that claim to be EXIF but hold junk must not reach a state
// that crashes, hangs or allocates without bound.
TEST(ExifReaderTest, HostileBlocksAreRefusedOrReadSafely) {
    // Wraps TIFF bytes in an APP1 segment at the front of a real JPEG, so only the EXIF part is
    // damaged.
    auto jpegWith = [](std::vector<std::uint8_t> tiff) {
        std::vector<std::uint8_t> payload{'E', 'x', 'i', 'f', 0, 0};
        payload.insert(payload.end(), tiff.begin(), tiff.end());
        // The segment length counts its own two bytes but not the marker: 50 TIFF bytes make a
        // payload of 56 and a length of 58.
        const std::size_t length = payload.size() + 2;
        std::vector<std::uint8_t> jpeg{0xFF,
                                       0xD8,
                                       0xFF,
                                       0xE1,
                                       static_cast<std::uint8_t>(length >> 8),
                                       static_cast<std::uint8_t>(length)};
        jpeg.insert(jpeg.end(), payload.begin(), payload.end());
        auto dest = imaging::Dest::openMemory();
        imaging::JpegEncoder::encode(*dest, makePhoto(8, 8), 50);
        // Skips the first two bytes of the encoded picture, its start marker, since one is already
        // written above.
        jpeg.insert(jpeg.end(), dest->memory().begin() + 2, dest->memory().end());
        return jpeg;
    };
    // In turn: nothing at all, a header cut after four bytes, a directory offset far outside, more
    // entries than bytes, and an unknown byte order mark.
    const std::vector<std::vector<std::uint8_t>> refused = {
        {},
        {'I', 'I', 42, 0},
        {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0xFF},
        {'M', 'M', 0, 42, 0, 0, 0, 8, 0xFF, 0xFF}, // 65535 entries in 2 bytes
        {'X', 'X', 42, 0, 8, 0, 0, 0, 0, 0},
    };
    for (const auto& tiff : refused) {
        EXPECT_FALSE(ExifReader::fromJpeg(jpegWith(tiff))) << tiff.size();
        EXPECT_EQ(imaging::lastError(), imaging::Error::Corrupt);
    }
    // Structurally sound, but values point far outside and counts are huge.
    const std::vector<std::uint8_t> wild{
        'I',  'I',  42,   0,    8,    0,    0,    0,    3,    0,    0x0F, 0x01,
        2,    0,    0xFF, 0xFF, 0xFF, 0x7F, 0xF0, 0xFF, 0xFF, 0xFF,          // Make
        0x12, 0x01, 3,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0, // Orientation
        0x69, 0x87, 4,    0,    1,    0,    0,    0,    8,    0,    0,    0, // EXIF -> IFD0
        8,    0,    0,    0};
    // Make claims 0x7FFFFFFF bytes at offset 0xFFFFFFF0, a sum that wraps to 0x7FFFFFEF in 32
    // bits. The EXIF pointer and the next-directory link both lead back to offset 8, the first
    // directory itself, so following them blindly would never end.
    const auto reader = ExifReader::fromJpeg(jpegWith(wild));
    // Refusing the block and accepting it both pass; an accepted one must still give no Make
    // value.
    if (reader) {
        EXPECT_FALSE(reader->getString(0x010F, 31));
        // The result does not matter here; the call only has to return.
        reader->thumbnail();
    }
}

} // namespace
