/*
 * Drives the file interface from end to end: pictures are written to a destination, closed,
 * reopened as a source, recognised by content and decoded again. A destination puts its file in
 * place on a successful close, so the tests look at the folder before and after that step. The
 * others cover seeking, paths that cannot be opened, a write that fails halfway and 1-bit TIFF.
 * Failures are told by an empty or false result together with IS40_GetLastError, which has to be
 * read before another call can change it.
 */
#include "imaging/IS40Files.h"

#include "CodecTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace codec_test;
using namespace imaging;
using testing_support::TempDir;

namespace {

// One row of the format table. The function pointers fix a single signature for writing and
// reading, so a format whose calls take more arguments needs an adapter, as TIFF has below.
struct FormatCase {
    const char* name;
    FormatCode code;
    std::uint64_t (*write)(Dest&, const Image&);
    std::optional<Image> (*read)(const Source&);
};

// Fits the TIFF writer to FormatCase::write, with no palette and no TiffInfo.
std::uint64_t writeTiff(Dest& d, const Image& img) { return IS40_WriteTIFF(d, img, nullptr, 4, nullptr); }
std::optional<Image> readTiff(const Source& s) { return IS40_ReadTIFF(s, 24, nullptr); }

class IS40FilesRoundTrip : public ::testing::TestWithParam<FormatCase> {};

// The reading sequence of the batch: open, detect, rewind, read, close.
TEST_P(IS40FilesRoundTrip, WrittenFileIsDetectedAndReadBack) {
    TempDir dir;
    const std::string path = dir.file("picture.bin");
    const Image img = makePattern(5, 3);
    auto dest = IS40_OpenFileDest(path);
    ASSERT_TRUE(dest);
    EXPECT_GT(GetParam().write(*dest, img), 0u);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the target appears only on close";
    ASSERT_TRUE(IS40_CloseDest(std::move(dest)));
    EXPECT_EQ(IS40_GetLastError(), Error::None);

    auto src = IS40_OpenFileSource(path);
    ASSERT_TRUE(src);
    EXPECT_EQ(IS40_GuessFileType(*src), GetParam().code);
    // Detection reads from the source too, so the decoder is put back at byte 0 rather than
    // wherever detection stopped.
    ASSERT_TRUE(IS40_Seek(*src, 0, 0));
    const auto back = GetParam().read(*src);
    ASSERT_TRUE(back) << errorMessage(IS40_GetLastError());
    EXPECT_TRUE(samePixels(*back, img));
    IS40_CloseSource(std::move(src));
}

INSTANTIATE_TEST_SUITE_P(Formats, IS40FilesRoundTrip,
                         ::testing::Values(FormatCase{"Bmp", kFormatBmp, IS40_WriteBMP, IS40_ReadBMP},
                                           FormatCase{"Png", kFormatPng, IS40_WritePNG, IS40_ReadPNG},
                                           FormatCase{"Pcx", kFormatPcx, IS40_WritePCX, IS40_ReadPCX},
                                           FormatCase{"Tiff", kFormatTiff, writeTiff, readTiff},
                                           FormatCase{"Tga", kFormatTga, IS40_WriteTGA, IS40_ReadTGA}),
                         [](const auto& info) { return std::string(info.param.name); });

// The last argument picks the origin: 0 is the start, 1 the current position, 2 the end. With five
// bytes, 2 from the start and 1 further gives 3, and -5 from the end gives 0.
TEST(IS40FilesTest, SeekMovesWithinTheDataOnly) {
    const Bytes data = {1, 2, 3, 4, 5};
    auto src = IS40_OpenMemorySource(data);
    ASSERT_TRUE(src);
    EXPECT_TRUE(IS40_Seek(*src, 2, 0));
    EXPECT_TRUE(IS40_Seek(*src, 1, 1));
    EXPECT_EQ(src->position(), 3u);
    EXPECT_TRUE(IS40_Seek(*src, -5, 2));
    EXPECT_EQ(src->position(), 0u);
    // Before the start, past the end (6 of 5) and an unknown origin are all refused, and a refused
    // seek leaves the position where it was.
    EXPECT_FALSE(IS40_Seek(*src, -1, 0));
    EXPECT_FALSE(IS40_Seek(*src, 6, 0));
    EXPECT_FALSE(IS40_Seek(*src, 0, 3));
    EXPECT_EQ(IS40_GetLastError(), Error::BadParameter);
    EXPECT_EQ(src->position(), 0u);
}

TEST(IS40FilesTest, MissingFilesAndFoldersFailWithoutCreatingAnything) {
    TempDir dir;
    EXPECT_FALSE(IS40_OpenFileSource(dir.file("missing.jpg")));
    EXPECT_EQ(IS40_GetLastError(), Error::CannotOpen);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.jpg")));
    EXPECT_FALSE(IS40_OpenFileDest(dir.file("no-such-folder/out.png")));
    // Compared as a number, which pins the value of the error code and not just its name.
    EXPECT_EQ(static_cast<int>(IS40_GetLastError()), 4);
}

TEST(IS40FilesTest, AFailedWriteLeavesTheOriginalUntouched) {
    TempDir dir;
    const std::string path = dir.file("photo.bmp");
    writeFile(path, {'o', 'l', 'd'});
    auto dest = IS40_OpenFileDest(path);
    ASSERT_TRUE(dest);
    Image broken = makePattern(4, 4);
    // Width, height and stride still describe a 4 x 4 picture, but the buffer is down to five
    // bytes, so the writer has to notice the mismatch and return 0.
    broken.pixels.resize(5);
    EXPECT_EQ(IS40_WriteBMP(*dest, broken), 0u);
    EXPECT_EQ(static_cast<int>(IS40_GetLastError()), 5);
    // Closing after a failed write reports failure and must not replace the target: the three old
    // bytes stay.
    EXPECT_FALSE(IS40_CloseDest(std::move(dest)));
    EXPECT_EQ(readFile(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

TEST(IS40FilesTest, FormatComesFromContentNotName) {
    TempDir dir;
    // The names lie on purpose: JPEG bytes under .png, a GIF header under .bmp, and an empty file
    // under .tif. GIF has no code of its own here and comes back as unknown, as does the empty
    // file.
    writeFile(dir.file("photo.png"), {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0});
    writeFile(dir.file("anim.bmp"), {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0});
    writeFile(dir.file("empty.tif"), {});
    auto jpeg = IS40_OpenFileSource(dir.file("photo.png"));
    auto gif = IS40_OpenFileSource(dir.file("anim.bmp"));
    auto empty = IS40_OpenFileSource(dir.file("empty.tif"));
    ASSERT_TRUE(jpeg && gif && empty);
    EXPECT_EQ(IS40_GuessFileType(*jpeg), kFormatJpeg);
    EXPECT_EQ(IS40_GuessFileType(*gif), kFormatUnknown);
    EXPECT_EQ(IS40_GuessFileType(*empty), kFormatUnknown);
}

TEST(IS40FilesTest, OneBitTiffGoesThroughDimsReadAndWrite) {
    Image bits;
    bits.width = 9;
    bits.height = 2;
    bits.bitsPerPixel = 1;
    // Nine pixels at one bit need two bytes a row. The ninth pixel is the top bit of the second
    // byte; the seven padding bits are zero, so whole buffers can be compared afterwards.
    bits.stride = 2;
    bits.pixels = {0xF0, 0x80, 0x0F, 0x00};
    const Palette palette = {0, 0xFFFFFF};
    TiffInfo info;
    info.photometric = 1;
    info.compression = 4;
    TempDir dir;
    auto dest = IS40_OpenFileDest(dir.file("fax.tif"));
    ASSERT_TRUE(dest);
    ASSERT_GT(IS40_WriteTIFF(*dest, bits, &palette, 4, &info), 0u);
    ASSERT_TRUE(IS40_CloseDest(std::move(dest)));

    auto src = IS40_OpenFileSource(dir.file("fax.tif"));
    ASSERT_TRUE(src);
    const auto dims = IS40_GetTIFFDims(*src);
    ASSERT_TRUE(dims);
    EXPECT_EQ(dims->bitsPerPixel, 1);
    EXPECT_EQ(dims->info.photometric, 1);
    Palette read;
    // Read straight after IS40_GetTIFFDims with no seek between them: asking for the dimensions
    // must not spoil the source for the decoder.
    const auto back = IS40_ReadTIFF(*src, 1, &read);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, bits.pixels);
    EXPECT_EQ(read, palette);
}

} // namespace
