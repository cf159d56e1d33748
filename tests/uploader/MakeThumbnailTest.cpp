/*
 * Writes small two-coloured pictures in each format, has MakeThumbnail() read them back, and
 * probes single pixels for position, colour and black borders. Further tests give it files that
 * yield no thumbnail and, for some of them, measure how much was read before it gave up. Files
 * live in a TempDir of the test's own.
 */
#include "uploader/MakeThumbnail.h"

#include "TempDir.h"
#include "imaging/IS40Files.h"
#include "imaging/IS40Jpeg.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testing_support::TempDir;

// Left half red, right half blue: a wrong offset or a swapped channel shows.
imaging::Image halves(int width, int height) {
    imaging::Image image = imaging::Image::rgb(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.row(y);
        for (int x = 0; x < width; ++x) {
            // Only the red and blue bytes are set. Green stays as rgb() left it, and the expected
            // colours take that to be 0.
            row[3 * x + 0] = x < width / 2 ? 255 : 0;
            row[3 * x + 2] = x < width / 2 ? 0 : 255;
        }
    }
    return image;
}

using Writer = std::function<std::uint64_t(imaging::Dest&, const imaging::Image&)>;

bool writePicture(const std::string& path, const imaging::Image& image, const Writer& write) {
    auto dest = imaging::IS40_OpenFileDest(path);
    // The steps stop at the first failure: no destination, nothing written, or a close that fails.
    // The close is checked too, since a picture may only be complete after it.
    return dest && write(*dest, image) > 0 && imaging::IS40_CloseDest(std::move(dest));
}

// Equal within a JPEG's rounding (the other formats come back exact).
struct Pixel {
    int r, g, b;
    // A difference of 12 per channel still counts as equal: 243 matches 255, 242 does not.
    bool operator==(const Pixel& o) const {
        return std::abs(r - o.r) <= 12 && std::abs(g - o.g) <= 12 && std::abs(b - o.b) <= 12;
    }
};

// Nothing is checked here: the point must lie inside the image and the image must have three bytes
// per pixel.
Pixel at(const imaging::Image& image, int x, int y) {
    const std::uint8_t* p = image.row(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

const Pixel kBlack{0, 0, 0};
const Pixel kRed{255, 0, 0};
const Pixel kBlue{0, 0, 255};

struct FormatCase {
    const char* name;
    Writer write;
};

class MakeThumbnailFormatTest : public ::testing::TestWithParam<FormatCase> {
protected:
    TempDir dir_;
};

TEST_P(MakeThumbnailFormatTest, LargePictureIsFittedAndCentredOnBlack) {
    // The name has no extension, so the format has to be recognised from the content.
    const std::string path = dir_.file("wide");
    ASSERT_TRUE(writePicture(path, halves(300, 150), GetParam().write));
    const auto thumbnail = MakeThumbnail(path, 100, 80);
    ASSERT_TRUE(thumbnail.has_value());
    // These are assertions that stop the test, because at() would read outside a smaller image.
    ASSERT_EQ(thumbnail->width, 100);
    ASSERT_EQ(thumbnail->height, 80);
    ASSERT_EQ(thumbnail->bitsPerPixel, 24);
    // 100 x 50 at 0, 15: black bands above and below.
    EXPECT_EQ(at(*thumbnail, 50, 0), kBlack);
    // The picture fills rows 15 to 64, so rows 14 and 15 straddle its upper edge and 64 and 65 its
    // lower one. The coloured probes at x 10 and 90 keep away from the middle, where scaling may
    // blend red and blue.
    EXPECT_EQ(at(*thumbnail, 50, 14), kBlack);
    EXPECT_EQ(at(*thumbnail, 10, 15), kRed);
    EXPECT_EQ(at(*thumbnail, 90, 64), kBlue);
    EXPECT_EQ(at(*thumbnail, 50, 65), kBlack);
    EXPECT_EQ(at(*thumbnail, 99, 79), kBlack);
}

TEST_P(MakeThumbnailFormatTest, SmallPictureKeepsItsPixels) {
    const std::string path = dir_.file("small");
    ASSERT_TRUE(writePicture(path, halves(40, 30), GetParam().write));
    const auto thumbnail = MakeThumbnail(path, 100, 80);
    ASSERT_TRUE(thumbnail.has_value());
    // 40 x 30 at 30, 25, pixel for pixel.
    EXPECT_EQ(at(*thumbnail, 29, 40), kBlack);
    // The picture covers columns 30 to 69 and rows 25 to 54, and its colour changes at 30 + 20 =
    // 50. As nothing is scaled, column 49 must be red and column 50 already blue.
    EXPECT_EQ(at(*thumbnail, 30, 25), kRed);
    EXPECT_EQ(at(*thumbnail, 49, 54), kRed);
    EXPECT_EQ(at(*thumbnail, 50, 25), kBlue);
    EXPECT_EQ(at(*thumbnail, 69, 54), kBlue);
    EXPECT_EQ(at(*thumbnail, 70, 40), kBlack);
    EXPECT_EQ(at(*thumbnail, 50, 55), kBlack);
}

// Four writers fit the Writer signature as they are; those for JPEG and TIFF take more arguments,
// which a lambda fills in.
INSTANTIATE_TEST_SUITE_P(
    Formats, MakeThumbnailFormatTest,
    ::testing::Values(FormatCase{"Png", imaging::IS40_WritePNG}, FormatCase{"Bmp", imaging::IS40_WriteBMP},
                      FormatCase{"Pcx", imaging::IS40_WritePCX}, FormatCase{"Tga", imaging::IS40_WriteTGA},
                      FormatCase{"Jpeg",
                                 [](imaging::Dest& dest, const imaging::Image& image) {
                                     return imaging::IS40_WriteJPG(dest, image, 100);
                                 }},
                      FormatCase{"Tiff",
                                 [](imaging::Dest& dest, const imaging::Image& image) {
                                     return imaging::IS40_WriteTIFF(dest, image, nullptr, 0, nullptr);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeThumbnailTest, WhatIsNoReadablePictureGivesNone) {
    TempDir dir;
    const std::string png = dir.file("whole.png");
    ASSERT_TRUE(writePicture(png, halves(64, 48), imaging::IS40_WritePNG));
    std::string bytes;
    {
        std::ifstream in(png, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The first half still has a valid PNG start, so recognising the format is not enough: the
    // decoding has to notice the missing data.
    std::ofstream(dir.file("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(dir.file("notes.txt")) << "not a picture at all\n";
    std::ofstream(dir.file("empty.jpg"));

    for (const std::string name : {"cut.png", "notes.txt", "empty.jpg", "missing.png", ""}) {
        EXPECT_FALSE(MakeThumbnail(dir.file(name), 100, 80).has_value()) << name;
    }
    // An empty box gives none even for a good picture, while the smallest box of 1 x 1 works,
    // which also shows that the file itself is readable.
    EXPECT_FALSE(MakeThumbnail(png, 0, 80).has_value());
    EXPECT_TRUE(MakeThumbnail(png, 1, 1).has_value());
}

// Bytes this process has read through read(2) and its kin so far.
long long bytesReadSoFar() {
    // Linux lists names and numbers here, such as "rchar: 1234". rchar counts bytes handed over by
    // read calls even when they come from the page cache, so cached files do not hide a full read.
    // Without the file or the entry the result is -1.
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value) {
        if (name == "rchar:")
            return value;
    }
    return -1;
}

// A file of `size` bytes starting with `head`, its rest a hole that takes no
// disk space.
std::string sparseFile(const TempDir& dir, const std::string& name, const std::string& head,
                       std::uint64_t size) {
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << head;
    // The stream above is a temporary and is closed by now, so the head is in the file before it
    // is lengthened with zeros.
    std::filesystem::resize_file(path, size);
    return path;
}

// The path comes from a function because the parameters are built before the test has a folder;
// each test makes its file in its own.
struct UnreadCase {
    const char* name;
    std::function<std::string(const TempDir&)> make; ///< returns the path
};

class MakeThumbnailUnreadTest : public ::testing::TestWithParam<UnreadCase> {};

// A thumbnail never costs more than a glance at a file that cannot give
// one: no blocking on a FIFO, no reading of a large non-picture, no reading
// of a picture beyond the size limit.
TEST_P(MakeThumbnailUnreadTest, GivesNoneAfterReadingAtMostTheFilesEdges) {
    TempDir dir;
    const std::string path = GetParam().make(dir);
    const long long before = bytesReadSoFar();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    EXPECT_FALSE(MakeThumbnail(path, 100, 80).has_value());
    // The limit holds only for cases that return at all: an ordinary open of a FIFO without a
    // writer blocks, and /dev/zero never ends, so a mistake there hangs the test instead of
    // failing this line.
    EXPECT_LT(bytesReadSoFar() - before, 1024 * 1024);
}

// The length is given because the text contains zero bytes; without it the string would end after
// the eight signature bytes.
const std::string kPngSignature("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

INSTANTIATE_TEST_SUITE_P(
    Files, MakeThumbnailUnreadTest,
    ::testing::Values(UnreadCase{"Fifo",
                                 [](const TempDir& dir) {
                                     EXPECT_EQ(::mkfifo(dir.file("fifo.jpg").c_str(), 0600), 0);
                                     return dir.file("fifo.jpg");
                                 }},
                      UnreadCase{"DevZero", [](const TempDir&) { return std::string("/dev/zero"); }},
                      UnreadCase{"LargeNonPicture",
                                 [](const TempDir& dir) {
                                     // One byte below the limit, so the size alone does not rule
                                     // the file out and its first bytes have to.
                                     return sparseFile(dir, "video.jpg", "RIFF....AVI LIST",
                                                       kMaxThumbnailFileBytes - 1);
                                 }},
                      UnreadCase{"PictureBeyondTheLimit",
                                 [](const TempDir& dir) {
                                     // Here the start is that of a real PNG and only the size, one
                                     // byte over the limit, speaks against it.
                                     return sparseFile(dir, "huge.png", kPngSignature,
                                                       kMaxThumbnailFileBytes + 1);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
