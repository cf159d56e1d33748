/*
 * Checks how an EXIF block travels from a source JPEG into a newly written one. A copy call puts
 * the block, with a description added or the orientation changed, into an output queue shared by
 * the whole process; the next JPEG written picks it up, and the queue is then cleared. The results
 * are read back with exiftool as well as with the program's own reader, in both byte orders.
 * Further tests cover blocks that nearly fill their segment, sources without EXIF and blocks that
 * lie far into the file.
 */
#include "engine/CExif.h"

#include "../imaging/ExifFixtures.h"
#include "../imaging/JpegFixtures.h"
#include "TempDir.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/exif/ExifReader.h"
#include "imaging/exif/ExifStructure.h"
#include "imaging/io/Dest.h"
#include "imaging/jpeg/JpegHeader.h"
#include "imaging/jpeg/JpegMarkerQueue.h"
#include "platform/process/ProcessLauncher.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace exif_fixtures;
using namespace jpeg_fixtures;
using testing_support::TempDir;

namespace {

// The marker queue lives outside the fixture, so it is cleared before and after a test. A block
// left behind would otherwise turn up in the first JPEG of a later test.
class CExifTest : public ::testing::Test {
protected:
    void SetUp() override { imaging::IS40_ClearJPGOutputMarkers(); }
    void TearDown() override { imaging::IS40_ClearJPGOutputMarkers(); }

    // What the engine does for a JPEG: write with the queue, then clear it.
    std::string writePicture(const std::string& name) {
        // Call this after the copy call under test: whatever is queued at that moment goes into
        // the file. Because the queue is cleared at the end, a second call writes a JPEG without
        // the block.
        const std::string path = dir.file(name);
        auto dest = imaging::Dest::openFile(path);
        EXPECT_GT(imaging::IS40_WriteJPG(*dest, makePhoto(40, 30, 5), 75), 0u);
        EXPECT_TRUE(dest->close());
        imaging::IS40_ClearJPGOutputMarkers();
        return path;
    }
    // Counts APP1 segments (marker 0xE1) instead of asking whether there is one, so a block
    // written twice shows as 2. The path must name a readable JPEG.
    static int app1Count(const std::string& path) {
        const auto bytes = readFile(path);
        const auto header = imaging::JpegHeader::parse(bytes);
        int n = 0;
        for (const auto& s : header->segments())
            n += s.code == 0xE1 ? 1 : 0;
        return n;
    }

    TempDir dir;
};

// The parameter is the byte order of the source block: true for big endian, false for little
// endian.
class CExifDescription : public CExifTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CExifDescription, CarriesEveryTagPlusTheDescription) {
    const std::string source = dir.file("src.jpg");
    ASSERT_TRUE(makeExifJpeg(source, {GetParam(), 6, true}));
    ASSERT_TRUE(CExif::CopyExifWithDescription(source));
    const std::string out = writePicture("out.jpg");
    EXPECT_EQ(app1Count(out), 1);

    // exiftool, not our reader, judges the result.
    const std::string tags = "-IFD0:Make -IFD0:Model -IFD0:Orientation -ExifIFD:ExposureTime -ExifIFD:ISO "
                             "-GPS:GPSLatitude -GPS:GPSLatitudeRef -ExifByteOrder";
    const std::string before = exiftoolValue(source, tags);
    // Eight tags are asked for, one value a line, so seven line breaks prove that the source holds
    // all of them. Without this check, a tag missing from both files would still compare as equal.
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 7) << before;
    // The description is the last tag asked for, so its text must follow the unchanged source
    // values as one more line.
    EXPECT_EQ(exiftoolValue(out, tags + " -IFD0:Exif_0x00fa"), before + "\nThe New Description!");

    const auto reader = imaging::ExifReader::fromJpeg(readFile(out));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->thumbnail(), fixtureThumbnail(source)) << "the thumbnail is kept";
    // The bytes stay in a variable because the header and the structure parsed below are used
    // while they refer to them.
    const auto bytes = readFile(out);
    const auto header = imaging::JpegHeader::parse(bytes);
    // The payload starts with the six bytes "Exif", 0, 0. The TIFF structure begins after them,
    // and its offsets count from there.
    const auto structure = imaging::ExifStructure::parse(header->exifSegment()->payload.subspan(6));
    ASSERT_TRUE(structure);
    const auto* description = structure->find(CExif::kDescriptionTag, imaging::kExifIfd0);
    ASSERT_TRUE(description);
    // Type 2 is ASCII in the TIFF field types.
    EXPECT_EQ(description->type, 2);
    EXPECT_EQ(description->count, 20u) << "20 characters, no terminating zero";

    // The block went to exactly one file.
    EXPECT_EQ(app1Count(writePicture("next.jpg")), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, CExifDescription, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

// One patch of the orientation tag. A value of 0 leaves the source's orientation as it is, and a
// source without the tag gets none added; in both cases the copy still succeeds and the block is
// carried over.
struct OrientationCase {
    const char* name;
    bool bigEndian;
    int sourceOrientation; ///< -1: no tag
    int value;
    int expected; ///< -1: no tag in the result
};

class CExifOrientation : public CExifTest, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(CExifOrientation, PatchesTheValueInTheBlocksOwnByteOrder) {
    const OrientationCase& c = GetParam();
    const std::string source = dir.file("src.jpg");
    ASSERT_TRUE(makeExifJpeg(source, {c.bigEndian, c.sourceOrientation, true}));
    ASSERT_TRUE(CExif::CopyExifSetOrientation(source, CExif::kOrientationTag, c.value));
    const std::string out = writePicture("out.jpg");
    EXPECT_EQ(app1Count(out), 1);
    // The expected text is built line by line: "MM", "Maker" and "6" for a big-endian block
    // patched to 6. exiftool prints no line for an absent tag, so the case without one ends after
    // "Maker".
    EXPECT_EQ(exiftoolValue(out, "-ExifByteOrder -IFD0:Make -IFD0:Orientation"),
              std::string(c.bigEndian ? "MM" : "II") + "\nMaker" +
                  (c.expected < 0 ? "" : "\n" + std::to_string(c.expected)));
    // An absent tag reads as 0, which is why the expected -1 is raised to 0.
    EXPECT_EQ(CExif::ReadExifNumber(out, CExif::kOrientationTag), std::max(c.expected, 0));
    const auto reader = imaging::ExifReader::fromJpeg(readFile(out));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->thumbnail(), fixtureThumbnail(source));
}

INSTANTIATE_TEST_SUITE_P(Cases, CExifOrientation,
                         ::testing::Values(OrientationCase{"LittleEndian", false, 1, 6, 6},
                                           OrientationCase{"BigEndian", true, 1, 6, 6},
                                           OrientationCase{"BigEndianTo8", true, 6, 8, 8},
                                           OrientationCase{"LittleEndianTo7", false, 6, 7, 7},
                                           OrientationCase{"ZeroKeepsTheBlock", true, 6, 0, 6},
                                           OrientationCase{"ZeroKeepsTheBlockLittle", false, 3, 0, 3},
                                           OrientationCase{"NoTagNothingPatched", false, -1, 6, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A block that fills its segment: 15 KB texts, a user comment sized to leave
// `room` bytes or one more, and the thumbnail `thumb`, written by exiftool.
std::size_t exifPayloadSize(const std::string& path) {
    // The size includes the six identifying bytes in front of the TIFF structure. A file that
    // cannot be parsed or has no EXIF block gives 0.
    const auto bytes = readFile(path);
    const auto header = imaging::JpegHeader::parse(bytes);
    return header && header->exifSegment() ? header->exifSegment()->payload.size() : 0;
}

// Works in two passes: a first file with a comment of 1000 characters shows how large the block
// is, then a second is made with the comment lengthened by the space still free.
bool makeFullExifJpeg(const std::string& path, const std::string& thumb, bool bigEndian, std::size_t room) {
    const auto make = [&](std::size_t comment) {
        // Both passes start from a fresh JPEG, so the second block is not built on top of the
        // first.
        auto dest = imaging::Dest::openMemory();
        imaging::IS40_WriteJPG(*dest, makePhoto(40, 30), 80);
        writeFile(path, dest->memory());
        return platform::runAndWait(
                   "exiftool",
                   {"-q", "-q", "-overwrite_original",
                    std::string("-ExifByteOrder=") + (bigEndian ? "Big-endian" : "Little-endian"),
                    "-Make=Maker", "-Orientation#=6", "-ImageDescription=" + std::string(15000, 'd'),
                    "-Artist=" + std::string(15000, 'a'), "-Copyright=" + std::string(15000, 'c'),
                    "-ExifIFD:UserComment=" + std::string(comment, 'u'), "-ThumbnailImage<=" + thumb,
                    path}) == 0;
    };
    // The payload grows byte for byte with the comment.
    if (!make(1000))
        return false;
    // Values are padded to even lengths, so the payload moves in steps of two.
    const std::size_t first = exifPayloadSize(path);
    // Clearing the lowest bit rounds down to an even number: with 8001 bytes to fill, the comment
    // grows by 8000 and one byte more than `room` stays free. The subtraction is unsigned, so the
    // first block must be no larger than the limit less `room`.
    const std::size_t grow = (imaging::kJpegMaxPayload - room - first) & ~std::size_t{1};
    // The second measurement confirms that the payload grew by exactly the planned amount; if
    // exiftool laid it out otherwise, the fixture fails here and not in a later check.
    return make(1000 + grow) && exifPayloadSize(path) == first + grow;
}

struct FullBlockCase {
    const char* name;
    bool bigEndian;
    bool description; ///< CopyExifWithDescription; otherwise CopyExifSetOrientation to 8
};

class CExifFullBlock : public CExifTest, public ::testing::WithParamInterface<FullBlockCase> {};

// Near the 64 KB limit there is no room for the description: rather than
// let the serialiser drop the thumbnail, the source's block goes whole.
TEST_P(CExifFullBlock, KeepsTheSourcesBlockWhole) {
    const FullBlockCase& c = GetParam();
    const std::string source = dir.file("src.jpg");
    const std::string thumb = dir.file("thumb.jpg");
    auto t = imaging::Dest::openMemory();
    imaging::IS40_WriteJPG(*t, makePhoto(96, 72, 9), 90);
    writeFile(thumb, t->memory());
    // The thumbnail must be big enough for its loss to free real space, yet small enough to fit
    // beside 45000 characters of text and the first comment of 1000 in one segment.
    ASSERT_GT(t->memory().size(), 4000u);
    ASSERT_LT(t->memory().size(), 12000u);
    // Only two or three bytes stay free, while a new tag needs a 12-byte directory entry and the
    // 20 characters of its text.
    ASSERT_TRUE(makeFullExifJpeg(source, thumb, c.bigEndian, 2));

    // The copy reports success even where the description has to be left out, since the block
    // itself was queued.
    ASSERT_TRUE(c.description ? CExif::CopyExifWithDescription(source)
                              : CExif::CopyExifSetOrientation(source, CExif::kOrientationTag, 8));
    const std::string out = writePicture("out.jpg");
    EXPECT_EQ(app1Count(out), 1);
    const std::string tags =
        "-ExifByteOrder -IFD0:Make -IFD0:ImageDescription# -IFD0:Artist# -IFD0:Copyright# "
        "-ExifIFD:UserComment#";
    const std::string before = exiftoolValue(source, tags);
    const std::string after = exiftoolValue(out, tags);
    // Sizes are compared first, and the texts through a plain bool, so that a failure does not
    // print tens of thousands of characters.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before) << "every tag is there, whole";
    const auto reader = imaging::ExifReader::fromJpeg(readFile(out));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->thumbnail(), readFile(thumb)) << "the thumbnail is kept";
    // The source has orientation 6. Replacing it with 8 adds no bytes, so that change goes through
    // even in a full block.
    EXPECT_EQ(CExif::ReadExifNumber(out, CExif::kOrientationTag), c.description ? 6 : 8);
    if (c.description) {
        EXPECT_EQ(exiftoolValue(out, "-IFD0:Exif_0x00fa"), "") << "no room for the description";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CExifFullBlock,
                         ::testing::Values(FullBlockCase{"DescriptionLittleEndian", false, true},
                                           FullBlockCase{"DescriptionBigEndian", true, true},
                                           FullBlockCase{"OrientationLittleEndian", false, false},
                                           FullBlockCase{"OrientationBigEndian", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed copy must leave the queue empty, or the next picture would carry a stray block. The
// sources are a JPEG without EXIF, a missing file and 300 bytes that do not start like a JPEG. Tag
// 274 is the orientation.
TEST_F(CExifTest, SourcesWithoutExifQueueNothing) {
    const std::string plain = writePicture("plain.jpg");
    EXPECT_FALSE(CExif::CopyExifWithDescription(plain));
    EXPECT_FALSE(CExif::CopyExifSetOrientation(plain, 274, 6));
    EXPECT_TRUE(imaging::JpegMarkerQueue::output().empty());
    EXPECT_EQ(app1Count(writePicture("out.jpg")), 0) << "a JPEG without EXIF is written without APP1";

    const std::string missing = dir.file("missing.jpg");
    EXPECT_FALSE(CExif::CopyExifWithDescription(missing));
    EXPECT_EQ(CExif::ReadExifNumber(missing, 274), 0);
    EXPECT_FALSE(std::filesystem::exists(missing)) << "reading never creates the file";

    writeFile(dir.file("random.jpg"), std::vector<std::uint8_t>(300, 0x5A));
    EXPECT_FALSE(CExif::CopyExifSetOrientation(dir.file("random.jpg"), 274, 6));
    EXPECT_TRUE(imaging::JpegMarkerQueue::output().empty());
}

// The number is taken from the front of the value's text, so "1/100" gives 1 and "Cam 1" gives 0.
// A result of 0 therefore does not tell an absent tag from one without leading digits.
TEST_F(CExifTest, ReadExifNumberTakesTheLeadingNumber) {
    const std::string source = dir.file("src.jpg");
    ASSERT_TRUE(makeExifJpeg(source, {true, 8, false}));
    struct Case {
        std::uint16_t tag;
        int expected;
    } cases[] = {
        {274, 8},      // orientation
        {0x8827, 200}, // ISO, in the EXIF IFD
        {0x829A, 1},   // exposure time "1/100"
        {0x010F, 0},   // "Maker": no digits
        {0x0110, 0},   // "Cam 1": text first
        {0x4242, 0},   // absent
    };
    for (const Case& c : cases)
        EXPECT_EQ(CExif::ReadExifNumber(source, c.tag), c.expected) << c.tag;
    EXPECT_EQ(CExif::ReadExifNumber(writePicture("plain.jpg"), 274), 0);
}

TEST_F(CExifTest, FindsTheBlockBehindLargeSegmentsBeforeIt) {
    // Colour profiles can put hundreds of kilobytes in front of the EXIF block.
    const std::string source = dir.file("src.jpg");
    ASSERT_TRUE(makeExifJpeg(source, {false, 6, true}));
    auto bytes = readFile(source);
    std::vector<std::uint8_t> padding;
    for (int i = 0; i < 6; ++i) {
        // A segment's length counts its own two bytes but not the marker. 60000 is 0xEA60, written
        // as EA 60 and followed by 59998 filler bytes; six such segments put 360012 bytes before
        // the block.
        const std::uint16_t length = 60000;
        padding.insert(padding.end(), {0xFF, 0xE2, static_cast<std::uint8_t>(length >> 8),
                                       static_cast<std::uint8_t>(length & 0xFF)});
        padding.insert(padding.end(), length - 2, static_cast<std::uint8_t>('p'));
    }
    // The first two bytes are the start-of-image marker, which must stay in front; the padding
    // goes right behind it.
    bytes.insert(bytes.begin() + 2, padding.begin(), padding.end());
    writeFile(source, bytes);
    EXPECT_EQ(CExif::ReadExifNumber(source, 274), 6);
    EXPECT_TRUE(CExif::CopyExifWithDescription(source));
}

} // namespace
