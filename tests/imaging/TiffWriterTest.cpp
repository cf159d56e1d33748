/*
 * Writes TIFF files to memory and reads them back, to check which compression and photometric
 * codes the encoder picks and that the pixels survive. Colour pictures are compared in RGB; 1-bit
 * pages are compared as packed bits together with their palette and page description. ImageMagick
 * and tiffinfo serve as outside judges where installed. Refused input must yield zero bytes
 * written, a bad-parameter code and, where checked, a destination marked as failed.
 */
#include "imaging/codecs/TiffReader.h"
#include "imaging/codecs/TiffWriter.h"

#include "CodecTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace codec_test;
using imaging::Error;
using imaging::TiffReader;
using imaging::TiffWriter;
using testing_support::TempDir;

namespace {

std::optional<imaging::Image> read(const Bytes& b) { return TiffReader::read(b); }

// Checks the file with libtiff's own tool when it is installed.
void expectTiffinfoAccepts(const Bytes& file) {
    TempDir dir;
    writeFile(dir.file("x.tif"), file);
    // The -D option makes tiffinfo read the image data as well as the tags, so damaged strips can
    // be noticed too.
    const int status = platform::runAndWait("tiffinfo", {"-D", dir.file("x.tif")});
    if (status == -1)
        return; // tool missing
    EXPECT_EQ(status, 0);
}

TEST(TiffWriterTest, WritesPicturesThatReadBackTheSameHereAndInImageMagick) {
    // The lambda fixes the arguments the helper does not know about: no palette, requested
    // compression 4 and no page description. For colour pictures, code 4 ends up as LZW, as the
    // next test shows.
    expectRoundTrips(
        "tif", [](imaging::Dest& d, const imaging::Image& img) { return TiffWriter::write(d, img, nullptr, 4, nullptr); },
        read);
}

TEST(TiffWriterTest, MapsCompressionCodesForColourPictures) {
    struct Case {
        int requested;
        std::uint16_t written;
    };
    const imaging::Image img = makePattern(23, 7);
    // Codes 2, 3 and 4 are fax methods for 1-bit pages, so a 24-bit picture gets LZW (5) instead,
    // as it does for 0. The older Deflate code 32946 is written as 8, while 1, 5, 8 and 32773 are
    // kept.
    for (const Case& c : {Case{4, 5}, Case{0, 5}, Case{3, 5}, Case{2, 5}, Case{1, 1}, Case{5, 5}, Case{8, 8},
                          Case{32946, 8}, Case{32773, 32773}}) {
        SCOPED_TRACE(c.requested);
        auto dest = imaging::Dest::openMemory();
        ASSERT_GT(TiffWriter::write(*dest, img, nullptr, c.requested, nullptr), 0u);
        const auto dims = TiffReader::dims(dest->memory());
        ASSERT_TRUE(dims);
        EXPECT_EQ(dims->info.compression, c.written);
        EXPECT_EQ(dims->bitsPerPixel, 24);
        const auto back = read(dest->memory());
        ASSERT_TRUE(back);
        // No tolerance is given, since the compressions written here are lossless.
        EXPECT_TRUE(samePixels(*back, img));
        expectTiffinfoAccepts(dest->memory());
    }
    // These codes are refused outright and not replaced by LZW, so a caller can tell that the
    // request was not met.
    for (int bad : {7, 99, -1, 34712}) {
        auto dest = imaging::Dest::openMemory();
        EXPECT_EQ(TiffWriter::write(*dest, img, nullptr, bad, nullptr), 0u) << bad;
        EXPECT_EQ(imaging::lastError(), Error::BadParameter);
        EXPECT_TRUE(dest->failed());
    }
}

TEST(TiffWriterTest, OneBitPagesAreWrittenBackTheWayTheyWereRead) {
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    TempDir dir;
    // A width of 37 is no multiple of 8, so rows end in 3 padding bits.
    writePpm(dir.file("a.ppm"), makePattern(37, 11));
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    for (const Case& c : {Case{"fax group 4", {"-type", "Bilevel", "-compress", "Group4"}},
                          Case{"black is zero",
                               {"-monochrome", "-define", "tiff:photometric=min-is-black", "-depth", "1", "-compress",
                                "LZW"}},
                          Case{"group 3, reversed bits, resolution",
                               {"-type", "Bilevel", "-compress", "Fax", "-define", "tiff:fill-order=lsb", "-density",
                                "204x98", "-units", "PixelsPerInch"}}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> a{dir.file("a.ppm")};
        a.insert(a.end(), c.args.begin(), c.args.end());
        a.push_back(dir.file("in.tif"));
        ASSERT_TRUE(convert(a));
        const Bytes original = readFile(dir.file("in.tif"));
        const auto dims = TiffReader::dims(original);
        ASSERT_TRUE(dims);
        imaging::Palette palette;
        const auto bits = TiffReader::read(original, 1, &palette);
        ASSERT_TRUE(bits);

        auto dest = imaging::Dest::openMemory();
        // The page description outranks the requested 4: the LZW page must come back as LZW, which
        // the compression check below confirms. Passing the palette along keeps the meaning of the
        // two bit values.
        ASSERT_GT(TiffWriter::write(*dest, *bits, &palette, 4, &dims->info), 0u);
        const Bytes written = dest->memory();
        const auto again = TiffReader::dims(written);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->bitsPerPixel, 1);
        EXPECT_EQ(again->info.photometric, dims->info.photometric);
        EXPECT_EQ(again->info.compression, dims->info.compression);
        // The description must keep the original bit order within bytes, although the reader hands
        // out the bits highest first.
        EXPECT_EQ(again->info.fillOrder, dims->info.fillOrder);
        EXPECT_EQ(again->info.t4Options, dims->info.t4Options);
        EXPECT_FLOAT_EQ(again->info.xResolution, dims->info.xResolution);
        EXPECT_FLOAT_EQ(again->info.yResolution, dims->info.yResolution);
        EXPECT_EQ(again->info.resolutionUnit, dims->info.resolutionUnit);
        imaging::Palette palette2;
        const auto bits2 = TiffReader::read(written, 1, &palette2);
        ASSERT_TRUE(bits2);
        // Equal bits alone would not be enough: with the palette swapped, the same bits would show
        // a negative.
        EXPECT_EQ(bits2->pixels, bits->pixels);
        EXPECT_EQ(palette2, palette);

        writeFile(dir.file("out.tif"), written);
        const auto ref = referenceDecode(dir.file("out.tif"), dir.file("ref.ppm"));
        const auto refOriginal = referenceDecode(dir.file("in.tif"), dir.file("ref0.ppm"));
        ASSERT_TRUE(ref && refOriginal);
        // Compares ImageMagick's view of both files, which would reveal an error that this
        // library's reader and writer share.
        EXPECT_TRUE(samePixels(*ref, *refOriginal));
        expectTiffinfoAccepts(written);
    }
}

TEST(TiffWriterTest, OneBitWithoutDescriptionTakesItsPhotometricFromThePalette) {
    imaging::Image img;
    img.width = 10;
    img.height = 2;
    img.bitsPerPixel = 1;
    img.stride = 2;
    img.pixels = {0xA5, 0xFF, 0x0F, 0x00}; // padding bits set on purpose
    struct Case {
        imaging::Palette palette;
        std::uint16_t photometric;
        // Differs from the palette passed in just for the first case, where no palette is given
        // and the page must read back as white-is-zero.
        imaging::Palette readBack;
    };
    // White then black gives photometric 0 and black then white gives 1. Any other pair, here red
    // and blue, needs a stored colour map, photometric 3. The low byte is red, so 0x0000FF is red.
    for (const Case& c : {Case{{}, 0, {0xFFFFFF, 0}}, Case{{0xFFFFFF, 0}, 0, {0xFFFFFF, 0}},
                          Case{{0, 0xFFFFFF}, 1, {0, 0xFFFFFF}}, Case{{0x0000FF, 0xFF0000}, 3, {0x0000FF, 0xFF0000}}}) {
        SCOPED_TRACE(c.photometric);
        auto dest = imaging::Dest::openMemory();
        ASSERT_GT(TiffWriter::write(*dest, img, c.palette.empty() ? nullptr : &c.palette, 4, nullptr), 0u);
        const auto dims = TiffReader::dims(dest->memory());
        ASSERT_TRUE(dims);
        EXPECT_EQ(dims->info.photometric, c.photometric);
        EXPECT_EQ(dims->info.compression, 4);
        imaging::Palette palette;
        const auto back = TiffReader::read(dest->memory(), 1, &palette);
        ASSERT_TRUE(back);
        // Ten pixels use 8 bits of the first byte and 2 of the second, so 0xFF comes back as 0xC0
        // with its six padding bits cleared.
        EXPECT_EQ(back->pixels, (Bytes{0xA5, 0xC0, 0x0F, 0x00}));
        EXPECT_EQ(palette, c.readBack);
        const auto rgb = read(dest->memory());
        ASSERT_TRUE(rgb);
        // Pixel 0 is set: the palette's second colour.
        EXPECT_EQ(rgb->row(0)[0], c.readBack[1] & 0xFF);
        // Checking blue as well as red catches swapped channels: for the red and blue palette,
        // pixel 0 must have red 0 and blue 255.
        EXPECT_EQ(rgb->row(0)[2], (c.readBack[1] >> 16) & 0xFF);
    }
}

TEST(TiffWriterTest, RefusesPicturesItCannotEncode) {
    // Four RGB pixels need 12 bytes per row, so a stride of 6 would make rows overlap.
    imaging::Image shortRows = makePattern(4, 2);
    shortRows.stride = 6;
    imaging::Image fewPixels = makePattern(4, 2);
    // 4 x 2 x 3 needs 24 bytes, so 20 would leave the last row incomplete.
    fewPixels.pixels.resize(20);
    imaging::Image eightBits = makePattern(4, 2);
    eightBits.bitsPerPixel = 8;
    for (const imaging::Image* img : std::vector<const imaging::Image*>{&shortRows, &fewPixels, &eightBits}) {
        auto dest = imaging::Dest::openMemory();
        EXPECT_EQ(TiffWriter::write(*dest, *img, nullptr, 4, nullptr), 0u);
        EXPECT_EQ(imaging::lastError(), Error::BadParameter);
        EXPECT_TRUE(dest->failed());
    }
    // This picture is valid in itself, with 8 pixels in one byte, so just the compression code can
    // cause the refusal.
    imaging::Image bilevel;
    bilevel.width = 8;
    bilevel.height = 1;
    bilevel.bitsPerPixel = 1;
    bilevel.stride = 1;
    bilevel.pixels = {0x55};
    auto dest = imaging::Dest::openMemory();
    EXPECT_EQ(TiffWriter::write(*dest, bilevel, nullptr, 7, nullptr), 0u); // JPEG cannot code 1 bit
    EXPECT_EQ(imaging::lastError(), Error::BadParameter);
}

} // namespace
