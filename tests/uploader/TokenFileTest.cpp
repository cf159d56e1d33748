#include "uploader/TokenFile.h"

#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::TempDir;

mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(TokenFileTest, WritesAFileOnlyTheUserMayReadWhateverTheUmask) {
    TempDir dir;
    const UmaskGuard open(0);
    const tessaport::TokenFile file(dir.file("sub/folder/token"));
    ASSERT_TRUE(file.Write("72157-token"));
    EXPECT_EQ(modeOf(file.path()), 0600u);
    EXPECT_EQ(modeOf(dir.file("sub/folder")), 0700u);
    EXPECT_EQ(file.Read(), "72157-token");
    // Replaced, not appended; no temporary file left behind.
    ASSERT_TRUE(file.Write("72157-other"));
    EXPECT_EQ(file.Read(), "72157-other");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("sub/folder")),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(file.Remove());
    EXPECT_EQ(file.Read(), std::nullopt);
    EXPECT_TRUE(file.Remove());
}

TEST(TokenFileTest, RefusesWhatItDidNotWrite) {
    TempDir dir;
    std::ofstream(dir.file("real")) << "72157-token\n";
    std::filesystem::create_symlink(dir.file("real"), dir.file("link"));
    EXPECT_EQ(tessaport::TokenFile(dir.file("link")).Read(), std::nullopt);
    std::filesystem::create_directory(dir.file("folder"));
    EXPECT_EQ(tessaport::TokenFile(dir.file("folder")).Read(), std::nullopt);
    std::ofstream(dir.file("huge")) << std::string(100000, 'x');
    EXPECT_EQ(tessaport::TokenFile(dir.file("huge")).Read(), std::nullopt);
    std::ofstream(dir.file("empty")) << "\n";
    EXPECT_EQ(tessaport::TokenFile(dir.file("empty")).Read(), std::nullopt);
    EXPECT_EQ(tessaport::TokenFile(dir.file("real")).Read(), "72157-token");
}

TEST(TokenFileTest, WriteFailsCleanlyWhereNoFolderCanBeMade) {
    TempDir dir;
    std::ofstream(dir.file("blocker")) << "a file, not a folder";
    const tessaport::TokenFile file(dir.file("blocker/token"));
    EXPECT_FALSE(file.Write("72157-token"));
    EXPECT_EQ(file.Read(), std::nullopt);
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1);
}

} // namespace
