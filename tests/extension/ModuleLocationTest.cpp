/*
 * Checks how the folder of a file path is formed, always with a final slash, and that the running
 * code finds its own folder.
 */
#include "extension/ModuleLocation.h"

#include <filesystem>
#include <gtest/gtest.h>

using extension::ModuleLocation;

TEST(ModuleLocationTest, FolderOfAFile) {
    // A relative file is placed below the current folder, while an empty one stays empty.
    const std::string cwd = std::filesystem::current_path().string();
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/lib/lumetra/libquorvix.so.2", "/usr/lib/lumetra/"},
        {"/libquorvix.so", "/"},
        {"/opt/a b/\"c\"/lib.so", "/opt/a b/\"c\"/"},
        {"lib/libquorvix.so", cwd + "/lib/"},
        {"", ""},
    };
    for (const auto& [file, folder] : cases)
        EXPECT_EQ(ModuleLocation::folderOf(file), folder) << file;
}

TEST(ModuleLocationTest, ThisCodeLivesInTheTestProgram) {
    // Linked statically here, the code's file is the test program itself.
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    // parent_path drops the final slash, so it is put back.
    EXPECT_EQ(ModuleLocation::folder(), self.parent_path().string() + "/");
}
