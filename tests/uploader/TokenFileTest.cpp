/*
 * Exercises the token file on a real file system, with each test working in its own temporary
 * folder. Tokens are written and read back while permissions, directory entries and stderr are
 * inspected from outside. A parameterized test hands Read() paths that must yield no token, each
 * built by a small function, and checks that an ordinary file beside them still works. The umask
 * and the captured stderr belong to the whole process, so they are restored or released within the
 * test that changes them.
 */
#include "uploader/TokenFile.h"

#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::TempDir;

// lstat looks at the path itself, so a symbolic link would show its own mode and not that of its
// target. The mask keeps the permission bits together with setuid, setgid and sticky.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The umask holds for the whole process. Restoring it in the destructor also covers a test that an
// ASSERT leaves early.
class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(TokenFileTest, WritesAFileOnlyTheUserMayReadWhateverTheUmask) {
    TempDir dir;
    // With a mask of 0 the system takes no bits away, so 0600 and 0700 below must come from the
    // code itself. Under a common mask of 022, too wide a mode could go unnoticed.
    const UmaskGuard open(0);
    const tessaport::TokenFile file(dir.file("sub/folder/token"));
    ASSERT_TRUE(file.Write("72157-token"));
    EXPECT_EQ(modeOf(file.path()), 0600u);
    EXPECT_EQ(modeOf(dir.file("sub/folder")), 0700u);
    EXPECT_EQ(file.Read(), "72157-token");
    // Replaced, not appended; no temporary file left behind.
    ASSERT_TRUE(file.Write("72157-other"));
    EXPECT_EQ(file.Read(), "72157-other");
    // Counts the entries of the folder: just the token file, after two writes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("sub/folder")),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(file.Remove());
    EXPECT_EQ(file.Read(), std::nullopt);
    // Removing a file that is already gone counts as success.
    EXPECT_TRUE(file.Remove());
}

// The path is made only when the test runs, because it depends on that test's temporary folder.
struct RefusedCase {
    const char* name;
    std::function<std::string(const TempDir&)> make; ///< returns the path
};

class TokenFileRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// None of these blocks, grows without end or is followed elsewhere.
TEST_P(TokenFileRefusedTest, GivesNoToken) {
    TempDir dir;
    // A valid token with the right mode. The link case points to it, so a refusal there is due to
    // the link and not to the content. Reading it directly afterwards also shows that the line end
    // is cut off.
    std::ofstream(dir.file("real")) << "72157-token\n";
    ::chmod(dir.file("real").c_str(), 0600);
    EXPECT_EQ(tessaport::TokenFile(GetParam().make(dir)).Read(), std::nullopt);
    EXPECT_EQ(tessaport::TokenFile(dir.file("real")).Read(), "72157-token");
}

INSTANTIATE_TEST_SUITE_P(
    Files, TokenFileRefusedTest,
    ::testing::Values(RefusedCase{"SymbolicLink",
                                  [](const TempDir& dir) {
                                      std::filesystem::create_symlink(dir.file("real"), dir.file("link"));
                                      return dir.file("link");
                                  }},
                      RefusedCase{"Folder",
                                  [](const TempDir& dir) {
                                      std::filesystem::create_directory(dir.file("folder"));
                                      return dir.file("folder");
                                  }},
                      RefusedCase{"Fifo",
                                  [](const TempDir& dir) {
                                      // Nobody writes to this pipe, so an ordinary blocking open
                                      // for reading would hang here.
                                      EXPECT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
                                      return dir.file("fifo");
                                  }},
                      RefusedCase{"DevZero", [](const TempDir&) { return std::string("/dev/zero"); }},
                      RefusedCase{"TooLarge",
                                  [](const TempDir& dir) {
                                      // One byte over the limit, the smallest size that must be
                                      // refused.
                                      std::ofstream(dir.file("huge"))
                                          << std::string(tessaport::TokenFile::kMaxBytes + 1, 'x');
                                      return dir.file("huge");
                                  }},
                      RefusedCase{"OnlyALineEnd",
                                  [](const TempDir& dir) {
                                      // Once the line end is cut off nothing is left, and that
                                      // must count as no token, not as an empty one.
                                      std::ofstream(dir.file("empty")) << "\n";
                                      return dir.file("empty");
                                  }},
                      RefusedCase{"AnotherUsersFile",
                                  [](const TempDir& dir) {
                                      std::ofstream(dir.file("theirs")) << "72157-theirs\n";
                                      // As root the file can be given away;
                                      // otherwise a system file stands in.
                                      if (::chown(dir.file("theirs").c_str(), 65534, 65534) != 0)
                                          return std::string("/etc/hostname");
                                      return dir.file("theirs");
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TokenFileTest, FileOthersMayReadIsMadePrivateBeforeUseAndStderrSaysSo) {
    TempDir dir;
    // Readable by group and others, open to the group only, and writable but not readable by
    // others: any of these rights must lead to the repair and the message.
    for (const mode_t mode : {0644, 0660, 0602}) {
        SCOPED_TRACE(mode);
        // Opening an existing file keeps its mode, which the previous pass left at 0600, so the
        // mode is set anew in each pass.
        std::ofstream(dir.file("token")) << "72157-token\n";
        ASSERT_EQ(::chmod(dir.file("token").c_str(), mode), 0);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(tessaport::TokenFile(dir.file("token")).Read(), "72157-token");
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(modeOf(dir.file("token")), 0600u);
        EXPECT_NE(said.find(dir.file("token") + " could be read by other users; it is now private"),
                  std::string::npos)
            << said;
        // The message names the path but must not show the token.
        EXPECT_EQ(said.find("72157-token"), std::string::npos);
    }
    // A private file is used without a word.
    ::testing::internal::CaptureStderr();
    // The last pass of the loop left the file at 0600, so there is nothing to repair.
    EXPECT_EQ(tessaport::TokenFile(dir.file("token")).Read(), "72157-token");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(TokenFileTest, WriteReplacesALinkAndMakesAnOpenFilePrivate) {
    TempDir dir;
    std::ofstream(dir.file("elsewhere")) << "not a token\n";
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("token"));
    const tessaport::TokenFile file(dir.file("token"));
    ASSERT_TRUE(file.Write("72157-token"));
    // The link itself must be replaced. Writing through it would have put the token into the other
    // file, whose line is checked below.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("token")));
    EXPECT_EQ(file.Read(), "72157-token");
    std::ifstream other(dir.file("elsewhere"));
    std::string line;
    std::getline(other, line);
    EXPECT_EQ(line, "not a token");

    ASSERT_EQ(::chmod(dir.file("token").c_str(), 0644), 0);
    // The file is open to others at this point. Write must not keep the mode of the file it
    // replaces.
    ASSERT_TRUE(file.Write("72157-other"));
    EXPECT_EQ(modeOf(dir.file("token")), 0600u);
}

TEST(TokenFileTest, WriteFailsCleanlyWhereNoFolderCanBeMade) {
    TempDir dir;
    std::ofstream(dir.file("blocker")) << "a file, not a folder";
    // The parent of this path is an ordinary file, so no folder can be created there, whoever runs
    // the test.
    const tessaport::TokenFile file(dir.file("blocker/token"));
    EXPECT_FALSE(file.Write("72157-token"));
    EXPECT_EQ(file.Read(), std::nullopt);
    // Only the blocking file is left; the failed write leaves no temporary file beside it.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1);
}

} // namespace
