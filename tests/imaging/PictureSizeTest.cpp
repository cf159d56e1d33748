// The size a header declares, read without decoding, for every format the
// product reads.
#include "imaging/IS40PictureSize.h"

#include "CodecTestSupport.h"
#include "ModernFixtures.h"
#include "imaging/FormatCode.h"
#include "imaging/IS40Files.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/io/Dest.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    // Becomes the last part of the test's name, so it must be unique and hold only characters that
    // GoogleTest allows there.
    const char* label;
    int format;
};

class PictureSize : public ::testing::TestWithParam<SizeCase> {};

// Encodes `img` in the given format and returns the file's bytes. HEIC leaves early because its
// fixture encoder returns the bytes itself, while the other formats write into a memory Dest. An
// empty result means that libheif has no HEVC encoder, and the caller's first assertion then
// fails.
codec_test::Bytes encoded(int format, const imaging::Image& img) {
    if (format == imaging::kFormatHeic)
        return modern_fixtures::encodeHeif(img);
    auto dest = imaging::Dest::openMemory();
    switch (format) {
    case imaging::kFormatBmp:
        imaging::IS40_WriteBMP(*dest, img);
        break;
    case imaging::kFormatJpeg:
        imaging::IS40_WriteJPG(*dest, img, 80);
        break;
    case imaging::kFormatPng:
        imaging::IS40_WritePNG(*dest, img);
        break;
    case imaging::kFormatPcx:
        imaging::IS40_WritePCX(*dest, img);
        break;
    case imaging::kFormatTiff:
        imaging::IS40_WriteTIFF(*dest, img, nullptr, 4, nullptr);
        break;
    case imaging::kFormatTga:
        imaging::IS40_WriteTGA(*dest, img);
        break;
    // Any format without a case above ends up here as WebP, so a format added to the suite needs
    // its own case or it would test WebP again.
    default:
        imaging::IS40_WriteWEBP(*dest, img, 80);
        break;
    }
    return dest->takeMemory();
}

TEST_P(PictureSize, IsTheHeadersWithoutDecoding) {
    // Unequal sides reveal a swapped width and height. The odd width also reveals a size taken
    // from padded rows: 37 pixels need 111 bytes, which BMP pads to 112.
    const codec_test::Bytes file = encoded(GetParam().format, codec_test::makePattern(37, 23));
    ASSERT_FALSE(file.empty());
    auto source = imaging::Source::openMemory(file);
    const auto size = imaging::IS40_GetPictureSize(*source);
    // Stops the test here on failure, since the next lines dereference the result.
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 37);
    EXPECT_EQ(size->height, 23);

    // Only the header counts: the same size from a file cut after it (where
    // the format is still recognised from what is left).
    const codec_test::Bytes head(file.begin(),
                                 file.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(file.size(), 200)));
    // The cut above keeps at most 200 bytes, or the whole file if it is shorter. JPEG, TIFF, TGA
    // and HEIC are checked only with the complete file.
    const int f = GetParam().format;
    if (f == imaging::kFormatBmp || f == imaging::kFormatPng || f == imaging::kFormatPcx || f == imaging::kFormatWebp) {
        auto cut = imaging::Source::openMemory(head);
        const auto fromHead = imaging::IS40_GetPictureSize(*cut);
        ASSERT_TRUE(fromHead);
        EXPECT_EQ(fromHead->width, 37);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureSize,
                         ::testing::Values(SizeCase{"Bmp", imaging::kFormatBmp}, SizeCase{"Jpeg", imaging::kFormatJpeg},
                                           SizeCase{"Png", imaging::kFormatPng}, SizeCase{"Pcx", imaging::kFormatPcx},
                                           SizeCase{"Tiff", imaging::kFormatTiff}, SizeCase{"Tga", imaging::kFormatTga},
                                           SizeCase{"Webp", imaging::kFormatWebp},
                                           SizeCase{"Heic", imaging::kFormatHeic}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PictureSizeRefusals, NoPictureHasNoSize) {
    const std::string text = "just words, no picture";
    auto source = imaging::Source::openMemory(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    EXPECT_FALSE(imaging::IS40_GetPictureSize(*source));
    // A refusal has two parts: an empty result, and the reason left in lastError.
    EXPECT_EQ(imaging::lastError(), imaging::Error::Unsupported);
}

} // namespace
