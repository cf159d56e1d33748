#pragma once
// A throwaway user for settings tests: HOME, XDG_CONFIG_HOME and the
// settings folder all below a fresh temporary folder.

#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace testing_support {

class SettingsFixture : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv home{"HOME", dir.str()};
    ScopedEnv xdg{"XDG_CONFIG_HOME", dir.str() + "/config"};
    ScopedEnv settings{"LUMETRA_PRO_CONFIG_DIR", dir.str() + "/config/lumetra-pro"};

    static std::string readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void writeFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
};

} // namespace testing_support
