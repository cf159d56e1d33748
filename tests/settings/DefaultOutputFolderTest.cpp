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

TEST_F(DefaultOutputFolderTest, LumetraProInThePicturesFolderCreatedWithItsParents) {
    // A fresh account: neither the pictures folder nor the one the
    // user-dirs file names exist yet.
    const struct {
        const char* userDirs;
        const char* relative;
    } cases[] = {
        {nullptr, "Pictures/Lumetra Pro"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder/Eigene\"", "Bilder/Eigene/Lumetra Pro"},
    };
    for (const auto& c : cases) {
        if (c.userDirs)
            setPictures(c.userDirs);
        const std::string expected = dir.str() + "/" + c.relative;
        EXPECT_EQ(settings::GetDefaultOutputFolder(), expected);
        EXPECT_TRUE(std::filesystem::is_directory(expected)) << expected;
        EXPECT_EQ(settings::GetDefaultOutputFolder(), expected) << "an existing folder is fine";
    }
}

TEST_F(DefaultOutputFolderTest, FolderThatCannotBeMadeIsStillTheAnswer) {
    // A file where the pictures folder should be: nothing can be created,
    // and the path is returned all the same (the batch reports the writes).
    writeFile(dir.str() + "/Pictures", "not a folder");
    EXPECT_EQ(settings::GetDefaultOutputFolder(), dir.str() + "/Pictures/Lumetra Pro");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "Pictures"));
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
