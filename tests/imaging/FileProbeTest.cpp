/*
 * Checks what FileProbe reports about a path: the format judged from content, the size, the first
 * bytes, and the error with the system's errno when opening fails. The cases go from small files
 * of each format through pipes, folders and devices to missing, unreadable and very large files.
 * Format numbers are written out as plain integers, 0 meaning not recognised. Probes that could
 * block run in a child process with a time limit, and the permission check needs root to set up.
 */
#include "imaging/io/FileProbe.h"

#include "OddFiles.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "extension/PictureFiles.h"
#include "imaging/codecs/FormatDetection.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using imaging::FileProbe;
using namespace testing_support;

namespace {

struct ProbeCase {
    // Serves as the file's stem and as the test's name, so it may hold only letters, digits and
    // underscores, and must be unique.
    const char* name;
    std::vector<std::uint8_t> bytes;
    int format;
};

class FileProbeContents : public testing::TestWithParam<ProbeCase> {
protected:
    TempDir dir;
};

TEST_P(FileProbeContents, RecognisesByContentNotByName) {
    const ProbeCase& c = GetParam();
    // The names say nothing true about the content.
    const std::string path = dir.file(std::string(c.name) + ".doc");
    writeBytes(path, c.bytes);
    const FileProbe probe = FileProbe::open(path);
    EXPECT_EQ(probe.error, platform::FileError::None);
    EXPECT_EQ(probe.format, c.format);
    EXPECT_EQ(probe.size, c.bytes.size());
    // These files are smaller than the head buffer, so the head is the whole file.
    EXPECT_EQ(probe.head, c.bytes);
    // The edges alone give the judgement the whole content gives.
    EXPECT_EQ(probe.format, imaging::FormatDetection::guess(c.bytes));
}

// A valid GIF signature that must still give 0: the format is not among those detected.
std::vector<std::uint8_t> gifBytes() {
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
}

// The hand-written headers are as short as detection allows. The TIFF ends where its first
// directory would start, and the WebP states a RIFF size of 30 although only 20 bytes follow in
// all. The HEIC and AVIF boxes state their true lengths, 24 and 20.
INSTANTIATE_TEST_SUITE_P(Contents, FileProbeContents,
                         testing::Values(ProbeCase{"jpeg", jpegBytes(), 3}, ProbeCase{"png", pngBytes(), 4},
                                         ProbeCase{"bmp", bmpBytes(), 1}, ProbeCase{"tga", tgaBytes(), 14},
                                         ProbeCase{"tiff", {'I', 'I', 42, 0, 8, 0, 0, 0}, 6},
                                         ProbeCase{"webp", {'R', 'I', 'F', 'F', 30, 0, 0, 0, 'W', 'E', 'B', 'P',
                                                            'V', 'P', '8', 'L', 0, 0, 0, 0}, 15},
                                         ProbeCase{"heic", {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0,
                                                            0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'}, 16},
                                         ProbeCase{"avif", {0, 0, 0, 20, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f', 0, 0,
                                                            0, 0, 'm', 'i', 'f', '1'}, 17},
                                         ProbeCase{"text", textBytes(), 0}, ProbeCase{"gif", gifBytes(), 0},
                                         ProbeCase{"empty", {}, 0}),
                         [](const testing::TestParamInfo<ProbeCase>& info) {
                             return std::string(info.param.name);
                         });

class FileProbeOddFiles : public testing::TestWithParam<OddFile> {};

// A plain open of a FIFO waits for a writer, and reading /dev/zero to its end never finishes. The
// child's time limit turns such a hang into a failure instead of stalling the whole run.
TEST_P(FileProbeOddFiles, AreRefusedAtOnceWithTheirCause) {
    TempDir dir;
    const std::string path = dir.file("picture.jpg");
    ASSERT_TRUE(makeOddFile(GetParam(), path));
    const int status = runInChildWithin(10, [&] {
        const FileProbe probe = FileProbe::open(path);
        const auto expected = GetParam() == OddFile::Folder ? platform::FileError::IsFolder
                                                            : platform::FileError::NotRegularFile;
        // The checks are folded into one result for the child to return. No descriptor may be kept
        // for a refused file, and detectFormat must come back as well, since it takes the path by
        // itself.
        return probe.error == expected && !probe.fd && probe.format == 0 &&
               FileProbe::detectFormat(path) == 0;
    });
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileProbeOddFiles,
                         testing::Values(OddFile::Fifo, OddFile::Folder, OddFile::DevZero),
                         [](const auto& info) { return std::string(oddFileName(info.param)); });

TEST(FileProbeFiles, MissingFilesAreNotPictures) {
    TempDir dir;
    EXPECT_EQ(FileProbe::open(dir.file("missing.jpg")).error, platform::FileError::NotFound);
    // An empty path counts as not recognised.
    EXPECT_EQ(FileProbe::detectFormat(""), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.jpg"))) << "probing never creates the file";
}

// What stops a probe comes with the system's own reason, for messages in
// its words; a file of another kind has none.
TEST(FileProbeFiles, AFailedProbeKeepsTheSystemsReason) {
    TempDir dir;
    writeBytes(dir.file("plain.jpg"), jpegBytes());
    std::filesystem::create_directories(dir.file("folder"));
    // Two system errors lead to NotFound: ENOENT for a missing name and ENOTDIR where a regular
    // file stands in place of a folder. The folder case expects 0 because the refusal comes from
    // the kind of file, not from a failed call.
    struct Case {
        const char* name;
        std::string path;
        platform::FileError error;
        int systemError;
    } cases[] = {
        {"missing", dir.file("missing.jpg"), platform::FileError::NotFound, ENOENT},
        {"below a file", dir.file("plain.jpg") + "/x.jpg", platform::FileError::NotFound, ENOTDIR},
        {"folder", dir.file("folder"), platform::FileError::IsFolder, 0},
        {"readable", dir.file("plain.jpg"), platform::FileError::None, 0},
    };
    for (const Case& c : cases) {
        const FileProbe probe = FileProbe::open(c.path);
        EXPECT_EQ(probe.error, c.error) << c.name;
        EXPECT_EQ(probe.systemError, c.systemError) << c.name;
    }
    // The table above has already been checked here, so without root only the permission part is
    // skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to make";
    const std::string secret = dir.file("secret.jpg");
    // The folder is opened to everyone and the file to its owner alone. The EACCES then comes from
    // the picture itself and not from a folder that cannot be entered.
    writeBytes(secret, jpegBytes());
    ::chmod(dir.str().c_str(), 0755);
    ::chmod(secret.c_str(), 0600);
    EXPECT_EQ(runUnprivileged([&secret] {
                  const FileProbe probe = FileProbe::open(secret);
                  return probe.error == platform::FileError::PermissionDenied && probe.systemError == EACCES ? 0
                                                                                                             : 1;
              }),
              0);
}

TEST(FileProbeFiles, LargeFilesAreJudgedByTheirEnds) {
    // Sparse files: gigabytes long on paper, nothing on disk or in memory.
    TempDir dir;
    // 6 GiB is 6,442,450,944 bytes, more than 32 bits can hold, so a size cut to 32 bits would
    // show.
    constexpr std::uintmax_t kHuge = 6ull << 30;
    const std::string jpeg = dir.file("big.jpg");
    writeBytes(jpeg, jpegBytes());
    std::filesystem::resize_file(jpeg, kHuge);
    const FileProbe probe = FileProbe::open(jpeg);
    EXPECT_EQ(probe.format, 3);
    EXPECT_EQ(probe.size, kHuge);
    // The head stops at its fixed limit however long the file is.
    EXPECT_EQ(probe.head.size(), FileProbe::kHeadBytes);

    const std::string video = dir.file("video.mkv");
    writeBytes(video, {0x1A, 0x45, 0xDF, 0xA3});
    std::filesystem::resize_file(video, kHuge);
    EXPECT_EQ(FileProbe::detectFormat(video), 0);

    // A TGA recognised by its footer at the very end.
    std::vector<std::uint8_t> tga = tgaBytes();
    const std::string tgaPath = dir.file("big.tga");
    // Three heads long, so the footer lies well beyond the first bytes and is found only if the
    // end is read too.
    constexpr std::uintmax_t kLength = 3 * FileProbe::kHeadBytes;
    // Only the 18-byte header is written. The resize fills the rest with zeros, and the 26-byte
    // footer is then put over the last bytes.
    writeBytes(tgaPath, std::vector<std::uint8_t>(tga.begin(), tga.begin() + 18));
    std::filesystem::resize_file(tgaPath, kLength);
    {
        // Opening for reading as well as writing keeps the content; writing alone would truncate
        // the file. The block's end closes the stream, so the footer is in the file before the
        // probe.
        std::fstream f(tgaPath, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(kLength - 26));
        f.write(reinterpret_cast<const char*>(tga.data() + tga.size() - 26), 26);
    }
    EXPECT_EQ(FileProbe::detectFormat(tgaPath), 14);
}

} // namespace
