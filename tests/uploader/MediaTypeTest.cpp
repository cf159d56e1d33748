/*
 * Checks that a picture's format is told from its bytes alone, first in memory and then through an
 * open file descriptor. The helpers build zero-filled headers with just the fields that matter
 * set, and each table row pairs a head with its expected type; a head that fits no format must
 * give application/octet-stream. The second test uses file names that partly contradict the
 * content, so a guess from the extension would fail.
 */
#include "uploader/MediaType.h"

#include "TempDir.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes tgaHeader(std::uint8_t mapType, std::uint8_t imageType, std::uint8_t bits) {
    Bytes h(18, 0);
    h[1] = mapType;
    h[2] = imageType;
    h[12] = 3; // width 3
    h[14] = 2; // height 2
    h[16] = bits;
    return h;
}

Bytes pcxHeader(std::uint8_t version, std::uint8_t bits) {
    Bytes h(128, 0);
    h[0] = 0x0a;
    h[1] = version;
    h[2] = 1;
    h[3] = bits;
    // The minimum corner stays at zero and the maxima are inclusive, so 2 and 1 describe a picture
    // of 3 by 2.
    h[8] = 2;  // xmax
    h[10] = 1; // ymax
    return h;
}

Bytes bmpHeader(std::uint8_t infoSize) {
    Bytes h(54, 0);
    h[0] = 'B';
    h[1] = 'M';
    // Low byte of the little-endian size of the info header, which follows the 14-byte file
    // header. The cases accept 40 and 12 but not 7.
    h[14] = infoSize;
    return h;
}

struct Case {
    const char* name;
    Bytes head;
    const char* type;
};

TEST(MediaTypeTest, RecognisesEachFormatFromItsContent) {
    const Case cases[] = {
        {"jpeg", {0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 'J', 'F', 'I', 'F'}, "image/jpeg"},
        {"png", {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13}, "image/png"},
        {"tiff little-endian", {'I', 'I', 42, 0, 8, 0, 0, 0}, "image/tiff"},
        {"tiff big-endian", {'M', 'M', 0, 42, 0, 0, 0, 8}, "image/tiff"},
        {"bmp", bmpHeader(40), "image/bmp"},
        {"bmp core header", bmpHeader(12), "image/bmp"},
        {"BM without a known header size", bmpHeader(7), "application/octet-stream"},
        {"pcx", pcxHeader(5, 8), "image/x-pcx"},
        {"pcx with 3 bits", pcxHeader(5, 3), "application/octet-stream"},
        {"tga true colour", tgaHeader(0, 2, 24), "image/x-tga"},
        {"tga rle mapped", tgaHeader(1, 9, 8), "image/x-tga"},
        {"tga mapped without map", tgaHeader(0, 1, 8), "application/octet-stream"},
        {"tga odd bits", tgaHeader(0, 2, 7), "application/octet-stream"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, "application/octet-stream"},
        {"empty", {}, "application/octet-stream"},
        {"truncated png", {0x89, 'P', 'N'}, "application/octet-stream"},
    };
    // The tail is empty here, so the head has to decide alone.
    for (const auto& c : cases)
        EXPECT_EQ(tessaport::mediaTypeOf(c.head, {}), c.type) << c.name;
}

TEST(MediaTypeTest, ReadsHeadAndTailOfAnOpenFile) {
    testing_support::TempDir dir;
    // A TGA whose header says nothing plausible but whose footer is there.
    Bytes tga(18, 0xee);
    // Eight zero bytes, then 17 signature characters; with the NUL pushed below, the footer has 26
    // bytes and the file 44.
    const std::string footer = std::string(8, '\0') + "TRUEVISION-XFILE.";
    tga.insert(tga.end(), footer.begin(), footer.end());
    tga.push_back(0);
    const struct {
        const char* name;
        Bytes bytes;
        const char* type;
    } files[] = {
        {"a.tga", tga, "image/x-tga"},
        {"named.jpg", {'G', 'I', 'F', '8', '9', 'a'}, "application/octet-stream"},
        {"photo.png", {0xff, 0xd8, 0xff, 0xdb}, "image/jpeg"},
        {"empty.bmp", {}, "application/octet-stream"},
    };
    for (const auto& f : files) {
        const std::string path = dir.file(f.name);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is opened for reading.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.bytes.data()),
                   static_cast<std::streamsize>(f.bytes.size()));
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(tessaport::mediaTypeOfFile(fd), f.type) << f.name;
        // Seeking by zero just reports the offset: detection must leave the descriptor at the
        // start of the file.
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0) << f.name;
        ::close(fd);
    }
}

} // namespace
