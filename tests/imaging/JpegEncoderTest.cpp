/*
 * Encodes generated pictures into memory or a temporary file and judges the encoder by the bytes
 * it leaves. Markers are read straight from those bytes, pixels come back through the project's
 * own decoder, and djpeg and identify act as outside referees. Most checks go through one helper
 * that returns the finished file, so two ways of encoding can be compared byte for byte. Refused
 * input is checked through the returned size of 0, the last error and the state of the
 * destination.
 */
#include "imaging/jpeg/JpegEncoder.h"

#include "IccFixtures.h"
#include "JpegFixtures.h"
#include "TempDir.h"
#include "imaging/Error.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/jpeg/JpegDecoder.h"
#include "imaging/jpeg/JpegMarker.h"
#include "platform/process/ProcessLauncher.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using imaging::Dest;
using imaging::Error;
using imaging::Image;
using imaging::JpegDecoder;
using imaging::JpegEncoder;
using imaging::JpegMarker;
using namespace jpeg_fixtures;
using testing_support::TempDir;

namespace {

// The returned count must match what reached the destination. The check is an EXPECT because
// gtest's ASSERT macros need a function that returns void.
std::vector<std::uint8_t> encode(const Image& img, int quality, std::span<const JpegMarker> markers = {}) {
    auto dest = Dest::openMemory();
    const auto n = JpegEncoder::encode(*dest, img, quality, markers);
    EXPECT_EQ(n, dest->memory().size());
    return dest->takeMemory();
}

// Sampling factors of the first component, from the SOF0 segment.
int lumaSampling(const std::vector<std::uint8_t>& jpeg) {
    // From the FF of the marker: marker 2 bytes, length 2, precision 1, height 2, width 2,
    // component count 1, component id 1. That makes 11, so the byte at +11 holds the first
    // component's factors, horizontal in the high four bits.
    const auto sof = findMarker(jpeg, 0xC0);
    return sof ? jpeg[*sof + 11] : -1;
}

struct EncodeCase {
    int width;
    int height;
    int quality;  ///< as passed, may be out of range
    int sampling; ///< expected luma factors: 0x22 for 4:2:0, 0x11 for 4:4:4
    double maxMeanError;
};

class JpegEncoderRoundTrip : public ::testing::TestWithParam<EncodeCase> {};

// Every file we write opens in the reference tools, decodes to what we
// decode, and keeps the picture within the error its quality allows.
TEST_P(JpegEncoderRoundTrip, OpensInOtherToolsAndKeepsThePicture) {
    const EncodeCase& c = GetParam();
    TempDir dir;
    const Image original = makePhoto(c.width, c.height);
    const auto jpeg = encode(original, c.quality);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(lumaSampling(jpeg), c.sampling);
    writeFile(dir.file("out.jpg"), jpeg);
    // Must succeed before the next steps, since ref.ppm is the reference picture read below.
    ASSERT_EQ(platform::runAndWait("djpeg", {"-rgb", "-outfile", dir.file("ref.ppm"), dir.file("out.jpg")}),
              0);
    ASSERT_EQ(platform::runAndWait("identify", {dir.file("out.jpg")}), 0);
    const auto ref = readPnm(dir.file("ref.ppm"));
    ASSERT_TRUE(ref);
    const Image ours = JpegDecoder::decode(jpeg);
    // Exact equality, with no tolerance: both decoders read the same file, so the loss of encoding
    // cannot explain a difference. That loss is measured against the original in the next check.
    EXPECT_TRUE(samePixels(ours, *ref));
    EXPECT_LE(meanDifference(ours, original), c.maxMeanError);
}

// 89 and 90 sit on either side of the switch from 4:2:0 to 4:4:4. The odd sizes force padding:
// with 16 x 16 MCUs a 17 x 9 picture needs two across and one down, and a 1 x 1 picture is almost
// all padding.
INSTANTIATE_TEST_SUITE_P(
    Qualities, JpegEncoderRoundTrip,
    ::testing::Values(EncodeCase{64, 48, 100, 0x11, 2.0}, EncodeCase{64, 48, 90, 0x11, 6.0},
                      EncodeCase{64, 48, 89, 0x22, 12.0}, EncodeCase{64, 48, 75, 0x22, 14.0},
                      EncodeCase{64, 48, 25, 0x22, 20.0}, EncodeCase{64, 48, 0, 0x22, 60.0},
                      EncodeCase{17, 9, 50, 0x22, 20.0}, EncodeCase{1, 1, 75, 0x22, 10.0},
                      EncodeCase{1, 1, 100, 0x11, 3.0}));

TEST(JpegEncoderTest, QualityOutsideTheRangeIsClamped) {
    const Image img = makePhoto(32, 24);
    EXPECT_EQ(encode(img, -1), encode(img, 0)) << "the size search can pass -1";
    EXPECT_EQ(encode(img, 201), encode(img, 100)) << "and 201";
    // The smallest int, written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(encode(img, -2147483647 - 1), encode(img, 0));
}

TEST(JpegEncoderTest, HigherQualityGivesLargerFiles) {
    const Image img = makePhoto(96, 64);
    // Starting from 0 makes the first round also demand a file that is not empty.
    std::size_t previous = 0;
    for (int q : {0, 25, 50, 75, 100}) {
        const std::size_t size = encode(img, q).size();
        EXPECT_GT(size, previous) << "quality " << q;
        previous = size;
    }
}

// Tables change the coding, never the picture; a probe with the standard
// tables is never smaller than the write it stands for, and above the size
// limit for optimising a write is coded as a probe.
TEST(JpegEncoderTest, StandardTablesKeepThePictureAndBoundTheSizeFromAbove) {
    const Image photo = makePhoto(160, 120, 3);
    for (const int quality : {30, 75, 95}) {
        auto optimised = Dest::openMemory();
        auto standard = Dest::openMemory();
        // No table choice is passed here, so the default applies; at 160 x 120 that must come out
        // strictly smaller than the standard tables.
        ASSERT_GT(JpegEncoder::encode(*optimised, photo, quality), 0u);
        ASSERT_GT(JpegEncoder::encode(*standard, photo, quality, {}, imaging::JpegTables::Standard), 0u);
        EXPECT_LT(optimised->size(), standard->size()) << quality;
        EXPECT_TRUE(
            samePixels(JpegDecoder::decode(optimised->memory()), JpegDecoder::decode(standard->memory())));
    }
    // 2001 x 2000 is 4,002,000 pixels, so the default choice has to give the very bytes of the
    // standard tables.
    const Image large = Image::rgb(2001, 2000); // just above 4 megapixels
    auto automatic = Dest::openMemory();
    auto standard = Dest::openMemory();
    ASSERT_GT(JpegEncoder::encode(*automatic, large, 75), 0u);
    ASSERT_GT(JpegEncoder::encode(*standard, large, 75, {}, imaging::JpegTables::Standard), 0u);
    EXPECT_EQ(automatic->memory(), standard->memory());
}

TEST(JpegEncoderTest, JfifOnlyWithoutExifAndNeverAResolution) {
    const Image img = makePhoto(16, 16);
    const auto plain = encode(img, 75);
    // SOI takes 2 bytes and a JFIF APP0 without a thumbnail 18, so the indexes up to 17 used below
    // exist.
    ASSERT_GE(plain.size(), 20u);
    ASSERT_EQ(plain[2], 0xFF);
    ASSERT_EQ(plain[3], 0xE0) << "JFIF APP0 right after SOI";
    EXPECT_EQ(std::string(plain.begin() + 6, plain.begin() + 11), std::string("JFIF\0", 5));
    EXPECT_EQ(plain[13], 0) << "density unit: none, so no DPI";
    // With no unit the two densities are only a pixel aspect ratio, and 1 to 1 means square
    // pixels.
    EXPECT_EQ(plain[14] * 256 + plain[15], 1);
    EXPECT_EQ(plain[16] * 256 + plain[17], 1);

    // The length is given because the text holds NUL bytes. After the 6-byte identifier comes a
    // big-endian TIFF header pointing to offset 8, where an IFD with no entries and no successor
    // takes the last 6 bytes: 6 + 8 + 6 = 20.
    const std::string exif("Exif\0\0MM\0*\0\0\0\x08\0\0\0\0\0\0", 20);
    const JpegMarker markers[] = {{imaging::kJpegApp1, {exif.begin(), exif.end()}},
                                  {imaging::kJpegComment, {'h', 'i'}}};
    const auto withExif = encode(img, 75, markers);
    ASSERT_EQ(withExif[3], 0xE1) << "APP1 right after SOI, no JFIF";
    EXPECT_FALSE(findMarker(withExif, 0xE0));
    // The segment length counts its own two bytes: 22 is stored for this payload of 20. The next
    // marker then starts at 6 + 20 = 26 and its code is at 27.
    const std::size_t payload = withExif[4] * 256 + withExif[5] - 2;
    EXPECT_EQ(payload, exif.size());
    EXPECT_EQ(std::string(withExif.begin() + 6, withExif.begin() + 6 + static_cast<long>(payload)), exif);
    EXPECT_EQ(withExif[6 + payload + 1], 0xFE) << "markers keep their order";
    EXPECT_TRUE(samePixels(JpegDecoder::decode(withExif), JpegDecoder::decode(plain)));
}

TEST(JpegEncoderTest, RefusesWhatItCannotEncode) {
    // Each picture starts out valid and has one field spoiled, so the struct contradicts itself or
    // the JPEG format.
    Image oneBit = Image::rgb(8, 8);
    oneBit.bitsPerPixel = 1;
    Image shortStride = makePhoto(8, 8);
    // Eight RGB pixels need 24 bytes, so rows 20 bytes apart would overlap.
    shortStride.stride = 20;
    Image shortBuffer = makePhoto(8, 8);
    shortBuffer.pixels.resize(shortBuffer.pixels.size() - 1);
    Image tooWide = Image::rgb(1, 1);
    // A JPEG frame header stores the width in 16 bits, at most 65535. The stride and buffer stay
    // those of a 1 x 1 picture.
    tooWide.width = 70000;
    const Image* bad[] = {&oneBit, &shortStride, &shortBuffer, &tooWide};
    for (const Image* img : bad) {
        auto dest = Dest::openMemory();
        EXPECT_EQ(JpegEncoder::encode(*dest, *img, 75), 0u);
        EXPECT_EQ(imaging::lastError(), Error::BadParameter);
        EXPECT_TRUE(dest->failed());
    }
    EXPECT_EQ(JpegEncoder::encode(*Dest::openMemory(), Image{}, 75), 0u);

    // C4 defines Huffman tables. Written among the metadata it would be read as coding data, so
    // the whole write is refused.
    const JpegMarker notMetadata[] = {{0xC4, {1, 2}}};
    auto dest = Dest::openMemory();
    EXPECT_EQ(JpegEncoder::encode(*dest, makePhoto(8, 8), 75, notMetadata), 0u);
    EXPECT_EQ(imaging::lastError(), Error::BadParameter);
}

TEST(JpegEncoderTest, StrideWiderThanTheRowIsHonoured) {
    const Image tight = makePhoto(13, 7);
    Image padded = tight;
    // 39 bytes of pixels plus 5 of padding give a stride of 44.
    padded.stride = 13 * 3 + 5;
    // The padding is filled with a visible value, so an encoder that read past the pixels would
    // give other bytes than the tight picture does.
    padded.pixels.assign(padded.stride * 7, 0xAB);
    for (int y = 0; y < 7; ++y)
        std::copy(tight.row(y), tight.row(y) + 39, padded.row(y));
    EXPECT_EQ(encode(padded, 80), encode(tight, 80));
}

// Hands out the rows of a picture a few at a time, from a buffer of its
// own, as a picture made while it is encoded does.
class FewRowsAtATime final : public imaging::RowSource {
public:
    // Only a reference to the picture is kept, so it must outlive this source.
    FewRowsAtATime(const Image& image, int rows) : image_(image), maxRows_(rows) {}
    int width() const override { return image_.width; }
    int height() const override { return image_.height; }
    const std::vector<std::uint8_t>& iccProfile() const override { return image_.iccProfile; }
    int maxRows() const override { return maxRows_; }
    // The returned pointers hold until the next call, which reuses both vectors. An encoder that
    // needs earlier rows has to copy them.
    const std::uint8_t* const* rows(int first, int count) override {
        EXPECT_LE(count, maxRows_);
        // Each call must start where the one before it ended; a skipped or repeated row shows up
        // here.
        EXPECT_EQ(first, next_) << "rows are asked in order";
        next_ = first + count;
        const std::size_t rowBytes = static_cast<std::size_t>(image_.width) * 3;
        copies_.assign(static_cast<std::size_t>(count), {});
        pointers_.clear();
        for (int i = 0; i < count; ++i) {
            copies_[i].assign(image_.row(first + i), image_.row(first + i) + rowBytes);
            pointers_.push_back(copies_[i].data());
        }
        return pointers_.data();
    }

private:
    const Image& image_;
    int maxRows_;
    int next_ = 0;
    std::vector<std::vector<std::uint8_t>> copies_;
    std::vector<const std::uint8_t*> pointers_;
};

// A picture handed out row by row is coded as the picture in memory is:
// profile, markers, both subsamplings, odd sizes and calls of fewer rows
// than an MCU holds.
TEST(JpegEncoderTest, RowsHandedOutAsTheyAreEncodedGiveTheSameFile) {
    // Neither 37 nor 29 is a multiple of 8 or 16, so the right and bottom edges need padding under
    // both subsamplings.
    Image photo = makePhoto(37, 29, 4);
    photo.iccProfile = icc_fixtures::makeProfile("rows");
    const JpegMarker markers[] = {{imaging::kJpegComment, {'h', 'i'}}};
    // 89 is coded as 4:2:0 and 90 as 4:4:4. Among the row limits, 3 does not divide an MCU's
    // height and 40 is more than the picture's 29 rows.
    for (const int quality : {89, 90})
        for (const int rows : {1, 3, 16, 40}) {
            FewRowsAtATime source(photo, rows);
            auto dest = Dest::openMemory();
            ASSERT_GT(JpegEncoder::encode(*dest, source, quality, markers), 0u);
            EXPECT_EQ(dest->memory(), encode(photo, quality, markers)) << "q" << quality << ", " << rows;
        }
    Image empty;
    // A source without any rows has to be refused as an empty picture is.
    FewRowsAtATime none(empty, 4);
    auto dest = Dest::openMemory();
    EXPECT_EQ(JpegEncoder::encode(*dest, none, 75), 0u);
    EXPECT_EQ(imaging::lastError(), Error::BadParameter);
}

TEST(JpegEncoderTest, FileWritesReplaceTheTargetOnlyWhenComplete) {
    TempDir dir;
    const std::string target = dir.file("photo.jpg");
    writeFile(target, {'o', 'l', 'd'});
    {
        // The inner scope destroys the failed destination before the target is read, so leftovers
        // of its cleanup would be seen too.
        auto dest = Dest::openFile(target);
        ASSERT_TRUE(dest);
        Image broken = makePhoto(8, 8);
        broken.bitsPerPixel = 1;
        EXPECT_EQ(imaging::IS40_WriteJPG(*dest, broken, 75), 0u);
        // A refused encode leaves the destination failed, and close reports that instead of
        // replacing the target.
        EXPECT_FALSE(dest->close());
    }
    EXPECT_EQ(readFile(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

    auto dest = Dest::openFile(target);
    ASSERT_TRUE(dest);
    const auto written = imaging::IS40_WriteJPG(*dest, makePhoto(20, 10), 75);
    EXPECT_GT(written, 0u);
    EXPECT_TRUE(dest->close());
    EXPECT_EQ(std::filesystem::file_size(target), written);
    EXPECT_EQ(platform::runAndWait("djpeg", {"-outfile", "/dev/null", target}), 0);
}

} // namespace
