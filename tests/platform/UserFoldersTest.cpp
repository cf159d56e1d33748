/*
 * Checks how the user's folders follow from HOME, XDG_CONFIG_HOME and the file user-dirs.dirs.
 * Each test points both variables at values of its own before asking, so the account that runs the
 * tests does not matter.
 */
#include "platform/folders/UserFolders.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace {

struct Case {
    const char* name;
    const char* userDirs;  // content of user-dirs.dirs, nullptr for no file
    const char* pictures;  // expected, relative to $HOME unless absolute
};

class UserFoldersTest : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(UserFoldersTest, PicturesFolderFollowsUserDirs) {
    const Case& c = GetParam();
    TempDir home;
    // The guards are declared after home and so are destroyed before it.
    ScopedEnv h("HOME", home.str());
    ScopedEnv x("XDG_CONFIG_HOME", home.str() + "/cfg");
    // For nullptr not even the cfg folder is made, so a missing folder must be handled like a
    // missing file.
    if (c.userDirs) {
        std::filesystem::create_directories(home.path() / "cfg");
        std::ofstream(home.file("cfg/user-dirs.dirs")) << c.userDirs;
    }
    // "Bilder" becomes a path below the temporary home, while "/srv/photos" is compared as it
    // stands.
    const std::string expected = c.pictures[0] == '/' ? c.pictures : home.str() + "/" + c.pictures;
    EXPECT_EQ(platform::picturesFolder(), expected);
}

// Values that are relative or lack the closing quote fall back to Pictures, and an absolute path
// loses its trailing slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserFoldersTest,
    ::testing::Values(Case{"NoFile", nullptr, "Pictures"},
                      Case{"HomeRelative", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder"},
                      Case{"Absolute", "# comment\nXDG_PICTURES_DIR=\"/srv/photos/\"\n", "/srv/photos"},
                      Case{"DisabledMeansDefault", "XDG_PICTURES_DIR=\"$HOME/\"\n", "Pictures"},
                      Case{"RelativeIgnored", "XDG_PICTURES_DIR=\"photos\"\n", "Pictures"},
                      Case{"OtherKeysOnly", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "Pictures"},
                      Case{"Unterminated", "XDG_PICTURES_DIR=\"$HOME/Bilder\n", "Pictures"},
                      Case{"Blanks", "XDG_PICTURES_DIR=\"$HOME/My Pictures\"\n", "My Pictures"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserFoldersBasics, ProfileAndConfigFollowTheEnvironment) {
    TempDir home;
    // The slash at the end must not reach the results, or they would hold "//".
    ScopedEnv h("HOME", home.str() + "/");
    // A relative XDG_CONFIG_HOME does not count, so .config below HOME is used.
    ScopedEnv x("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(platform::profileFolder(), home.str());
    EXPECT_EQ(platform::configFolder(), home.str() + "/.config");
    EXPECT_EQ(platform::documentsFolder(), home.str() + "/Documents");
}
