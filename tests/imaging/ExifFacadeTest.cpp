/*
 * Exercises the IS40 EXIF functions as a chain: a JPEG tagged by exiftool is read, its tags are
 * copied to a writer, and the written block is searched for entries. Other tests feed the search
 * malformed blocks, add numeric tags directly and try a file that is not a JPEG. The block starts
 * with the APP1 marker, so its TIFF data begins ten bytes in.
 */
#include "ExifFixtures.h"
#include "JpegFixtures.h"
#include "TempDir.h"
#include "imaging/Error.h"
#include "imaging/IS40Exif.h"

#include <gtest/gtest.h>

using namespace imaging;
using namespace exif_fixtures;
using testing_support::TempDir;

namespace {

// The parameter is true for big-endian, and the test runs once for each order.
class ExifTagPosByteOrder : public ::testing::TestWithParam<bool> {};

// The position lets a caller find and patch the entry in the block the
// writer produced, in that block's byte order.
TEST_P(ExifTagPosByteOrder, LocatesTheEntryInTheWrittenBlock) {
    TempDir dir;
    const std::string path = dir.file("a.jpg");
    ASSERT_TRUE(makeExifJpeg(path, {GetParam(), 6, true}));
    auto src = Source::openFile(path);
    ASSERT_TRUE(src);
    const auto reader = IS40_EXIFCreateReader(*src);
    ASSERT_TRUE(reader);
    auto writer = IS40_EXIFCreateWriter();
    ASSERT_TRUE(IS40_EXIFCopyTagsToWriter(*writer, *reader));
    // Type 2 is ASCII; the three bytes are passed without a terminating zero.
    ASSERT_TRUE(IS40_EXIFWriterAddTag(*writer, 0x0131, 2, 3, std::vector<std::uint8_t>{'a', 'b', 'c'}));
    const auto block = IS40_EXIFWriteTags(*writer);
    ASSERT_TRUE(block);

    const auto pos = IS40_EXIFGetTagPos(*block, 274, 63);
    ASSERT_TRUE(pos);
    // Two marker bytes, two length bytes and the six of "Exif" with its zeros come to 10. Offsets
    // stored in the block count from there.
    EXPECT_EQ(pos->baseOffset, 10u);
    EXPECT_EQ(pos->flags, GetParam() ? unsigned{kExifTagPosBigEndian} : 0u);
    const std::uint8_t* e = block->data() + pos->position;
    const bool big = GetParam();
    auto u16 = [big](const std::uint8_t* p) { return big ? p[0] << 8 | p[1] : p[1] << 8 | p[0]; };
    // An entry holds the tag at 0, the type at 2, the count at 4 and the value at 8. Type 3 is a
    // 16-bit number, which fills the first two value bytes in either byte order.
    EXPECT_EQ(u16(e), 274);
    EXPECT_EQ(u16(e + 2), 3);
    EXPECT_EQ(u16(e + 8), 6);

    // A tag whose value lies outside its entry: offset + base index the block.
    const auto make = IS40_EXIFGetTagPos(*block, 0x010F, kExifIfd0);
    ASSERT_TRUE(make);
    const std::uint8_t* m = block->data() + make->position;
    // "Maker" with its terminator needs six bytes and the value field has four, so the field holds
    // an offset from the TIFF header instead of the text.
    const std::size_t at =
        make->baseOffset +
        (big ? std::size_t{m[8]} << 24 | std::size_t{m[9]} << 16 | std::size_t{m[10]} << 8 | m[11]
             : std::size_t{m[11]} << 24 | std::size_t{m[10]} << 16 | std::size_t{m[9]} << 8 | m[8]);
    ASSERT_LT(at + 5, block->size());
    EXPECT_EQ(std::string(block->begin() + static_cast<long>(at), block->begin() + static_cast<long>(at) + 5),
              "Maker");

    // The same tag was found above with mask 63; limiting the mask to the EXIF directory must miss
    // it.
    EXPECT_FALSE(IS40_EXIFGetTagPos(*block, 274, kExifIfdExif));
    EXPECT_FALSE(IS40_EXIFGetTagPos(*block, 0x4242, 63));
    EXPECT_EQ(IS40_EXIFGetString(*reader, 274, 31), "6");
    EXPECT_EQ(IS40_EXIFGetThumbnail(*reader), fixtureThumbnail(path));
}

INSTANTIATE_TEST_SUITE_P(Orders, ExifTagPosByteOrder, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

TEST(ExifFacadeTest, TagPosRefusesBlocksThatAreNotExif) {
    // In turn: no bytes, a signature one byte short, a wrong signature, and a directory offset of
    // 99 where the TIFF data is only 8 bytes long.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {0xFF, 0xE1, 0, 8, 'E', 'x', 'i', 'f', 0},
        {0xFF, 0xE1, 0, 16, 'J', 'F', 'I', 'F', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0},
        {0xFF, 0xE1, 0, 16, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 99, 0, 0, 0},
    };
    for (const auto& block : bad)
        EXPECT_FALSE(IS40_EXIFGetTagPos(block, 274, 63)) << block.size();
}

TEST(ExifFacadeTest, NumericTagsAndSwaps) {
    auto writer = IS40_EXIFCreateWriter();
    EXPECT_TRUE(IS40_EXIFWriterAddTag(*writer, 274, 3, 1, 5u));
    // 70000 does not fit 16 bits, so it needs type 4, the 32-bit one.
    EXPECT_TRUE(IS40_EXIFWriterAddTag(*writer, 0x0100, 4, 1, 70000u));
    // A single number cannot fill a count of 2, nor the rational type 5 on the next line.
    EXPECT_FALSE(IS40_EXIFWriterAddTag(*writer, 274, 3, 2, 5u));
    EXPECT_FALSE(IS40_EXIFWriterAddTag(*writer, 274, 5, 1, 5u));
    const auto block = IS40_EXIFWriteTags(*writer);
    ASSERT_TRUE(block);
    // Skips the ten bytes before the TIFF header, because fromTiff starts at the byte order mark.
    const auto reader = ExifReader::fromTiff(std::span(*block).subspan(10));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->getString(274, 31), "5");
    EXPECT_EQ(reader->getString(0x0100, 31), "70000");

    static_assert(IS40_SwapShort(0x1234) == 0x3412);
    static_assert(IS40_SwapLong(0x12345678u) == 0x78563412u);
    static_assert(IS40_SwapLong(IS40_SwapLong(0xA1B2C3D4u)) == 0xA1B2C3D4u);
}

TEST(ExifFacadeTest, ReadersComeOnlyFromJpegFilesWithExif) {
    TempDir dir;
    jpeg_fixtures::writeFile(dir.file("x.png"), {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
    auto src = Source::openFile(dir.file("x.png"));
    // Opening must succeed, so that the refusal below comes from the reader and not from a missing
    // file.
    ASSERT_TRUE(src);
    EXPECT_FALSE(IS40_EXIFCreateReader(*src));
}

} // namespace
