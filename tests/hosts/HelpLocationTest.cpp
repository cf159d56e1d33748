/*
 * Checks how the folder with the help pages is found from the program's folder, and how its path
 * is recorded in the fixture's registry hive. Recorded values are read back through RegistryKey,
 * independently of HelpLocation.
 */
#include "hosts/quorvix/HelpLocation.h"

#include "platform/registry/RegistryKey.h"
#include "settings/SettingsFixture.h"

#include <filesystem>
#include <gtest/gtest.h>

using hosts::HelpLocation;

namespace {

class HelpLocationTest : public testing_support::SettingsFixture {
protected:
    static std::string appPath() {
        const auto key = platform::RegistryKey::openForReading(platform::Hive::CurrentUser,
                                                               "Software\\Norvane\\Lumetra Pro\\2.5");
        // A missing key gives a marker, so a test can tell "never recorded" from an empty value.
        return key ? key->readText("AppPath", 260) : "<no root>";
    }
};

TEST_F(HelpLocationTest, ShareFolderBesideTheProgramsFolder) {
    std::filesystem::create_directories(dir.path() / "bin");
    // The folder alone is not enough: the result stays empty until index.html exists.
    EXPECT_EQ(HelpLocation::appFolder(dir.file("bin")), "") << "no pages installed";
    writeFile(dir.file("share/lumetra-pro/Help/index.html"), "<html></html>");
    EXPECT_EQ(HelpLocation::appFolder(dir.file("bin")), dir.file("share/lumetra-pro"));
    EXPECT_EQ(HelpLocation::appFolder(""), "");
}

TEST_F(HelpLocationTest, RecordsAppPathOnlyWhenItChanges) {
    EXPECT_FALSE(HelpLocation::record(""));
    EXPECT_EQ(appPath(), "<no root>");
    EXPECT_TRUE(HelpLocation::record("/opt/lumetra/share/lumetra-pro"));
    EXPECT_EQ(appPath(), "/opt/lumetra/share/lumetra-pro");

    const auto hive = dir.str() + "/config/lumetra-pro/HKEY_CURRENT_USER.reg";
    const auto written = std::filesystem::last_write_time(hive);
    // A rewrite within the clock's resolution could leave the same time. Moving it back an hour
    // makes any rewrite visible.
    std::filesystem::last_write_time(hive, written - std::chrono::hours(1));
    EXPECT_TRUE(HelpLocation::record("/opt/lumetra/share/lumetra-pro"));
    EXPECT_EQ(std::filesystem::last_write_time(hive), written - std::chrono::hours(1))
        << "unchanged, not rewritten";

    EXPECT_TRUE(HelpLocation::record("/usr/share/lumetra-pro"));
    EXPECT_EQ(appPath(), "/usr/share/lumetra-pro");
    // The path has 301 characters, over the 260 that appPath reads. It is refused and the earlier
    // value stays.
    EXPECT_FALSE(HelpLocation::record("/" + std::string(300, 'x'))) << "longer than Help can read back";
    EXPECT_EQ(appPath(), "/usr/share/lumetra-pro");
}

TEST(HelpLocationProgramTest, ProgramFolderIsTheTestsFolder) {
    EXPECT_EQ(HelpLocation::programFolder(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

} // namespace
