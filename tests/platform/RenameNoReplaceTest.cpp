/*
 * Runs two ways of renaming without overwriting, renameNoReplace and linkThenUnlink, through the
 * same tests, so both must behave alike. Each test calls the function held in its parameter,
 * compares the result with 0 or an errno code and then looks at the files themselves, in a TempDir
 * that belongs to that test alone.
 */
#include "platform/fs/RenameNoReplace.h"

#include "TempDir.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

using testing_support::TempDir;

namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using RenameCall = int (*)(const std::string&, const std::string&);

struct RenameWay {
    const char* label;
    RenameCall call;
};

class RenameWays : public ::testing::TestWithParam<RenameWay> {
protected:
    TempDir dir;
};

TEST_P(RenameWays, MovesTheFileToAFreeName) {
    writeText(dir.file("a.jpg"), "picture a");
    ASSERT_EQ(GetParam().call(dir.file("a.jpg"), dir.file("b.jpg")), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.jpg")));
    EXPECT_EQ(readText(dir.file("b.jpg")), "picture a");
}

TEST_P(RenameWays, RefusesAnExistingTargetAndTouchesNeither) {
    writeText(dir.file("a.jpg"), "picture a");
    writeText(dir.file("b.jpg"), "picture b");
    EXPECT_EQ(GetParam().call(dir.file("a.jpg"), dir.file("b.jpg")), EEXIST);
    // The two files hold different texts, so an overwrite or a swap would show.
    EXPECT_EQ(readText(dir.file("a.jpg")), "picture a");
    EXPECT_EQ(readText(dir.file("b.jpg")), "picture b");
}

TEST_P(RenameWays, HardLinksOfOneFileStayTwoNames) {
    writeText(dir.file("a.jpg"), "picture a");
    // Plain POSIX rename() reports success and does nothing when both names are links to one file.
    // Here the caller must hear EEXIST instead, and the source name must stay.
    std::filesystem::create_hard_link(dir.file("a.jpg"), dir.file("A.JPG"));
    EXPECT_EQ(GetParam().call(dir.file("a.jpg"), dir.file("A.JPG")), EEXIST);
    EXPECT_TRUE(std::filesystem::exists(dir.file("a.jpg")));
}

TEST_P(RenameWays, MissingSourceGivesItsReason) {
    EXPECT_EQ(GetParam().call(dir.file("none.jpg"), dir.file("b.jpg")), ENOENT);
    // A failed call must not leave a target behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.jpg")));
}

INSTANTIATE_TEST_SUITE_P(Both, RenameWays,
                         ::testing::Values(RenameWay{"RenameNoReplace", platform::renameNoReplace},
                                           RenameWay{"LinkThenUnlink", platform::linkThenUnlink}),
                         [](const ::testing::TestParamInfo<RenameWay>& info) { return info.param.label; });

} // namespace
