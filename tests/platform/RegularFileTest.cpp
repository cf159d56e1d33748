/*
 * Checks how regular files are opened and read: which FileError comes back for a missing path, a
 * pipe, a folder or a device, and how a byte limit bounds the result. The parameterised fixture
 * makes one odd path per case and puts it through both the reading and the opening call; the plain
 * tests write real files into a temporary folder and read them back. Several tests fill an output
 * before the call, so that a changed value proves the call wrote it. The last three cover
 * descriptor ownership, the counting of opens and the access time.
 */
#include "platform/fs/RegularFile.h"

#include "TempDir.h"
#include "Unprivileged.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::FileError;
using testing_support::TempDir;

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// can be read back on the caller's next line.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The label does two jobs: make() picks the kind of file by it, and it becomes the test's name, so
// it must be unique and hold no spaces or punctuation.
struct OddPath {
    const char* label;
    FileError expected;
};

class RegularFileOddPaths : public testing::TestWithParam<OddPath> {
protected:
    // Makes the kind of file the case names and returns its path.
    std::string make(const std::string& label) {
        const std::string path = dir_.file(label);
        if (label == "Fifo")
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else if (label == "Folder")
            std::filesystem::create_directory(path);
        else if (label == "DanglingLink")
            std::filesystem::create_symlink(dir_.file("nowhere"), path);
        else if (label == "Device")
            return "/dev/zero";
        // "Missing" matches no branch and gets here with nothing created, which is just what that
        // case needs.
        return path;
    }
    TempDir dir_;
};

// A pipe without a writer would block a plain open for reading, and /dev/zero never ends, so both
// have to be turned down by their kind and not by what a read of them gives.
TEST_P(RegularFileOddPaths, AreRefusedAtOnceWithTheirCause) {
    const std::string path = make(GetParam().label);
    // Starts with three bytes so that the check for an empty buffer shows that a refused read
    // clears what the caller had in it.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(platform::readRegularFile(path, 1 << 20, bytes), GetParam().expected);
    EXPECT_TRUE(bytes.empty());
    FileError error = FileError::None;
    EXPECT_FALSE(platform::openRegularFile(path, error));
    EXPECT_EQ(error, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegularFileOddPaths,
                         testing::Values(OddPath{"Missing", FileError::NotFound},
                                         OddPath{"DanglingLink", FileError::NotFound},
                                         OddPath{"Fifo", FileError::NotRegularFile},
                                         OddPath{"Folder", FileError::IsFolder},
                                         OddPath{"Device", FileError::NotRegularFile}),
                         [](const auto& info) { return std::string(info.param.label); });

// The limit is inclusive: five bytes pass with a limit of 5 and are TooLarge with 4. The second
// read finds "hello" still in the buffer and must leave it empty, not cut to "hell".
TEST(RegularFile, ReadsWholeFileUpToTheLimitAndRefusesLarger) {
    TempDir dir;
    writeFile(dir.file("a"), "hello");
    std::string text;
    EXPECT_EQ(platform::readRegularFile(dir.file("a"), 5, text), FileError::None);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(platform::readRegularFile(dir.file("a"), 4, text), FileError::TooLarge);
    EXPECT_TRUE(text.empty());
    writeFile(dir.file("empty"), "");
    EXPECT_EQ(platform::readRegularFile(dir.file("empty"), 0, text), FileError::None);
    EXPECT_TRUE(text.empty());
}

TEST(RegularFile, AFileLongerThanItsStatSizeStillStopsAtTheLimit) {
    // Files of /proc say they are empty and then give as much as a file that
    // grew while it was read; the limit holds all the same.
    struct stat st {};
    // These three checks guard the premise: were the file not regular, or its reported size not 0,
    // the reads below would no longer show that the limit works without a true size.
    ASSERT_EQ(::stat("/proc/self/status", &st), 0);
    ASSERT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(st.st_size, 0);
    std::string text;
    EXPECT_EQ(platform::readRegularFile("/proc/self/status", 16, text), FileError::TooLarge);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(platform::readRegularFile("/proc/self/status", 1 << 20, text), FileError::None);
    EXPECT_NE(text.find("Name:"), std::string::npos);
}

TEST(RegularFile, PrefixSaysWhetherItWasTheWholeFile) {
    TempDir dir;
    writeFile(dir.file("a"), "abcdef");
    std::vector<std::uint8_t> bytes;
    // Starts as true, so the false expected after the first read must come from the call.
    bool complete = true;
    EXPECT_EQ(platform::readRegularFilePrefix(dir.file("a"), 4, bytes, complete), FileError::None);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcd");
    EXPECT_FALSE(complete);
    // A limit equal to the file's size is the edge: all 6 bytes are there and the prefix must
    // count as complete, although the limit was reached.
    EXPECT_EQ(platform::readRegularFilePrefix(dir.file("a"), 6, bytes, complete), FileError::None);
    EXPECT_TRUE(complete);
    EXPECT_EQ(bytes.size(), 6u);
    // With SIZE_MAX, a reader that asked for one byte more than the limit would wrap round to 0,
    // and one that reserved the whole limit ahead would run out of memory.
    EXPECT_EQ(platform::readRegularFilePrefix(dir.file("a"), SIZE_MAX, bytes, complete), FileError::None);
    EXPECT_TRUE(complete);
}

TEST(RegularFile, FollowsSymbolicLinks) {
    TempDir dir;
    writeFile(dir.file("target"), "x");
    std::filesystem::create_symlink(dir.file("target"), dir.file("link"));
    std::string text;
    EXPECT_EQ(platform::readRegularFile(dir.file("link"), 10, text), FileError::None);
    EXPECT_EQ(text, "x");
}

TEST(RegularFile, UnreadableFileIsPermissionDenied) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempDir dir;
    writeFile(dir.file("secret"), "x");
    ::chmod(dir.file("secret").c_str(), 0);
    std::string text;
    EXPECT_EQ(platform::readRegularFile(dir.file("secret"), 10, text), FileError::PermissionDenied);
}

// Ownership passes with the move: the source turns invalid, so only the target still answers for
// the descriptor when the block ends.
TEST(UniqueFd, ClosesOnceAndMoves) {
    int raw = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(raw, 0);
    {
        platform::UniqueFd a(raw);
        platform::UniqueFd b(std::move(a));
        EXPECT_FALSE(a.valid());
        EXPECT_EQ(b.get(), raw);
    }
    // The number must be closed by now. Nothing may open a file between the block and this check,
    // because the kernel gives out the lowest free number and raw could be valid again.
    EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
}

TEST(RegularFile, OpenWatchCountsOpensByPath) {
    TempDir dir;
    const std::string a = dir.file("a");
    const std::string b = dir.file("b");
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    platform::FileOpenWatch watch;
    std::vector<std::uint8_t> bytes;
    platform::FileError error = platform::FileError::None;
    EXPECT_TRUE(platform::openRegularFile(a, error).valid());
    EXPECT_EQ(platform::readRegularFile(a, 100, bytes), platform::FileError::None);
    EXPECT_FALSE(platform::openRegularFile(dir.file("missing"), error).valid());
    // One open comes from openRegularFile and one from readRegularFile, so the reading call is
    // counted as well.
    EXPECT_EQ(watch.opens(a), 2);
    EXPECT_EQ(watch.opens(b), 0);
    EXPECT_EQ(watch.opens(dir.file("missing")), 1) << "an attempt counts";
    watch.clear();
    EXPECT_EQ(watch.opens(a), 0);
}

// The access time stays as it was for the owner's files; anyone else's file,
// which the system will not read so, is read all the same.
TEST(RegularFile, ReadingLeavesTheAccessTimeAlone) {
    TempDir dir;
    const std::string path = dir.file("photo");
    std::ofstream(path) << "picture bytes";
    // The first entry is the access time, the second the modification time, seven days earlier.
    // Both lie far in the past, so even a file system mounted with relatime would move the access
    // time on an ordinary read.
    const timespec times[2] = {{1589277600, 0}, {1588672800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(platform::readRegularFile(path, 100, bytes), FileError::None);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_atime, 1589277600);
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to make";
    ::chmod(dir.str().c_str(), 0755);
    ::chmod(path.c_str(), 0644);
    // The modes set above let another user enter the folder and read the file. The callback
    // reports success as 0, and 13 is the length of "picture bytes".
    EXPECT_EQ(testing_support::runUnprivileged([&path] {
                  std::vector<std::uint8_t> read;
                  return platform::readRegularFile(path, 100, read) == FileError::None && read.size() == 13
                             ? 0
                             : 1;
              }),
              0);
}

} // namespace
