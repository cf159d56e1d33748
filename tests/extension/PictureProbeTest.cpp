/*
 * Writes small and very large files to a temporary folder and checks the format number that the
 * probe reads from their content, with 0 for anything it does not take as a picture. The small
 * files also go through the engine's own reader, so the two must agree on each of them.
 */
#include "extension/PictureProbe.h"

#include "PictureFiles.h"
#include "TempDir.h"
#include "engine/CFileManager.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using extension::PictureProbe;
using namespace testing_support;

namespace {

struct ProbeCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int format;
};

class PictureProbeTest : public testing::TestWithParam<ProbeCase> {
protected:
    TempDir dir;
};

TEST_P(PictureProbeTest, RecognisesByContentNotByName) {
    const ProbeCase& c = GetParam();
    // The names say nothing true about the content.
    const std::string path = dir.file(std::string(c.name) + ".doc");
    writeBytes(path, c.bytes);
    EXPECT_EQ(PictureProbe::detectFormat(path), c.format);
    // The same judgement as the picture reader's, which reads the whole file.
    EXPECT_EQ(PictureProbe::detectFormat(path), engine::CFileManager::DetectFormat(path));
}

// A proper GIF start that still has to give 0, so being some known picture format is not enough.
std::vector<std::uint8_t> gifBytes() {
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
}

INSTANTIATE_TEST_SUITE_P(Contents, PictureProbeTest,
                         testing::Values(ProbeCase{"jpeg", jpegBytes(), 3}, ProbeCase{"png", pngBytes(), 4},
                                         ProbeCase{"bmp", bmpBytes(), 1}, ProbeCase{"tga", tgaBytes(), 14},
                                         ProbeCase{"tiff", {'I', 'I', 42, 0, 8, 0, 0, 0}, 6},
                                         ProbeCase{"text", textBytes(), 0}, ProbeCase{"gif", gifBytes(), 0},
                                         ProbeCase{"empty", {}, 0}),
                         [](const testing::TestParamInfo<ProbeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PictureProbeFilesTest, FoldersMissingAndSpecialFilesAreNotPictures) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder.jpg"));
    EXPECT_EQ(PictureProbe::detectFormat(dir.file("folder.jpg")), 0);
    EXPECT_EQ(PictureProbe::detectFormat(dir.file("missing.jpg")), 0);
    EXPECT_EQ(PictureProbe::detectFormat(""), 0);
    // A pipe nobody writes to must not hang the menu.
    ASSERT_EQ(::mkfifo(dir.file("pipe.jpg").c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer, so a plain open would block right
    // here.
    EXPECT_EQ(PictureProbe::detectFormat(dir.file("pipe.jpg")), 0);
    // A device that can be read without end, so reading up to its end would not return.
    EXPECT_EQ(PictureProbe::detectFormat("/dev/zero"), 0);
}

TEST(PictureProbeFilesTest, LargeFilesAreJudgedByTheirEnds) {
    // Sparse files: gigabytes long on paper, nothing on disk or in memory.
    TempDir dir;
    // 6 x 2^30 bytes, which is more than 32 bits can hold, so a size cut to 32 bits would come out
    // wrong.
    constexpr std::uintmax_t kHuge = 6ull << 30;
    const std::string jpeg = dir.file("big.jpg");
    writeBytes(jpeg, jpegBytes());
    // The added length is a hole that reads as zeros, with the JPEG start still in front.
    std::filesystem::resize_file(jpeg, kHuge);
    EXPECT_EQ(PictureProbe::detectFormat(jpeg), 3);

    const std::string video = dir.file("video.mkv");
    writeBytes(video, {0x1A, 0x45, 0xDF, 0xA3});
    std::filesystem::resize_file(video, kHuge);
    EXPECT_EQ(PictureProbe::detectFormat(video), 0);

    // A TGA recognised by its footer at the very end.
    std::vector<std::uint8_t> tga = tgaBytes();
    const std::string tgaPath = dir.file("big.tga");
    // Only the 18 header bytes go in. The pixels and the footer are left out so that the footer
    // can be put at the new end.
    writeBytes(tgaPath, std::vector<std::uint8_t>(tga.begin(), tga.begin() + 18));
    // Three edges long, so the start and the end are read apart from each other and the middle
    // belongs to neither.
    std::filesystem::resize_file(tgaPath, 3 * PictureProbe::kEdgeBytes);
    {
        // Opened for reading as well, because opening for output alone would empty the file.
        std::fstream f(tgaPath, std::ios::in | std::ios::out | std::ios::binary);
        // The footer is 8 zero bytes, 17 characters of signature and a closing zero, 26 bytes in
        // all.
        f.seekp(static_cast<std::streamoff>(3 * PictureProbe::kEdgeBytes - 26));
        f.write(reinterpret_cast<const char*>(tga.data() + tga.size() - 26), 26);
    }
    EXPECT_EQ(PictureProbe::detectFormat(tgaPath), 14);
}

} // namespace
