/*
 * Drives the two marker queues of a thread: output, whose markers go into the JPEG being written,
 * and input, which a read fills from a file's header. A lossless copy runs through both: read to
 * input, copy input to output, replace the EXIF block, write. The output queue is shared by all
 * code on the thread, so it is cleared between files and at both ends of a fixture test. Results
 * are checked by reading the markers back from the written bytes.
 */
#include "imaging/jpeg/JpegMarkerQueue.h"

#include "JpegFixtures.h"
#include "imaging/Error.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/jpeg/JpegDecoder.h"
#include "imaging/jpeg/JpegHeader.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

using imaging::Dest;
using imaging::Error;
using imaging::JpegMarker;
using imaging::JpegMarkerQueue;
using imaging::Source;
using namespace jpeg_fixtures;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// An EXIF block without tags, little-endian here and big-endian in kExifB: 6 bytes of signature, 8
// of TIFF header, 2 for zero entries and 4 for no next directory make 20. As the sizes are equal,
// the content has to show which one is stored.
const std::string kExifA("Exif\0\0II*\0\x08\0\0\0\0\0\0\0\0\0", 20);
const std::string kExifB("Exif\0\0MM\0*\0\0\0\x08\0\0\0\0\0\0", 20);
// XMP has the same code as EXIF, 0xE1, so a replace must tell them apart by how the payload
// starts.
const std::string kXmp("http://ns.adobe.com/xap/1.0/\0<x/>", 33);

class JpegMarkerQueueTest : public ::testing::Test {
protected:
    void SetUp() override { imaging::IS40_ClearJPGOutputMarkers(); }
    void TearDown() override { imaging::IS40_ClearJPGOutputMarkers(); }

    static std::vector<std::uint8_t> writeJpeg() {
        auto dest = Dest::openMemory();
        EXPECT_GT(imaging::IS40_WriteJPG(*dest, makePhoto(24, 16), 80), 0u);
        return dest->takeMemory();
    }
    // Returns a copy, so a later read, which refills the same input queue, leaves earlier results
    // intact.
    static std::vector<JpegMarker> markersOf(const std::vector<std::uint8_t>& jpeg) {
        auto src = Source::openMemory(jpeg);
        EXPECT_TRUE(imaging::IS40_ReadJPGMarkers(*src));
        return JpegMarkerQueue::input().markers();
    }
};

TEST_F(JpegMarkerQueueTest, AcceptsOnlyMetadataMarkersThatFitASegment) {
    struct Case {
        // An int, so that -1 and 0x1E1 reach the check unchanged; cut to a byte, 0x1E1 would pass
        // as 0xE1. The largest payload is 65533 because the 16-bit length field, at most 65535,
        // counts its own 2 bytes.
        int code;
        std::size_t size;
        bool accepted;
    } cases[] = {
        {0xE0, 3, true},     {0xE1, 3, true},      {0xEF, 3, true},  {0xFE, 3, true},   {0xE1, 0, true},
        {0xE1, 65533, true}, {0xE1, 65534, false}, {0xD8, 3, false}, {0xDA, 3, false},  {0xC4, 3, false},
        {0xDF, 3, false},    {0xF0, 3, false},     {-1, 3, false},   {0x1E1, 3, false},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> payload(c.size, 0x41);
        EXPECT_EQ(imaging::IS40_AddJPGOutputMarker(c.code, payload), c.accepted) << c.code << " " << c.size;
        if (!c.accepted) {
            EXPECT_EQ(imaging::lastError(), Error::BadParameter);
        }
        EXPECT_EQ(imaging::IS40_ReplaceJPGOutputMarker(c.code, payload), c.accepted);
    }
}

TEST_F(JpegMarkerQueueTest, ReplaceSwapsTheSameKindAndInsertsInCodeOrder) {
    JpegMarkerQueue q;
    ASSERT_TRUE(q.add(0xE0, bytesOf(std::string("JFIF\0x", 6))));
    ASSERT_TRUE(q.add(0xE1, bytesOf(kXmp)));
    ASSERT_TRUE(q.add(0xFE, bytesOf("note")));
    // No EXIF yet: inserted after APP0's and before the comment, XMP kept.
    ASSERT_TRUE(q.replace(0xE1, bytesOf(kExifA)));
    // The order is now APP0, XMP, EXIF, comment: the new block goes behind the last marker whose
    // code is not higher.
    ASSERT_EQ(q.markers().size(), 4u);
    EXPECT_EQ(q.markers()[1].payload, bytesOf(kXmp));
    EXPECT_EQ(q.markers()[2].payload, bytesOf(kExifA));
    // Now EXIF replaces EXIF in place.
    ASSERT_TRUE(q.replace(0xE1, bytesOf(kExifB)));
    ASSERT_EQ(q.markers().size(), 4u);
    EXPECT_EQ(q.markers()[2].payload, bytesOf(kExifB));
    EXPECT_EQ(q.markers()[1].payload, bytesOf(kXmp));
    ASSERT_TRUE(q.replace(0xFE, bytesOf("other")));
    EXPECT_EQ(q.markers()[3].payload, bytesOf("other"));
    EXPECT_TRUE(q.hasExif());
    EXPECT_TRUE(q.hasJfif());
}

TEST_F(JpegMarkerQueueTest, AQueuedBlockReachesExactlyOneFile) {
    ASSERT_TRUE(imaging::IS40_AddJPGOutputMarker(225, bytesOf(kExifA)));
    const auto first = writeJpeg();
    imaging::IS40_ClearJPGOutputMarkers(); // as the engine does after every JPEG write
    const auto second = writeJpeg();

    // The file with EXIF has no JFIF segment, and the one written from an empty queue has JFIF
    // alone.
    const auto firstMarkers = markersOf(first);
    ASSERT_EQ(firstMarkers.size(), 1u);
    EXPECT_TRUE(firstMarkers[0].isExif());
    EXPECT_EQ(firstMarkers[0].payload, bytesOf(kExifA));
    const auto secondMarkers = markersOf(second);
    ASSERT_EQ(secondMarkers.size(), 1u);
    EXPECT_TRUE(secondMarkers[0].isJfif());
}

TEST_F(JpegMarkerQueueTest, QueuesBelongToTheirThread) {
    ASSERT_TRUE(imaging::IS40_AddJPGOutputMarker(225, bytesOf(kExifA)));
    // 99 is the size of neither queue, so it would show that the thread stored no result. join()
    // ends the thread before the value is read.
    std::size_t seenElsewhere = 99;
    std::thread([&] { seenElsewhere = JpegMarkerQueue::output().markers().size(); }).join();
    EXPECT_EQ(seenElsewhere, 0u);
    EXPECT_EQ(JpegMarkerQueue::output().markers().size(), 1u);
}

// The lossless-rotation flow: read the markers, copy them to the output,
// swap the EXIF block, copy the picture under the new markers.
TEST_F(JpegMarkerQueueTest, CopyWithNewMarkersKeepsThePictureBytes) {
    ASSERT_TRUE(imaging::IS40_AddJPGOutputMarker(0xE1, bytesOf(kExifA)));
    ASSERT_TRUE(imaging::IS40_AddJPGOutputMarker(0xE1, bytesOf(kXmp)));
    ASSERT_TRUE(imaging::IS40_AddJPGOutputMarker(0xE2, bytesOf("ICC_PROFILE")));
    ASSERT_TRUE(imaging::IS40_AddJPGOutputMarker(0xFE, bytesOf("comment")));
    const auto original = writeJpeg();
    imaging::IS40_ClearJPGOutputMarkers();

    auto src = Source::openMemory(original);
    ASSERT_TRUE(imaging::IS40_ReadJPGMarkers(*src));
    // Reading the markers leaves the source at its start, so the same source can be handed to the
    // copy below.
    EXPECT_EQ(src->position(), 0u);
    imaging::IS40_CopyJPGInputMetadataToOutputMetadata();
    ASSERT_TRUE(imaging::IS40_ReplaceJPGOutputMarker(225, bytesOf(kExifB)));
    auto dest = Dest::openMemory();
    const auto written = imaging::IS40_CopyJPGWithNewMarkers(*src, *dest);
    ASSERT_GT(written, 0u);
    const auto copy = dest->takeMemory();
    EXPECT_EQ(written, copy.size());

    const auto markers = markersOf(copy);
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[0].payload, bytesOf(kExifB));
    EXPECT_EQ(markers[1].payload, bytesOf(kXmp));
    EXPECT_EQ(markers[2].code, 0xE2);
    EXPECT_EQ(markers[3].payload, bytesOf("comment"));
    // Everything from the first scan on is byte for byte the original.
    const auto a = imaging::JpegHeader::parse(original);
    const auto b = imaging::JpegHeader::parse(copy);
    ASSERT_TRUE(a && b);
    // Given both ends, std::equal compares the lengths too, so a copy cut short or extended would
    // fail. Each side uses its own scan offset, as headers can differ in length.
    EXPECT_TRUE(std::equal(original.begin() + static_cast<long>(a->scanOffset()), original.end(),
                           copy.begin() + static_cast<long>(b->scanOffset()), copy.end()));
    EXPECT_TRUE(samePixels(imaging::JpegDecoder::decode(copy), imaging::JpegDecoder::decode(original)));

    // An empty queue strips all metadata.
    imaging::IS40_ClearJPGOutputMarkers();
    // Unlike a fresh write, a copy under an empty queue gets no JFIF segment either.
    auto bare = Dest::openMemory();
    ASSERT_GT(imaging::IS40_CopyJPGWithNewMarkers(*src, *bare), 0u);
    EXPECT_TRUE(markersOf(bare->memory()).empty());
}

TEST_F(JpegMarkerQueueTest, DamagedHeadersAreRefused) {
    const auto good = writeJpeg();
    const auto sos = *findMarker(good, 0xDA);
    // The fourth entry ends right behind FF DA, so a scan is announced but its header is missing.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {0xFF, 0xD8},
        std::vector<std::uint8_t>(good.begin(), good.begin() + 30), // cut inside a segment
        std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(sos) + 2),
        {0x89, 'P', 'N', 'G'},
        {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01},                   // length below 2
        {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x04, 0, 0, 0xFF, 0xD9}, // no frame, no scan
        {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF, 0, 0},             // length past the end
    };
    for (const auto& data : bad) {
        auto src = Source::openMemory(data);
        EXPECT_FALSE(imaging::IS40_ReadJPGMarkers(*src)) << data.size();
        // A failed read leaves the input queue empty, so copying it to the output cannot bring in
        // markers of a file read earlier.
        EXPECT_TRUE(JpegMarkerQueue::input().empty());
        auto dest = Dest::openMemory();
        EXPECT_EQ(imaging::IS40_CopyJPGWithNewMarkers(*src, *dest), 0u);
        EXPECT_TRUE(dest->failed());
        EXPECT_NE(imaging::lastError(), Error::None);
    }
}

} // namespace
