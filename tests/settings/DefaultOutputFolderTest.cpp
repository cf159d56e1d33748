#include "settings/DefaultOutputFolder.h"

#include "SettingsFixture.h"

#include <gtest/gtest.h>

namespace {

class DefaultOutputFolderTest : public testing_support::SettingsFixture {
protected:
    void setPictures(const std::string& line) {
        writeFile(dir.str() + "/config/user-dirs.dirs", line + "\n");
    }
};

} // namespace

TEST_F(DefaultOutputFolderTest, LumetraProInThePicturesFolderCreatedOneLevel) {
    std::filesystem::create_directories(dir.path() / "Pictures");
    const std::string expected = dir.str() + "/Pictures/Lumetra Pro";
    EXPECT_EQ(settings::GetDefaultOutputFolder(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    EXPECT_EQ(settings::GetDefaultOutputFolder(), expected) << "an existing folder is fine";

    setPictures("XDG_PICTURES_DIR=\"$HOME/Bilder/Eigene\"");
    EXPECT_EQ(settings::GetDefaultOutputFolder(), dir.str() + "/Bilder/Eigene/Lumetra Pro");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Bilder")) << "only the last level is made";
}

TEST_F(DefaultOutputFolderTest, DisplayNameIsRelativeToTheProfile) {
    const struct {
        const char* userDirs;
        std::string expected;
    } cases[] = {
        {nullptr, "Pictures/Lumetra Pro"},
        {"XDG_PICTURES_DIR=\"$HOME/Documents/My Pictures\"", "Documents/My Pictures/Lumetra Pro"},
        {"XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos/Lumetra Pro"},
        // Shares the profile's name as a prefix but lies outside it.
        {"XDG_PICTURES_DIR=\"/PROFILE-other/Pictures\"", "/PROFILE-other/Pictures/Lumetra Pro"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir.str() + "/config/user-dirs.dirs");
        std::string expected = c.expected;
        if (c.userDirs) {
            std::string line = c.userDirs;
            if (const auto at = line.find("/PROFILE"); at != std::string::npos)
                line.replace(at, 8, dir.str());
            if (const auto at = expected.find("/PROFILE"); at != std::string::npos)
                expected.replace(at, 8, dir.str());
            setPictures(line);
        }
        EXPECT_EQ(settings::GetFolderDisplayName(), expected);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Pictures")) << "the display name creates nothing";
}
