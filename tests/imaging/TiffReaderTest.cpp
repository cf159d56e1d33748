/*
 * Tests the TIFF decoder on files from ImageMagick and on small files assembled tag by tag in
 * memory. The hand-made ones start from a valid tag list, have single tags replaced, and are then
 * laid out as bytes, so a broken file differs from a good one in a known way. Besides full
 * decoding, the tests cover describing a page without its pixels and reading 1-bit pages in packed
 * form with their palette. Failures are told apart by the library's shared last-error value.
 */
#include "imaging/codecs/TiffReader.h"

#include "CodecTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <map>

using namespace codec_test;
using imaging::Error;
using imaging::TiffReader;
using testing_support::TempDir;

namespace {

// Calls the reader with its default arguments, which give RGB output, and has the one-parameter
// form that the comparison helper is given.
std::optional<imaging::Image> read(const Bytes& b) { return TiffReader::read(b); }

class TiffConformance : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(TiffConformance, MatchesReferenceDecoder) {
    // Skipping here leaves the hand-made files below as the tests that still run without the tool.
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    expectMatchesReference(dir.str(), GetParam(), read);
}

// Copies the literals into strings, so the result does not depend on the lifetime of the braced
// list.
std::vector<std::string> args(std::initializer_list<const char*> a) { return {a.begin(), a.end()}; }

// Alpha, 16-bit, palette and JPEG cases allow small differences: ImageMagick
// truncates some halves this library rounds, and JPEG decoders may differ
// in their last bit.
INSTANTIATE_TEST_SUITE_P(
    Magick, TiffConformance,
    ::testing::Values(
        ConformanceCase{"Uncompressed", "rgb", args({"-compress", "None"}), "TIFF:out.tif"},
        ConformanceCase{"OnePixel", "rgb", args({"-compress", "LZW"}), "TIFF:out.tif", 0, 1, 1},
        ConformanceCase{"OddSize", "rgb", args({"-compress", "LZW"}), "TIFF:out.tif", 0, 5, 3},
        ConformanceCase{"Lzw", "rgb", args({"-compress", "LZW"}), "TIFF:out.tif"},
        ConformanceCase{"LzwPredictor", "rgb", args({"-compress", "LZW", "-define", "tiff:predictor=2"}), "TIFF:out.tif"},
        ConformanceCase{"Deflate", "rgb", args({"-compress", "Zip"}), "TIFF:out.tif"},
        ConformanceCase{"PackBits", "rgb", args({"-compress", "RLE"}), "TIFF:out.tif"},
        ConformanceCase{"Jpeg", "rgb", args({"-compress", "JPEG", "-quality", "90"}), "TIFF:out.tif", 3, 32, 16},
        ConformanceCase{"BigEndian", "rgb", args({"-endian", "MSB", "-compress", "LZW"}), "TIFF:out.tif"},
        ConformanceCase{"SmallStrips", "rgb", args({"-define", "tiff:rows-per-strip=2"}), "TIFF:out.tif"},
        ConformanceCase{"Tiles", "rgb", args({"-define", "tiff:tile-geometry=16x16", "-compress", "Zip"}),
                        "TIFF:out.tif", 0, 40, 20},
        ConformanceCase{"SeparatePlanes", "rgb", args({"-interlace", "Plane", "-compress", "LZW"}), "TIFF:out.tif"},
        ConformanceCase{"SeparatePlanesTiles", "rgb",
                        args({"-interlace", "Plane", "-define", "tiff:tile-geometry=16x16"}), "TIFF:out.tif", 0, 40, 20},
        ConformanceCase{"Rgb16", "rgb16", args({"-depth", "16"}), "TIFF:out.tif", 1},
        ConformanceCase{"RgbaUnassociated", "rgba", args({"-define", "tiff:alpha=unassociated"}), "TIFF:out.tif", 1},
        ConformanceCase{"RgbaAssociated", "rgba", args({"-define", "tiff:alpha=associated"}), "TIFF:out.tif", 1},
        ConformanceCase{"Rgba16", "rgba", args({"-depth", "16"}), "TIFF:out.tif", 1},
        ConformanceCase{"Gray8", "rgb", args({"-colorspace", "Gray"}), "TIFF:out.tif"},
        ConformanceCase{"Gray4", "rgb", args({"-colorspace", "Gray", "-depth", "4"}), "TIFF:out.tif"},
        ConformanceCase{"Gray2", "rgb", args({"-colorspace", "Gray", "-depth", "2"}), "TIFF:out.tif"},
        ConformanceCase{"Gray16", "rgb16", args({"-colorspace", "Gray", "-depth", "16"}), "TIFF:out.tif", 1},
        ConformanceCase{"GrayAlpha", "rgba", args({"-colorspace", "Gray"}), "TIFF:out.tif", 1},
        ConformanceCase{"MinIsWhite", "rgb", args({"-colorspace", "Gray", "-define", "tiff:photometric=min-is-white"}),
                        "TIFF:out.tif"},
        ConformanceCase{"Palette8", "rgb", args({"-colors", "40", "-type", "Palette"}), "TIFF:out.tif", 1},
        ConformanceCase{"Palette4", "rgb", args({"-colors", "12", "-type", "Palette", "-depth", "4"}), "TIFF:out.tif", 1},
        ConformanceCase{"Cmyk", "rgb", args({"-colorspace", "CMYK"}), "TIFF:out.tif", 1},
        ConformanceCase{"CmykSeparate", "rgb", args({"-colorspace", "CMYK", "-interlace", "Plane"}), "TIFF:out.tif", 1},
        ConformanceCase{"BilevelGroup4", "rgb", args({"-type", "Bilevel", "-compress", "Group4"}), "TIFF:out.tif"},
        ConformanceCase{"BilevelGroup3", "rgb", args({"-type", "Bilevel", "-compress", "Fax"}), "TIFF:out.tif"},
        ConformanceCase{"BilevelLsbFirst", "rgb", args({"-type", "Bilevel", "-define", "tiff:fill-order=lsb"}),
                        "TIFF:out.tif"},
        // ImageMagick reads 8-bit a* and b* half a unit off, which the sRGB
        // curve magnifies near zero; the exact colours are pinned below.
        ConformanceCase{"CieLab", "rgb", args({"-colorspace", "Lab"}), "TIFF:out.tif", 24},
        ConformanceCase{"YCbCrUncompressed", "rgb", args({"-colorspace", "YCbCr", "-compress", "None"}),
                        "TIFF:out.tif", 3}),
    caseName);

// A little-endian TIFF put together tag by tag, so tests can break any of
// them. Values of more than one item go after the directory.
struct Tag {
    std::uint16_t id;
    std::uint16_t type; // 3 SHORT, 4 LONG
    // The item count in the directory is taken from this vector's size. For SHORT just the low 16
    // bits of a value are written, so larger numbers need type 4.
    std::vector<std::uint32_t> values;
};

// Lays the file out as header, data at offset 8, directory, then long values. For rgbTags(3, 2,
// 18) with 18 data bytes, the directory starts at 26 and takes 2 + 9 x 12 + 4 = 114 bytes, so the
// three bit depths land at 140 and the file ends at 146. Tags are written in the order given,
// unchecked, which lets a test describe a file that contradicts itself.
Bytes buildTiff(const std::vector<Tag>& tags, const Bytes& data) {
    Bytes b(8 + data.size(), 0);
    b[0] = b[1] = 'I';
    b[2] = 42;
    std::copy(data.begin(), data.end(), b.begin() + 8);
    // Writes the low n bytes of v, lowest first. It works by index into b, so it stays valid after
    // b grows, but the bytes must already exist: resize comes before put.
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // TIFF wants the directory on an even offset. The pieces added after it have even sizes, so
    // the long values stay aligned too.
    if (b.size() % 2)
        b.push_back(0);
    const std::size_t ifd = b.size();
    put(4, static_cast<std::uint32_t>(ifd), 4);
    // The last four bytes stay zero, which marks this directory as the final one.
    b.resize(ifd + 2 + 12 * tags.size() + 4, 0);
    put(ifd, static_cast<std::uint32_t>(tags.size()), 2);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const Tag& t = tags[i];
        const std::size_t e = ifd + 2 + 12 * i;
        // Any type other than 3 is laid out as four bytes.
        const int size = t.type == 3 ? 2 : 4;
        put(e, t.id, 2);
        put(e + 2, t.type, 2);
        put(e + 4, static_cast<std::uint32_t>(t.values.size()), 4);
        // Values that fit in four bytes stand in the entry itself, starting at its first byte. One
        // SHORT fits; three SHORTs take 6 bytes and go behind the directory.
        if (t.values.size() * size <= 4) {
            for (std::size_t k = 0; k < t.values.size(); ++k)
                put(e + 8 + k * size, t.values[k], size);
        } else {
            // The end of the file is noted before it grows, since that is where this tag's values
            // begin.
            const std::size_t at = b.size();
            put(e + 8, static_cast<std::uint32_t>(at), 4);
            b.resize(at + t.values.size() * size, 0);
            for (std::size_t k = 0; k < t.values.size(); ++k)
                put(at + k * size, t.values[k], size);
        }
    }
    return b;
}

// An uncompressed 8-bit RGB picture of w x h whose pixels start at offset 8.
std::vector<Tag> rgbTags(std::uint32_t w, std::uint32_t h, std::uint32_t stripBytes) {
    // The whole picture is one strip: rows per strip equals h and the single offset is 8, where
    // buildTiff puts the data. stripBytes is not checked against w x h x 3, so a caller must pass
    // a matching number for a valid file, such as 18 for 3 x 2.
    return {{256, 4, {w}},      {257, 4, {h}},    {258, 3, {8, 8, 8}}, {259, 3, {1}}, {262, 3, {2}},
            {273, 4, {8}},      {277, 3, {3}},    {278, 4, {h}},       {279, 4, {stripBytes}}};
}

// Works on its own copy, so one base list can serve many cases and calls can be nested. A tag with
// the same id is overwritten in place; otherwise the new one is added.
std::vector<Tag> replaced(std::vector<Tag> tags, Tag tag) {
    for (Tag& t : tags)
        if (t.id == tag.id) {
            t = tag;
            return tags;
        }
    tags.push_back(tag);
    // TIFF requires directory entries in ascending id order, so an added tag has to be moved to
    // its place.
    std::sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.id < b.id; });
    return tags;
}

TEST(TiffReaderTest, HandMadeFileReadsItsPixels) {
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const auto img = read(buildTiff(rgbTags(3, 2, 18), pixels));
    ASSERT_TRUE(img) << imaging::errorMessage(imaging::lastError());
    // Comparing whole buffers also shows that rows are not padded: 3 pixels take exactly 9 bytes.
    EXPECT_EQ(img->pixels, pixels);
}

TEST(TiffReaderTest, AByteCountBeyondTheEndIsHarmlessWhenThePixelsAreThere) {
    const Bytes pixels(18, 9);
    // The count claims 500000 bytes in a file of 146, but the 18 bytes that the picture needs are
    // present at offset 8.
    const auto img = read(buildTiff(replaced(rgbTags(3, 2, 18), {279, 4, {500000}}), pixels));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels, pixels);
}

TEST(TiffReaderTest, CieLabBecomesSrgb) {
    // 16-bit L*a*b* of sRGB red, white and a mid gray (a* and b* signed, 1/256).
    const std::vector<std::uint16_t> lab = {34891, 20503, 17203, 65535, 0, 0, 35130, 0, 0};
    // Samples go in low byte first, to match the little-endian header that buildTiff writes. Three
    // pixels of three 2-byte samples make the 18 bytes stated in the tags.
    Bytes px;
    for (std::uint16_t v : lab)
        px.insert(px.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    // Photometric 8 is CIE L*a*b*. L* runs over 0 to 65535 for 0 to 100, so 35130 is about 53.6,
    // the lightness of sRGB gray 128.
    auto tags = replaced(replaced(rgbTags(3, 1, 18), {258, 3, {16, 16, 16}}), {262, 3, {8}});
    const auto img = read(buildTiff(tags, px));
    ASSERT_TRUE(img) << imaging::errorMessage(imaging::lastError());
    imaging::Image want = imaging::Image::rgb(3, 1);
    want.pixels = {255, 0, 0, 255, 255, 255, 128, 128, 128};
    // Allows a difference of 1 for rounding in the colour conversion.
    EXPECT_TRUE(samePixels(*img, want, 1));
}

TEST(TiffReaderTest, ReadsOnlyTheFirstPage) {
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    writePpm(dir.file("a.ppm"), makePattern(6, 4));
    // The second picture is a 9 x 9 red square, so returning the wrong page would show in both
    // size and colour.
    ASSERT_TRUE(convert({dir.file("a.ppm"), "-size", "9x9", "xc:red", dir.file("multi.tif")}));
    const auto img = read(readFile(dir.file("multi.tif")));
    ASSERT_TRUE(img);
    EXPECT_TRUE(samePixels(*img, makePattern(6, 4)));
}

TEST(TiffReaderTest, DimsDescribeThePageAsStored) {
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    writePpm(dir.file("a.ppm"), makePattern(21, 5));
    struct Case {
        std::vector<std::string> args;
        int bits;
        std::uint16_t photometric, compression;
    };
    // Expected bits are per pixel, not per sample: the alpha case has four 8-bit samples, hence
    // 32. Photometric 0 is white-is-zero, 1 black-is-zero and 2 RGB. Compression 5 is LZW, 4 Group
    // 4, 1 none and 8 Deflate.
    for (const Case& c : {Case{{"-compress", "LZW"}, 24, 2, 5},
                          Case{{"-type", "Bilevel", "-compress", "Group4"}, 1, 0, 4},
                          Case{{"-colorspace", "Gray", "-depth", "16"}, 16, 1, 1},
                          Case{{"-alpha", "set", "-compress", "Zip"}, 32, 2, 8}}) {
        std::vector<std::string> a{dir.file("a.ppm")};
        a.insert(a.end(), c.args.begin(), c.args.end());
        a.push_back(dir.file("x.tif"));
        ASSERT_TRUE(convert(a));
        const auto dims = TiffReader::dims(readFile(dir.file("x.tif")));
        ASSERT_TRUE(dims);
        EXPECT_EQ(dims->width, 21);
        EXPECT_EQ(dims->height, 5);
        EXPECT_EQ(dims->bitsPerPixel, c.bits);
        EXPECT_EQ(dims->info.photometric, c.photometric);
        EXPECT_EQ(dims->info.compression, c.compression);
    }
}

TEST(TiffReaderTest, OneBitPagesKeepTheirBitsAndPalette) {
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    writePpm(dir.file("a.ppm"), makePattern(21, 5));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Colour of a 0 bit first, then colour of a 1 bit.
        imaging::Palette palette;
    };
    for (const Case& c : {Case{"white is zero", {"-type", "Bilevel", "-compress", "Group4"}, {0xFFFFFF, 0}},
                          Case{"black is zero",
                               {"-monochrome", "-define", "tiff:photometric=min-is-black", "-depth", "1", "-compress", "LZW"},
                               {0, 0xFFFFFF}},
                          Case{"least significant bit first",
                               {"-type", "Bilevel", "-compress", "Fax", "-define", "tiff:fill-order=lsb"},
                               {0xFFFFFF, 0}}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> a{dir.file("a.ppm")};
        a.insert(a.end(), c.args.begin(), c.args.end());
        a.push_back(dir.file("x.tif"));
        ASSERT_TRUE(convert(a));
        const Bytes file = readFile(dir.file("x.tif"));
        imaging::Palette palette;
        // Asking for 1 bit keeps the page packed and hands the meaning of its bits to the palette,
        // instead of expanding to RGB.
        const auto bits = TiffReader::read(file, 1, &palette);
        ASSERT_TRUE(bits) << imaging::errorMessage(imaging::lastError());
        EXPECT_EQ(bits->bitsPerPixel, 1);
        // 21 pixels need 3 bytes, with no rounding up to a wider boundary. The last byte holds 5
        // pixels and 3 padding bits, hence the mask 0x07 further down.
        EXPECT_EQ(bits->stride, 3u);
        EXPECT_EQ(palette, c.palette);
        const auto rgb = read(file);
        ASSERT_TRUE(rgb);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 21; ++x) {
                // The leftmost pixel is the highest bit, even for the file stored least
                // significant bit first, so the reader must turn those bytes round. For x = 10
                // this takes byte 1, shifted right by 5.
                const unsigned bit = (bits->row(y)[x / 8] >> (7 - x % 8)) & 1;
                // The palette's low byte is red. Both colours are gray here, so one channel is
                // enough to compare.
                EXPECT_EQ(rgb->row(y)[3 * x], palette[bit] & 0xFF) << x << "," << y;
            }
        // Padding bits past the width are clear.
        EXPECT_EQ(bits->row(0)[2] & 0x07, 0);
    }
}

TEST(TiffReaderTest, OneBitRequestForADeeperPageIsABadParameter) {
    const Bytes pixels(18, 7);
    // The page has 24 bits per pixel, and the reader must refuse to reduce it to 1 or 8 instead of
    // returning some other depth.
    EXPECT_FALSE(TiffReader::read(buildTiff(rgbTags(3, 2, 18), pixels), 1));
    EXPECT_EQ(imaging::lastError(), Error::BadParameter);
    EXPECT_FALSE(TiffReader::read(buildTiff(rgbTags(3, 2, 18), pixels), 8));
    EXPECT_EQ(imaging::lastError(), Error::BadParameter);
}

struct HostileCase {
    const char* name;
    Bytes file;
    Error error;
};

std::vector<HostileCase> hostileCases() {
    const Bytes px(18, 7);
    const auto tags = rgbTags(3, 2, 18);
    Bytes farDirectory = buildTiff(tags, px);
    // Bytes 4 to 7 hold the directory's offset. It was 26, so setting the low two bytes makes it
    // 65535, far past the end of the file.
    farDirectory[4] = 0xFF;
    farDirectory[5] = 0xFF;
    // TinyStripTable has one row per strip, so its two rows need two strips, but the table lists
    // one. FloatSamples carries the full 3 x 2 x 3 x 4 = 72 bytes, so missing data cannot be the
    // reason for failing. BrokenLzw opens with the 9-bit code 511, which no table entry defines
    // yet. LargeClaimTinyStrip claims 768 million bytes of pixels and has 18. TileLargerThanSense
    // asks for a tile of about 200 million bytes for a picture of six pixels.
    return {
        {"Empty", {}, Error::Truncated},
        {"HeaderOnly", {'I', 'I', 42, 0}, Error::Truncated},
        {"DirectoryBeyondEnd", farDirectory, Error::Truncated},
        {"NoWidth", buildTiff({{257, 4, {2}}, {273, 4, {8}}, {279, 4, {18}}}, px), Error::Corrupt},
        {"ZeroWidth", buildTiff(replaced(tags, {256, 4, {0}}), px), Error::Corrupt},
        {"HugeClaim", buildTiff(replaced(replaced(tags, {256, 4, {100000}}), {257, 4, {100000}}), px), Error::TooLarge},
        {"LargeClaimTinyStrip", buildTiff(replaced(replaced(tags, {256, 4, {16000}}), {257, 4, {16000}}), px),
         Error::Truncated},
        {"StripBeyondEnd", buildTiff(replaced(tags, {273, 4, {5000}}), px), Error::Truncated},
        {"TinyStripTable", buildTiff(replaced(replaced(tags, {278, 4, {1}}), {279, 4, {9}}), px), Error::Corrupt},
        {"UnknownCompression", buildTiff(replaced(tags, {259, 3, {12345}}), px), Error::Unsupported},
        {"OddBitDepth", buildTiff(replaced(tags, {258, 3, {7, 7, 7}}), px), Error::Unsupported},
        {"FloatSamples", buildTiff(replaced(replaced(tags, {258, 3, {32, 32, 32}}), {339, 3, {3, 3, 3}}), Bytes(72, 0)),
         Error::Unsupported},
        {"BrokenLzw", buildTiff(replaced(tags, {259, 3, {5}}), Bytes(18, 0xFF)), Error::Corrupt},
        // 65535 bits x 65535 samples once overflowed an int.
        {"BitsTimesSamplesBeyondInt",
         buildTiff(replaced(replaced(tags, {258, 3, {65535}}), {277, 3, {65535}}), px), Error::Corrupt},
        {"ZeroBitsPerSample", buildTiff(replaced(tags, {258, 3, {0}}), px), Error::Corrupt},
        {"TileLargerThanSense",
         buildTiff(replaced(replaced(replaced(tags, {322, 4, {8192}}), {323, 4, {8192}}), {324, 4, {8}}), px),
         Error::Corrupt},
    };
}

class TiffHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(TiffHostile, FailsCleanlyWithItsCode) {
    // Without this reset, a code left by a previous test could pass for this one's result.
    imaging::setLastError(Error::None);
    EXPECT_FALSE(read(GetParam().file));
    EXPECT_EQ(imaging::lastError(), GetParam().error) << imaging::errorMessage(imaging::lastError());
    // Describing the page must be as safe as reading it.
    const auto dims = TiffReader::dims(GetParam().file);
    if (dims) {
        // A description is optional for a broken file, but a returned one must have a depth from 1
        // to 1024. A 32-bit product of 65535 x 65535 would wrap to -131071 and fail here.
        EXPECT_GT(dims->bitsPerPixel, 0);
        EXPECT_LE(dims->bitsPerPixel, 64 * 16);
    }
}

INSTANTIATE_TEST_SUITE_P(Crash, TiffHostile, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
