/*
 * Tests turning and mirroring JPEGs without encoding the picture again. Results are compared with
 * jpegtran's and, where nothing has to be cut, with the same move made on decoded pixels. A
 * transform reads a JPEG, trims partial blocks from an edge that would land at the left or top,
 * and writes to a Dest; when it fails, the Dest fails and the target file keeps its content.
 * Markers travel along, and the longest flow then swaps the EXIF block through the thread's marker
 * queues. A JpegTransform object has to read before it writes, and each read serves one write.
 */
#include "imaging/jpeg/JpegTransform.h"

#include "ExifFixtures.h"
#include "JpegFixtures.h"
#include "TempDir.h"
#include "imaging/Error.h"
#include "imaging/IS40Exif.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/jpeg/JpegDecoder.h"
#include "imaging/jpeg/JpegEncoder.h"
#include "imaging/jpeg/JpegHeader.h"
#include "imaging/jpeg/JpegMarkerQueue.h"
#include "platform/process/ProcessLauncher.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using imaging::Dest;
using imaging::Error;
using imaging::Image;
using imaging::JpegDecoder;
using imaging::JpegTransform;
using imaging::Source;
using namespace jpeg_fixtures;
using testing_support::TempDir;

namespace {

// The picture a transform should produce, computed on decoded pixels.
Image transformPixels(const Image& src, int code) {
    // These four codes exchange the axes: 64 x 48 becomes 48 x 64, and the output's x then runs
    // over source rows.
    const bool swap = code == 3 || code == 4 || code == 5 || code == 7;
    const int w = swap ? src.height : src.width;
    const int h = swap ? src.width : src.height;
    Image out = Image::rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Works backwards, finding for each output pixel the source pixel it comes from, so
            // that no output position is left unset. With code 5 on 64 x 48, output (0, 0) takes
            // source (0, 47): the bottom-left corner moves to the top left, a clockwise turn. Code
            // 7 takes (63, 0), the top-right corner, and turns the other way.
            int sx = x, sy = y;
            switch (code) {
            case 1:
                sx = src.width - 1 - x;
                break;
            case 2:
                sy = src.height - 1 - y;
                break;
            case 3:
                sx = y;
                sy = x;
                break;
            case 4:
                sx = src.width - 1 - y;
                sy = src.height - 1 - x;
                break;
            case 5:
                sx = y;
                sy = src.height - 1 - x;
                break;
            case 6:
                sx = src.width - 1 - x;
                sy = src.height - 1 - y;
                break;
            case 7:
                sx = src.width - 1 - y;
                sy = x;
                break;
            // Code 0 ends up here and copies each pixel from its own position.
            default:
                break;
            }
            std::copy_n(src.row(sy) + 3 * sx, 3, out.row(y) + 3 * x);
        }
    return out;
}

// Writes a PPM, has cjpeg compress it to `path` and returns that file's bytes. The new arguments
// are appended because cjpeg expects its switches before the input name. The PPM sits in a
// directory of its own, while the JPEG stays where the caller wants it. If cjpeg fails, the test
// is marked as failed but goes on with whatever `path` holds, or with an empty vector if there is
// no such file.
std::vector<std::uint8_t> makeJpeg(const std::string& path, int w, int h, std::vector<std::string> args) {
    TempDir dir;
    writePpm(dir.file("in.ppm"), makePhoto(w, h, 7));
    args.insert(args.end(), {"-quality", "92", "-outfile", path, dir.file("in.ppm")});
    EXPECT_EQ(platform::runAndWait("cjpeg", args), 0);
    return readFile(path);
}

struct TransformCase {
    const char* name;
    int width;
    int height;
    std::vector<std::string> cjpegArgs;
    int code;
    std::vector<std::string> jpegtranArgs;
    // Size after both trim and turn; for a code that exchanges the axes, this width comes from the
    // source height.
    int expectedWidth;
    int expectedHeight;
};

class JpegTransformVsJpegtran : public ::testing::TestWithParam<TransformCase> {};

// jpegtran with -trim is the reference; on MCU-aligned 4:4:4 pictures the
// result must also equal the same transform done on decoded pixels.
TEST_P(JpegTransformVsJpegtran, MatchesTheReferenceTool) {
    const TransformCase& c = GetParam();
    TempDir dir;
    const auto jpeg = makeJpeg(dir.file("in.jpg"), c.width, c.height, c.cjpegArgs);
    auto dest = Dest::openMemory();
    auto src = Source::openMemory(jpeg);
    ASSERT_TRUE(imaging::IS40_JPGTransform(*src, *dest, c.code))
        << imaging::errorMessage(imaging::lastError());
    const Image ours = JpegDecoder::decode(dest->memory());
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours.width, c.expectedWidth);
    EXPECT_EQ(ours.height, c.expectedHeight);

    std::vector<std::string> args = c.jpegtranArgs;
    // Without -trim, jpegtran keeps partial edge blocks in the picture, and the sizes would no
    // longer agree.
    args.insert(args.end(), {"-trim", "-copy", "all", "-outfile", dir.file("ref.jpg"), dir.file("in.jpg")});
    ASSERT_EQ(platform::runAndWait("jpegtran", args), 0);
    // Both files go through our decoder, so they may differ in how the data is coded but not in a
    // single sample.
    EXPECT_TRUE(samePixels(ours, JpegDecoder::decode(readFile(dir.file("ref.jpg")))));

    // At full chroma an MCU is 8 x 8, so sizes that are multiples of 8 lose nothing to the trim
    // and can be compared with the whole decoded picture.
    const bool aligned = c.width % 8 == 0 && c.height % 8 == 0;
    // The size test comes first because some cases pass no arguments or just one. The 40 x 24
    // pictures are aligned as well, but their 2x1 sampling keeps them out of the pixel check.
    const bool fullChroma = c.cjpegArgs.size() == 2 && c.cjpegArgs[1] == "1x1";
    if (aligned && fullChroma) {
        const Image expected = transformPixels(JpegDecoder::decode(jpeg), c.code);
        // A small mean error is allowed because the inverse DCT and its rounding need not give
        // identical samples for a turned block.
        EXPECT_LT(meanDifference(ours, expected), 0.5);
    }
}

// Switches chroma subsampling off in cjpeg. Exactly this pair of arguments also turns on the pixel
// check in the test above.
const std::vector<std::string> k444{"-sample", "1x1"};

// The expected sizes follow from which source edge lands at the left or top. Clockwise, the bottom
// lands at the left: 23 rows keep 16, giving 16 x 37. Counter-clockwise, the right edge lands on
// top: 37 columns keep 32, giving 23 x 32. A half turn cuts both, and a transpose mirrors nothing
// and cuts nothing. With 2x1 sampling an MCU is 16 x 8, so the transverse of 40 x 24 cuts 40 to 32
// and leaves 24, giving 24 x 32.
INSTANTIATE_TEST_SUITE_P(
    Codes, JpegTransformVsJpegtran,
    ::testing::Values(
        TransformCase{"None", 64, 48, k444, 0, {}, 64, 48},
        TransformCase{"FlipHorizontal", 64, 48, k444, 1, {"-flip", "horizontal"}, 64, 48},
        TransformCase{"FlipVertical", 64, 48, k444, 2, {"-flip", "vertical"}, 64, 48},
        TransformCase{"Transpose", 64, 48, k444, 3, {"-transpose"}, 48, 64},
        TransformCase{"Transverse", 64, 48, k444, 4, {"-transverse"}, 48, 64},
        TransformCase{"Clockwise", 64, 48, k444, 5, {"-rotate", "90"}, 48, 64},
        TransformCase{"HalfTurn", 64, 48, k444, 6, {"-rotate", "180"}, 64, 48},
        TransformCase{"CounterClockwise", 64, 48, k444, 7, {"-rotate", "270"}, 48, 64},
        // 37 x 23 with 16 x 16 MCUs: the partial blocks that would land
        // inside the picture are cut, never left as a strip.
        TransformCase{"ClockwiseTrimmed", 37, 23, {}, 5, {"-rotate", "90"}, 16, 37},
        TransformCase{"HalfTurnTrimmed", 37, 23, {}, 6, {"-rotate", "180"}, 32, 16},
        TransformCase{"CounterClockwiseTrimmed", 37, 23, {}, 7, {"-rotate", "270"}, 23, 32},
        TransformCase{"TransposeNeedsNoTrim", 37, 23, {}, 3, {"-transpose"}, 23, 37},
        TransformCase{"GrayscaleHalfTurn", 37, 23, {"-grayscale"}, 6, {"-rotate", "180"}, 32, 16},
        TransformCase{"ProgressiveClockwise", 64, 48, {"-progressive"}, 5, {"-rotate", "90"}, 48, 64},
        // 4:2:2 turned becomes 4:4:0: the sampling factors change places.
        TransformCase{"Clockwise422", 40, 24, {"-sample", "2x1"}, 5, {"-rotate", "90"}, 24, 40},
        TransformCase{"Transverse422", 40, 24, {"-sample", "2x1"}, 4, {"-transverse"}, 24, 32},
        TransformCase{"RestartsHalfTurn", 64, 48, {"-restart", "1B"}, 6, {"-rotate", "180"}, 64, 48}),
    [](const auto& info) { return std::string(info.param.name); });

// Trimming a mirrored side shorter than one MCU would leave nothing, so the transform is refused
// as Unsupported. At 5 x 5 that hits each code that mirrors a side, while 0 and 3 mirror none and
// work. At 32 x 5 the width is two whole MCUs, so codes 1 and 7, which mirror the width, work, and
// codes 2 and 5, which mirror the height of 5, do not.
TEST(JpegTransformTest, PicturesSmallerThanOneBlockRowCannotTurn) {
    TempDir dir;
    const auto tiny = makeJpeg(dir.file("tiny.jpg"), 5, 5, {}); // 4:2:0, MCU 16 x 16
    const auto wide = makeJpeg(dir.file("wide.jpg"), 32, 5, {});
    struct Case {
        const std::vector<std::uint8_t>* jpeg;
        int code;
        bool works;
    } cases[] = {
        {&tiny, 5, false}, {&tiny, 6, false}, {&tiny, 7, false}, {&tiny, 1, false}, {&tiny, 0, true},
        {&tiny, 3, true},  {&wide, 7, true},  {&wide, 1, true},  {&wide, 5, false}, {&wide, 2, false},
    };
    for (const Case& c : cases) {
        auto dest = Dest::openMemory();
        EXPECT_EQ(JpegTransform::apply(*c.jpeg, *dest, c.code), c.works) << c.jpeg->size() << " " << c.code;
        if (!c.works) {
            EXPECT_EQ(imaging::lastError(), Error::Unsupported);
            EXPECT_TRUE(dest->failed());
        }
    }
}

TEST(JpegTransformTest, MarkersAndTheirThumbnailsAreCopied) {
    // The queue belongs to the thread and not to the test, so leftovers of earlier tests are
    // dropped first.
    imaging::IS40_ClearJPGOutputMarkers();
    const std::string exif("Exif\0\0II*\0\x08\0\0\0\0\0\0\0\0\0", 20);
    ASSERT_TRUE(imaging::IS40_AddJPGOutputMarker(225, std::vector<std::uint8_t>(exif.begin(), exif.end())));
    ASSERT_TRUE(imaging::IS40_AddJPGOutputMarker(0xFE, std::vector<std::uint8_t>{'c'}));
    auto dest = Dest::openMemory();
    ASSERT_GT(imaging::IS40_WriteJPG(*dest, makePhoto(32, 16), 80), 0u);
    // Emptied before the transform, so the markers found afterwards can have come from the source
    // JPEG alone.
    imaging::IS40_ClearJPGOutputMarkers();

    auto turned = Dest::openMemory();
    auto src = Source::openMemory(dest->memory());
    ASSERT_TRUE(imaging::IS40_JPGTransform(*src, *turned, 5));
    auto check = Source::openMemory(turned->memory());
    ASSERT_TRUE(imaging::IS40_ReadJPGMarkers(*check));
    const auto& markers = imaging::JpegMarkerQueue::input().markers();
    // Exactly the two that went in: the transform adds no JFIF segment of its own.
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(std::string(markers[0].payload.begin(), markers[0].payload.end()), exif);
    EXPECT_EQ(markers[1].code, 0xFE);
}

// The whole lossless rotation as the engine runs it: turn, rebuild the EXIF
// block from the turned file with its thumbnail and a new orientation, and
// copy the picture under the new block.
TEST(JpegTransformTest, LosslessRotationFlowKeepsTheThumbnail) {
    TempDir dir;
    const std::string source = dir.file("src.jpg");
    ASSERT_TRUE(exif_fixtures::makeExifJpeg(source, {true, 1, true}));
    auto src = Source::openFile(source);
    auto scratch = Dest::openMemory();
    // The turned picture stays in memory, since its header has to be read and its EXIF block
    // rebuilt before the result file is written.
    ASSERT_TRUE(imaging::IS40_JPGTransform(*src, *scratch, imaging::kJpegTransformRotate90));

    auto turned = Source::openMemory(scratch->memory());
    const auto reader = imaging::IS40_EXIFCreateReader(*turned);
    ASSERT_TRUE(reader);
    auto writer = imaging::IS40_EXIFCreateWriter();
    ASSERT_TRUE(imaging::IS40_EXIFCopyTagsToWriter(*writer, *reader));
    const auto thumb = imaging::IS40_EXIFGetThumbnail(*reader);
    ASSERT_TRUE(thumb);
    ASSERT_TRUE(imaging::IS40_EXIFSetThumbnailInWriter(*writer, *thumb));
    // Tag 274 is Orientation, type 3 a 16-bit integer, and the count is 1. It is set after the
    // tags have been copied, and the finished file must read back this 6 and not the copied value.
    ASSERT_TRUE(imaging::IS40_EXIFWriterAddTag(*writer, 274, 3, 1, 6u));
    const auto block = imaging::IS40_EXIFWriteTags(*writer);
    ASSERT_TRUE(block);

    // The order matters: the output is cleared of old markers, filled with those of the turned
    // file, and then has its EXIF block swapped. Replacing before the copy would not swap the
    // block that the copy brings in.
    imaging::IS40_ClearJPGOutputMarkers();
    ASSERT_TRUE(imaging::IS40_ReadJPGMarkers(*turned));
    imaging::IS40_CopyJPGInputMetadataToOutputMetadata();
    // A queue entry is the payload alone, starting at the EXIF signature, so the four bytes that
    // the written block has in front of it are left off.
    ASSERT_TRUE(imaging::IS40_ReplaceJPGOutputMarker(225, std::span(*block).subspan(4)));
    const std::string result = dir.file("src_rot.jpg");
    auto out = Dest::openFile(result);
    ASSERT_GT(imaging::IS40_CopyJPGWithNewMarkers(*turned, *out), 0u);
    ASSERT_TRUE(out->close());
    // Keeps this file's markers out of whatever is written next on the thread.
    imaging::IS40_ClearJPGOutputMarkers();

    EXPECT_EQ(exif_fixtures::exiftoolValue(result, "-ExifByteOrder -IFD0:Orientation -IFD0:Make"),
              "MM\n6\nMaker");
    const auto after = imaging::ExifReader::fromJpeg(readFile(result));
    ASSERT_TRUE(after);
    // The thumbnail must equal the source's byte for byte, so it is carried along and not turned
    // with the picture.
    EXPECT_EQ(after->thumbnail(), exif_fixtures::fixtureThumbnail(source));
    const Image picture = JpegDecoder::decode(readFile(result));
    EXPECT_EQ(picture.width, 16) << "30 rows, trimmed to whole 16-pixel blocks, become the width";
    EXPECT_EQ(picture.height, 40);
}

TEST(JpegTransformTest, FailuresLeaveTheTargetAlone) {
    TempDir dir;
    const std::string target = dir.file("out.jpg");
    writeFile(target, {'o', 'l', 'd'});
    const auto good = makeJpeg(dir.file("in.jpg"), 64, 64, {});
    const auto sos = *findMarker(good, 0xDA);
    // Ends 10 bytes before the scan marker, so the header itself is incomplete, while cutInData
    // keeps the header and loses the last quarter of the file.
    const std::vector<std::uint8_t> cutInHeader(good.begin(), good.begin() + static_cast<long>(sos) - 10);
    const std::vector<std::uint8_t> cutInData(good.begin(),
                                              good.begin() + static_cast<long>(good.size() * 3 / 4));
    // Codes run from 0 to 7, so 8 and -1 lie just outside. Empty input counts as a bad parameter,
    // start and end markers with no frame between them as corrupt, and a cut file as truncated,
    // whether the cut falls in the header or in the data.
    struct Case {
        std::vector<std::uint8_t> jpeg;
        int code;
        Error error;
    } cases[] = {
        {good, 8, Error::BadParameter},
        {good, -1, Error::BadParameter},
        {{}, 5, Error::BadParameter},
        {{0xFF, 0xD8, 0xFF, 0xD9}, 5, Error::Corrupt},
        {std::vector<std::uint8_t>(64, 7), 5, Error::Corrupt},
        {cutInHeader, 5, Error::Truncated},
        {cutInData, 5, Error::Truncated},
    };
    for (const Case& c : cases) {
        // The target is opened afresh for each case and read back after close(), so an attempt
        // that replaced or emptied it would show up at once.
        auto dest = Dest::openFile(target);
        ASSERT_TRUE(dest);
        EXPECT_FALSE(JpegTransform::apply(c.jpeg, *dest, c.code));
        EXPECT_EQ(imaging::lastError(), c.error) << c.code << " " << c.jpeg.size();
        EXPECT_FALSE(dest->close());
        EXPECT_EQ(readFile(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    }
}

// Damage the decoder shows past (a bad code, stray bytes) is refused here,
// since the transform would pass it on unseen; nothing reaches the target.
TEST(JpegTransformTest, AnyDamageTheDecoderWarnsAboutFailsTheTransform) {
    TempDir dir;
    const auto good = makeJpeg(dir.file("in.jpg"), 64, 64, {});
    // The scan header of a three-component picture takes 14 bytes with its marker, so 40 lands 26
    // bytes into the coded data and leaves the header whole. The 24 bytes changed below keep the
    // file's length as it was.
    const std::size_t scan = *findMarker(good, 0xDA) + 40;
    std::vector<std::uint8_t> badCode = good;
    for (std::size_t i = scan; i < scan + 24; ++i)
        badCode[i] = 0xFE; // runs of ones are no Huffman code of the standard tables
    std::vector<std::uint8_t> strayBytes = good;
    // Placed between two segments, where the next byte should be the FF of a marker. The scan
    // behind them is untouched.
    strayBytes.insert(strayBytes.begin() + static_cast<long>(*findMarker(good, 0xDA)), {0x12, 0x34, 0x56});
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* jpeg;
    } cases[] = {{"bad code", &badCode}, {"stray bytes", &strayBytes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(JpegDecoder::decode(*c.jpeg).empty()) << "the decoder still shows this one";
        auto dest = Dest::openMemory();
        EXPECT_FALSE(JpegTransform::apply(*c.jpeg, *dest, imaging::kJpegTransformRotate90));
        EXPECT_EQ(imaging::lastError(), Error::Corrupt);
        EXPECT_TRUE(dest->failed());
        EXPECT_TRUE(dest->memory().empty());
    }
}

// The file form reads as it goes and gives the same bytes as the memory
// form; the EXIF block can be replaced (or added) on the way.
TEST(JpegTransformTest, FilesAreReadAsTheyGoAndTheExifBlockCanBeReplaced) {
    TempDir dir;
    const std::string plain = dir.file("plain.jpg");
    const auto plainBytes = makeJpeg(plain, 48, 32, {});
    const std::string tagged = dir.file("tagged.jpg");
    ASSERT_TRUE(exif_fixtures::makeExifJpeg(tagged, {true, 1, true}));

    JpegTransform fromFile;
    ASSERT_TRUE(fromFile.readFile(plain));
    EXPECT_TRUE(fromFile.exif().empty());
    auto a = Dest::openMemory();
    auto again = Dest::openMemory();
    auto b = Dest::openMemory();
    // A big-endian block of 16 bytes: signature 6, byte order 2, the number 42 in 2, the directory
    // offset 8 in 4, and an entry count of zero in 2. It differs from the fixture's block, so a
    // replacement is visible.
    const std::vector<std::uint8_t> newExif{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
    ASSERT_TRUE(fromFile.write(*a, imaging::kJpegTransformRotate270, newExif));
    // The Dest is new and the code is valid, so the refusal comes from the first write having used
    // up what was read.
    EXPECT_FALSE(fromFile.write(*again, imaging::kJpegTransformRotate270)) << "one write per read";
    ASSERT_TRUE(JpegTransform::apply(plainBytes, *b, imaging::kJpegTransformRotate270));
    const auto withExif = imaging::JpegHeader::parse(a->memory());
    ASSERT_TRUE(withExif && withExif->exifSegment());
    const auto payload = withExif->exifSegment()->payload;
    EXPECT_EQ(std::vector<std::uint8_t>(payload.begin(), payload.end()), newExif);
    // The headers differ by the added EXIF block, so the comparison starts at each file's own scan
    // and runs to the end.
    const auto scanA = a->memory().begin() + static_cast<long>(withExif->scanOffset());
    const auto scanB =
        b->memory().begin() + static_cast<long>(imaging::JpegHeader::parse(b->memory())->scanOffset());
    EXPECT_TRUE(std::equal(scanA, a->memory().end(), scanB, b->memory().end()));

    JpegTransform t;
    ASSERT_TRUE(t.readFile(tagged));
    const auto taggedBytes = readFile(tagged);
    const auto original = imaging::JpegHeader::parse(taggedBytes);
    const auto originalPayload = original->exifSegment()->payload;
    // exif() gives the payload just as the segment holds it, signature included, which is also the
    // form write() takes for a new block.
    EXPECT_TRUE(std::ranges::equal(t.exif(), originalPayload));
    auto c = Dest::openMemory();
    ASSERT_TRUE(t.write(*c, imaging::kJpegTransformRotate180, newExif));
    const auto replaced = imaging::JpegHeader::parse(c->memory());
    int app1 = 0;
    // The comparison adds 1 for each APP1 segment, so an old block left beside the new one would
    // make 2.
    for (const auto& segment : replaced->segments())
        app1 += segment.code == 0xE1;
    EXPECT_EQ(app1, 1) << "replaced, not added";
    EXPECT_TRUE(std::ranges::equal(replaced->exifSegment()->payload, newExif));
}

TEST(JpegTransformTest, FilesThatCannotBeReadAreNamedSo) {
    TempDir dir;
    const std::string cut = dir.file("cut.jpg");
    const auto good = makeJpeg(dir.file("in.jpg"), 64, 64, {});
    writeFile(cut,
              std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
    // On some platforms a directory opens for reading and fails at the first read, yet it has to
    // be reported as CannotOpen like a missing file. The file cut in half does open, so its error
    // is Truncated.
    struct Case {
        std::string path;
        Error error;
    } cases[] = {{dir.file("missing.jpg"), Error::CannotOpen},
                 {dir.path().string(), Error::CannotOpen},
                 {cut, Error::Truncated}};
    for (const Case& c : cases) {
        JpegTransform t;
        EXPECT_FALSE(t.readFile(c.path)) << c.path;
        EXPECT_EQ(imaging::lastError(), c.error) << c.path;
        auto dest = Dest::openMemory();
        // A failed read leaves the object with no picture, so the write fails with BadParameter
        // whatever the read error was. That replaces the last error, which is why the read error
        // is checked first.
        EXPECT_FALSE(t.write(*dest, imaging::kJpegTransformRotate90)) << "nothing to write";
        EXPECT_EQ(imaging::lastError(), Error::BadParameter);
    }
}

} // namespace
