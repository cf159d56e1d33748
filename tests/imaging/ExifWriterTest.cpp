/*
 * Checks ExifWriter by reading its output back with two separate parsers. Tags come from a JPEG
 * tagged by exiftool or from addTag, serialize turns them into a complete APP1 segment, and the
 * helpers strip the segment's prefix so that ExifReader can compare values and ExifStructure can
 * compare types, counts and the number of entries. Refusals are checked together with the error
 * they leave in lastError.
 */
#include "imaging/exif/ExifWriter.h"

#include "ExifFixtures.h"
#include "JpegFixtures.h"
#include "TempDir.h"
#include "imaging/Error.h"
#include "imaging/exif/ExifReader.h"
#include "imaging/exif/ExifStructure.h"

#include <cstring>
#include <gtest/gtest.h>

using imaging::ExifReader;
using imaging::ExifStructure;
using imaging::ExifWriter;
using namespace exif_fixtures;
using namespace jpeg_fixtures;
using testing_support::TempDir;

namespace {

// Skips 10 bytes: the marker (2), the segment length (2) and "Exif" with two zeros (6). The span
// only views the block, so the block must outlive it, and it must hold at least 10 bytes.
std::span<const std::uint8_t> tiffOf(const std::vector<std::uint8_t>& block) {
    return std::span(block).subspan(10);
}

std::unique_ptr<ExifReader> readerFromBlock(const std::vector<std::uint8_t>& block) {
    return ExifReader::fromTiff(tiffOf(block));
}

// The parameter is true for big-endian source tags.
class ExifWriterByteOrder : public ::testing::TestWithParam<bool> {};

TEST_P(ExifWriterByteOrder, CopiedTagsThumbnailAndByteOrderSurvive) {
    TempDir dir;
    const std::string path = dir.file("a.jpg");
    ASSERT_TRUE(makeExifJpeg(path, {GetParam(), 8, true}));
    const auto reader = ExifReader::fromJpeg(readFile(path));
    ASSERT_TRUE(reader);
    ExifWriter writer;
    ASSERT_TRUE(writer.copyTagsFrom(*reader));
    const char text[] = "The New Description!";
    // The array holds 21 bytes with its terminator, but only the 20 characters are passed. The
    // count checked at the end of the test shows that the writer adds no zero of its own.
    ASSERT_TRUE(writer.addTag(250, 2, 20, {reinterpret_cast<const std::uint8_t*>(text), 20}));
    const auto block = writer.serialize();
    ASSERT_TRUE(block);

    // FF E1, the segment length, then the payload.
    ASSERT_GT(block->size(), 10u);
    EXPECT_EQ((*block)[0], 0xFF);
    EXPECT_EQ((*block)[1], 0xE1);
    // The segment length is big-endian whatever the TIFF order, and counts its own two bytes but
    // not the marker.
    EXPECT_EQ(std::size_t{(*block)[2]} << 8 | (*block)[3], block->size() - 2);
    EXPECT_EQ(std::memcmp(block->data() + 4, "Exif\0\0", 6), 0);

    const auto copy = readerFromBlock(*block);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->bigEndian(), GetParam());
    for (std::uint16_t tag : {0x010F, 0x0110, 0x0112, 0x829A, 0x8827})
        EXPECT_EQ(copy->getString(tag, 31), reader->getString(tag, 31)) << tag;
    EXPECT_EQ(copy->getString(1, imaging::kExifIfdGps), "N");
    EXPECT_EQ(copy->getString(250, imaging::kExifIfd0), text);
    // The fixture left its thumbnail beside the picture, so this compares the copy with the bytes
    // given to exiftool, not with our own reading of the source.
    EXPECT_EQ(copy->thumbnail(), fixtureThumbnail(path));

    const auto structure = ExifStructure::parse(tiffOf(*block));
    ASSERT_TRUE(structure);
    const auto* description = structure->find(250, imaging::kExifIfd0);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->type, 2);
    EXPECT_EQ(description->count, 20u) << "no terminating zero";
}

INSTANTIATE_TEST_SUITE_P(Orders, ExifWriterByteOrder, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

TEST(ExifWriterTest, AddingATagTwiceReplacesIt) {
    ExifWriter writer;
    // The values are passed as the host's own bytes. On a little-endian host three is 03 00, which
    // fits the Intel order of a fresh writer.
    const std::uint16_t six = 6, three = 3;
    ASSERT_TRUE(writer.addTag(274, 3, 1, {reinterpret_cast<const std::uint8_t*>(&six), 2}));
    ASSERT_TRUE(writer.addTag(274, 3, 1, {reinterpret_cast<const std::uint8_t*>(&three), 2}));
    const auto block = writer.serialize();
    ASSERT_TRUE(block);
    const auto structure = ExifStructure::parse(tiffOf(*block));
    ASSERT_TRUE(structure);
    EXPECT_FALSE(structure->bigEndian()) << "a fresh writer uses Intel order";
    // Counts across all IFDs, so a second copy left in another directory would be noticed too.
    int found = 0;
    for (const auto& e : structure->entries())
        found += e.tag == 274 ? 1 : 0;
    EXPECT_EQ(found, 1);
    EXPECT_EQ(readerFromBlock(*block)->getString(274, 31), "3");
}

TEST(ExifWriterTest, ThumbnailCanBeSetOnAFreshWriter) {
    ExifWriter writer;
    auto dest = imaging::Dest::openMemory();
    imaging::JpegEncoder::encode(*dest, makePhoto(10, 10), 60);
    ASSERT_TRUE(writer.setThumbnail(dest->memory()));
    const auto block = writer.serialize();
    ASSERT_TRUE(block);
    EXPECT_EQ(readerFromBlock(*block)->thumbnail(), dest->memory());
}

// The byte length must equal count times type size: one or three 16-bit values need 2 or 6 bytes,
// not 4. Types 0 and 13 have no size, and a count of 0 is refused even with 0 matching bytes. The
// last three cases have the right length but an IFD argument that is not exactly one known bit: 0,
// 3 and 32.
TEST(ExifWriterTest, RefusesValuesThatDoNotMatchTheirCount) {
    ExifWriter writer;
    const std::uint8_t four[4] = {1, 2, 3, 4};
    struct Case {
        std::uint16_t type;
        std::uint32_t count;
        std::size_t bytes;
        unsigned ifd;
    } cases[] = {
        {3, 1, 4, 1}, {3, 3, 4, 1}, {4, 2, 4, 1}, {0, 1, 4, 1},  {13, 1, 4, 1},
        {2, 0, 0, 1}, {3, 2, 4, 0}, {3, 2, 4, 3}, {3, 2, 4, 32},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(writer.addTag(274, c.type, c.count, {four, c.bytes}, c.ifd)) << c.type << " " << c.count;
        EXPECT_EQ(imaging::lastError(), imaging::Error::BadParameter);
    }
    // Two 16-bit values fill the 4 bytes and the IFD is a single bit, so the same data is
    // accepted.
    EXPECT_TRUE(writer.addTag(0x8827, 3, 2, {four, 4}, imaging::kExifIfdExif));
}

TEST(ExifWriterTest, BlocksThatCannotFitOneSegmentAreRefused) {
    ExifWriter writer;
    // Twenty known tags of 3.5 KB each: too small for exiv2 to drop, too
    // many for one segment together.
    const std::vector<std::uint8_t> chunk(3500, 'x');
    // Each tag is accepted by itself; the limit applies to the sum. 20 x 3500 is 70,000 bytes,
    // more than the 65,535 a 16-bit segment length can express, so the refusal comes only from
    // serialize.
    for (std::uint16_t i = 0; i < 20; ++i)
        ASSERT_TRUE(writer.addTag(static_cast<std::uint16_t>(0xC000 + i), 7, 3500, chunk));
    EXPECT_FALSE(writer.serialize());
    EXPECT_EQ(imaging::lastError(), imaging::Error::TooLarge);
}

} // namespace
