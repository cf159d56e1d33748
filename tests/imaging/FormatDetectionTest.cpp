/*
 * Checks that FormatDetection::guess names a format from bytes alone. Real files come from
 * ImageMagick under a name that gives nothing away, and one TGA comes from our own writer. The
 * other tests guard against false matches, using short texts, random data and a TGA header damaged
 * one byte at a time. This matters most for TGA and PCX, whose headers offer little or nothing to
 * recognise them by.
 */
#include "imaging/codecs/FormatDetection.h"
#include "imaging/codecs/TgaWriter.h"

#include "CodecTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <random>

using namespace codec_test;
using imaging::FormatCode;
using imaging::FormatDetection;
using testing_support::TempDir;

namespace {

struct MagickFile {
    const char* name;
    std::vector<std::string> args;
    // The format prefix for convert. It chooses the encoder, as the output's .dat ending cannot.
    const char* output;
    FormatCode expected;
};

class FormatDetectionOfMagickFiles : public ::testing::TestWithParam<MagickFile> {};

TEST_P(FormatDetectionOfMagickFiles, RecognisesTheFormatByContent) {
    // Without convert there is nothing to detect, so the case is skipped rather than failed.
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    writePpm(dir.file("src.ppm"), makePattern(13, 6));
    std::vector<std::string> args{dir.file("src.ppm")};
    // The options go between source and output because operators such as -colors act on the
    // pictures already read.
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // The name says nothing: every file is called picture.dat.
    args.push_back(std::string(GetParam().output) + ":" + dir.file("picture.dat"));
    ASSERT_TRUE(convert(args));
    EXPECT_EQ(FormatDetection::guess(readFile(dir.file("picture.dat"))), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Magick, FormatDetectionOfMagickFiles,
    ::testing::Values(
        MagickFile{"Bmp", {}, "BMP3", imaging::kFormatBmp},
        MagickFile{"BmpCore", {}, "BMP2", imaging::kFormatBmp},
        MagickFile{"BmpV5", {}, "BMP", imaging::kFormatBmp},
        MagickFile{"Jpeg", {}, "JPEG", imaging::kFormatJpeg},
        MagickFile{"Png", {}, "PNG", imaging::kFormatPng}, MagickFile{"Pcx", {}, "PCX", imaging::kFormatPcx},
        MagickFile{"PcxPalette", {"-colors", "9", "-type", "Palette"}, "PCX", imaging::kFormatPcx},
        MagickFile{"TiffLittleEndian", {"-endian", "LSB"}, "TIFF", imaging::kFormatTiff},
        MagickFile{"TiffBigEndian", {"-endian", "MSB"}, "TIFF", imaging::kFormatTiff},
        MagickFile{"BigTiff", {}, "TIFF64", imaging::kFormatTiff},
        MagickFile{"TgaWithoutFooter", {}, "TGA", imaging::kFormatTga},
        MagickFile{"TgaRunLength", {"-compress", "RLE"}, "TGA", imaging::kFormatTga},
        MagickFile{"TgaColourMapped", {"-colors", "9", "-type", "Palette"}, "TGA", imaging::kFormatTga},
        MagickFile{"TgaGray", {"-colorspace", "Gray"}, "TGA", imaging::kFormatTga},
        MagickFile{"Gif", {}, "GIF", imaging::kFormatUnknown},
        MagickFile{"WebP", {}, "WEBP", imaging::kFormatWebp},
        MagickFile{"WebPLossless", {"-define", "webp:lossless=true"}, "WEBP", imaging::kFormatWebp},
        MagickFile{"Heic", {}, "HEIC", imaging::kFormatHeic},
        MagickFile{"Avif", {}, "AVIF", imaging::kFormatAvif},
        MagickFile{"Ppm", {}, "PPM", imaging::kFormatUnknown}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatDetectionTest, TgaWithTheVersion2FooterIsRecognisedWhateverItsHeader) {
    auto dest = imaging::Dest::openMemory();
    ASSERT_GT(imaging::TgaWriter::write(*dest, makePattern(3, 2)), 0u);
    EXPECT_EQ(FormatDetection::guess(dest->memory()), imaging::kFormatTga);
}

// Several texts begin like a real format but stop short: "BM" has no header behind it, "II*" lacks
// the fourth byte of the TIFF mark, and one begins with plausible PCX bytes before turning into
// text. The 200 zeros are built by count, as a literal would end at its first zero.
TEST(FormatDetectionTest, TextEmptyAndShortFilesAreUnknown) {
    for (const std::string& text : std::vector<std::string>{"", "B", "BM", "hello world\n", "P6\n3 2\n255\n", "GIF89a",
                                   "\x0A\x05\x01\x08 not quite a pcx header", "II*", "Lumetra Pro settings\r\n",
                                   "\xEF\xBB\xBF<?xml version=\"1.0\"?>", std::string(200, '\0'),
                                   std::string(300, ' ')}) {
        const Bytes b(text.begin(), text.end());
        EXPECT_EQ(FormatDetection::guess(b), imaging::kFormatUnknown) << text;
    }
}

TEST(FormatDetectionTest, RandomBytesAreNotTakenForTgaOrPcx) {
    // TGA has no signature and PCX only one byte: the header checks must
    // keep arbitrary data out.
    std::mt19937 rng(20240611);
    // The fixed seed gives the same 20,000 inputs on every run, so the counts can be required to
    // be exactly 0.
    int tga = 0, pcx = 0, other = 0;
    for (int i = 0; i < 20000; ++i) {
        // From 18 to 2017 bytes: never shorter than a TGA header, so length alone does not rule a
        // sample out.
        Bytes b(18 + rng() % 2000);
        for (auto& v : b)
            v = static_cast<std::uint8_t>(rng());
        switch (FormatDetection::guess(b)) {
        case imaging::kFormatTga: ++tga; break;
        case imaging::kFormatPcx: ++pcx; break;
        case imaging::kFormatUnknown: break;
        default: ++other; break;
        }
    }
    EXPECT_EQ(tga, 0);
    EXPECT_EQ(pcx, 0);
    EXPECT_EQ(other, 0);
}

TEST(FormatDetectionTest, HeaderChecksAcceptPlausibleAndRejectImpossibleTga) {
    // 2 x 2 true colour, 24 bits, uncompressed: 18 + 12 bytes.
    Bytes tga(30, 0);
    // Byte 2 is the image type, 12 and 14 are the low bytes of width and height, and 16 is the
    // pixel depth.
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 24;
    EXPECT_TRUE(FormatDetection::looksLikeTga(tga));
    struct Break {
        std::size_t at;
        std::uint8_t value;
    };
    // In turn: an undefined colour map type, an undefined image type, a depth of 12, a width of 0,
    // the two top descriptor bits, and a colour map length although no map is declared.
    for (const Break& b : {Break{1, 2}, Break{2, 4}, Break{16, 12}, Break{12, 0}, Break{17, 0xC0}, Break{5, 3}}) {
        // Each case starts from the good header, so exactly one byte is wrong and a refusal can be
        // put down to it.
        Bytes broken = tga;
        broken[b.at] = b.value;
        EXPECT_FALSE(FormatDetection::looksLikeTga(broken)) << b.at;
    }
    // 29 bytes are one short of the 18 + 12 that an uncompressed 2 x 2 picture needs.
    EXPECT_FALSE(FormatDetection::looksLikeTga(Bytes(tga.begin(), tga.end() - 1))) << "pixels missing";
}

} // namespace
