/*
 * Follows an ICC profile from the picture that carries it, through a writer into a file, and back
 * through a reader into a new picture. Profiles come from makeProfile, and exiftool serves as a
 * second opinion on what the file holds, so a mistake shared by our writer and reader still shows.
 * The first tests look at the parts: whether a profile fits the pixels, and how JPEG splits it
 * into APP2 segments and joins it again. The later ones cover whole files, profiles of the wrong
 * colour space, and pictures derived from other pictures.
 */
#include "imaging/colour/IccProfile.h"

#include "CodecTestSupport.h"
#include "IccFixtures.h"
#include "TempDir.h"
#include "imaging/IS40Files.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/IS40Pixels.h"
#include "imaging/IS40ReadImage.h"
#include "imaging/jpeg/JpegEncoder.h"
#include "imaging/jpeg/JpegIccProfile.h"

#include <gtest/gtest.h>

namespace {

using codec_test::Bytes;
using icc_fixtures::makeProfile;
using imaging::FormatCode;

// A real little JPEG carrying `markers` after SOI.
Bytes jpegWith(const std::vector<imaging::JpegMarker>& markers) {
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function
    // and this one returns the bytes.
    auto dest = imaging::Dest::openMemory();
    EXPECT_GT(imaging::JpegEncoder::encode(*dest, codec_test::makePattern(8, 8), 80, markers), 0u);
    return dest->takeMemory();
}

TEST(IccProfileTest, FitsOnlyWholeProfilesOfThePixelsColourSpace) {
    const Bytes rgb = makeProfile("rgb");
    const Bytes gray = makeProfile("gray", "GRAY");
    Bytes cmyk = rgb;
    // Bytes 16 to 19 of the header name the colour space. Size and signature stay right, so this
    // profile can be refused for its colour space alone.
    std::copy_n("CMYK", 4, cmyk.begin() + 16);
    // One byte less than the size stored in the first four bytes of the header.
    Bytes cut(rgb.begin(), rgb.end() - 1);
    Bytes unsigned_ = rgb;
    // Breaks the "acsp" signature at offset 36 and nothing else.
    unsigned_[36] = 'x';
    const struct {
        const char* name;
        // A reference member, so the table does not copy the profiles; the temporary Bytes{} in
        // the last row lives as long as the array, since brace initialisation of an aggregate
        // extends its lifetime.
        const Bytes& profile;
        int channels;
        bool fits;
    } cases[] = {{"rgb for rgb", rgb, 3, true},
                 {"gray for gray", gray, 1, true},
                 {"gray for rgb", gray, 3, false},
                 {"rgb for gray", rgb, 1, false},
                 {"cmyk", cmyk, 3, false},
                 {"size disagrees", cut, 3, false},
                 {"no signature", unsigned_, 3, false},
                 {"empty", Bytes{}, 3, false}};
    for (const auto& c : cases)
        EXPECT_EQ(imaging::iccProfileFits(c.profile, c.channels), c.fits) << c.name;
}

// A JPEG segment holds 65519 bytes of profile; larger profiles are split.
TEST(IccProfileTest, JpegSegmentsSplitAndJoinProfilesOfAnySize) {
    // Without padding the profile is 500 bytes and takes one segment. 65000 gives 65524 bytes,
    // just five over a full segment, and so two; 65519 - 460 gives 65584, also two; 200000 gives
    // 200524 and four.
    for (std::size_t padding : {0u, 65000u, 65519u - 460u, 200000u}) {
        const Bytes profile = makeProfile("split", "RGB ", padding);
        const auto markers = imaging::jpegIccMarkers(profile);
        // Rounds the division up. The 65519 is what remains of the 65533 bytes a JPEG segment can
        // carry after the 12-byte signature, the sequence number and the count.
        ASSERT_EQ(markers.size(), (profile.size() + 65518) / 65519) << profile.size();
        for (const auto& m : markers)
            EXPECT_LE(m.payload.size(), imaging::kJpegMaxPayload);
        const Bytes jpeg = jpegWith(markers);
        const auto header = imaging::JpegHeader::parse(jpeg);
        ASSERT_TRUE(header);
        EXPECT_EQ(imaging::readJpegIccProfile(*header), profile);
    }
}

// Segments that cannot make one profile give none rather than a wrong one.
TEST(IccProfileTest, JpegSegmentsThatDisagreeGiveNoProfile) {
    // Builds an APP2 payload by hand, so that sequence number and count can contradict each other
    // in ways the real splitter would not produce.
    const auto segment = [](std::uint8_t seq, std::uint8_t count) {
        imaging::JpegMarker m{imaging::kJpegApp2, {}};
        // The length is given because the signature ends in a zero byte, which counts: built from
        // the literal alone, the string would stop at 11 characters.
        const std::string sig("ICC_PROFILE\0", 12);
        m.payload.assign(sig.begin(), sig.end());
        m.payload.insert(m.payload.end(), {seq, count, 'd', 'a', 't', 'a'});
        return m;
    };
    const struct {
        const char* name;
        // Numbers run from 1 to the count, and each must turn up once, with the same count in all
        // segments. Every row breaks one of these rules.
        std::vector<imaging::JpegMarker> segments;
    } cases[] = {{"one of two missing", {segment(1, 2)}},
                 {"repeated", {segment(1, 2), segment(1, 2)}},
                 {"counts disagree", {segment(1, 2), segment(2, 3)}},
                 {"number zero", {segment(0, 1)}},
                 {"number past the count", {segment(2, 1)}}};
    for (const auto& c : cases) {
        const Bytes jpeg = jpegWith(c.segments);
        const auto header = imaging::JpegHeader::parse(jpeg);
        // The JPEG itself must still parse: a bad profile costs the profile, not the picture.
        ASSERT_TRUE(header) << c.name;
        EXPECT_TRUE(imaging::readJpegIccProfile(*header).empty()) << c.name;
    }
}

// What should become of a profile in one format. `carried` is about the file, `tooLarge` about our
// readers: an oversized profile is still written and exiftool still finds it, but reading the
// picture gives none.
struct CarryCase {
    const char* name;
    FormatCode format;
    std::size_t padding;
    bool carried;
    bool tooLarge = false; ///< written, but over the size a reader keeps
};

class IccProfileCodecs : public ::testing::TestWithParam<CarryCase> {};

// Written with the picture, read back by our readers and by exiftool.
TEST_P(IccProfileCodecs, WritersEmbedAndReadersReturnTheProfile) {
    const CarryCase& c = GetParam();
    testing_support::TempDir dir;
    imaging::Image img = codec_test::makePattern(6, 4);
    // The case name becomes the profile's description, so the profiles differ from case to case
    // and a mixed-up one would not compare equal.
    img.iccProfile = makeProfile(c.name, "RGB ", c.padding);
    const std::string path = dir.file("picture");
    auto dest = imaging::IS40_OpenFileDest(path);
    ASSERT_TRUE(dest);
    std::uint64_t written = 0;
    switch (c.format) {
    case imaging::kFormatJpeg:
        written = imaging::IS40_WriteJPG(*dest, img, 90);
        break;
    case imaging::kFormatPng:
        written = imaging::IS40_WritePNG(*dest, img);
        break;
    case imaging::kFormatTiff:
        written = imaging::IS40_WriteTIFF(*dest, img, nullptr, 0, nullptr);
        break;
    // BMP falls here: the picture is written normally although the profile has no place in it.
    default:
        written = imaging::IS40_WriteBMP(*dest, img);
        break;
    }
    ASSERT_GT(written, 0u);
    ASSERT_TRUE(imaging::IS40_CloseDest(std::move(dest)));

    // Two expectations: exiftool must see the profile whenever it was written, while our readers
    // return it only when it is also within their size limit.
    const Bytes expected = c.carried && !c.tooLarge ? img.iccProfile : Bytes{};
    EXPECT_EQ(icc_fixtures::profileInFile(path), c.carried ? img.iccProfile : Bytes{});
    auto src = imaging::IS40_OpenFileSource(path);
    ASSERT_TRUE(src);
    (void)imaging::droppedIccProfileBytes();
    const auto back = imaging::IS40_ReadImage(*src);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->iccProfile, expected);
    // The call whose result is discarded before the read clears what earlier reads may have left,
    // so this number belongs to this read alone.
    EXPECT_EQ(imaging::droppedIccProfileBytes(), c.tooLarge ? img.iccProfile.size() : 0u)
        << "a profile dropped for its size is noted, once";
    EXPECT_EQ(imaging::IS40_ReadImageForTarget(*src, 2, 2)->iccProfile, expected)
        << "a reduced decode keeps it";
}

// A padding of 150000 spreads a JPEG profile over three segments. 5u << 20 is 5242880 bytes, or 81
// segments, which the one-byte sequence number and count can still express.
INSTANTIATE_TEST_SUITE_P(Cases, IccProfileCodecs,
                         ::testing::Values(CarryCase{"Jpeg", imaging::kFormatJpeg, 0, true},
                                           CarryCase{"JpegOverThreeSegments", imaging::kFormatJpeg, 150000,
                                                     true},
                                           CarryCase{"Png", imaging::kFormatPng, 0, true},
                                           CarryCase{"PngLarge", imaging::kFormatPng, 150000, true},
                                           CarryCase{"Tiff", imaging::kFormatTiff, 0, true},
                                           CarryCase{"JpegOverFourMegabytes", imaging::kFormatJpeg, 5u << 20,
                                                     true, true},
                                           CarryCase{"PngOverFourMegabytes", imaging::kFormatPng, 5u << 20,
                                                     true, true},
                                           CarryCase{"TiffOverFourMegabytes", imaging::kFormatTiff, 5u << 20,
                                                     true, true},
                                           CarryCase{"Bmp", imaging::kFormatBmp, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A gray or CMYK profile no longer describes pixels read as RGB.
TEST(IccProfileTest, ProfilesOfOtherColourSpacesAreNotCarriedIntoRgb) {
    testing_support::TempDir dir;
    const std::string gray = dir.file("gray.png");
    const std::string profile = dir.file("gray.icc");
    // convert takes the profile as a file, so it is written out first.
    codec_test::writeFile(profile, makeProfile("gray", "GRAY"));
    ASSERT_EQ(platform::runAndWait(
                  "convert", {"-size", "4x4", "gradient:", "-colorspace", "Gray", "-profile", profile, gray}),
              0);
    // Without this check the test would also pass if convert had left the profile out.
    ASSERT_FALSE(icc_fixtures::profileInFile(gray).empty()) << "the fixture holds a gray profile";
    auto src = imaging::IS40_OpenFileSource(gray);
    ASSERT_TRUE(src);
    const auto img = imaging::IS40_ReadImage(*src);
    ASSERT_TRUE(img);
    EXPECT_TRUE(img->iccProfile.empty());

    // Handed to a writer anyway, it is left out rather than mislabelling.
    imaging::Image rgb = codec_test::makePattern(4, 4);
    // The pixels are RGB and the profile says GRAY. The write must still succeed, since a profile
    // that does not fit is no reason to refuse the picture.
    rgb.iccProfile = makeProfile("gray", "GRAY");
    auto dest = imaging::Dest::openMemory();
    ASSERT_GT(imaging::IS40_WriteJPG(*dest, rgb, 80), 0u);
    auto back = imaging::Source::fromBuffer(dest->takeMemory());
    EXPECT_TRUE(imaging::IS40_ReadJPG(*back).iccProfile.empty());
}

TEST(IccProfileTest, PicturesMadeFromAPictureKeepItsProfile) {
    imaging::Image img = codec_test::makePattern(8, 6);
    img.iccProfile = makeProfile("kept");
    // Resizing, rotating and cropping return a new Image, so the profile has to be passed on with
    // the pixels; losing it would change how the same colour values are understood.
    EXPECT_EQ(imaging::IS40_ResizeImage(img, 4, 3).iccProfile, img.iccProfile);
    EXPECT_EQ(imaging::IS40_QuickRotateImage(img, 0).iccProfile, img.iccProfile);
    EXPECT_EQ(imaging::IS40_CropImage(img, imaging::Rect{1, 1, 5, 4}).iccProfile, img.iccProfile);
}

} // namespace
