#include "settings/DefaultOutputFolder.h"

#include "platform/folders/UserFolders.h"

#include <filesystem>
#include <system_error>

namespace settings {

namespace {

std::string defaultOutputPath() {
    return platform::picturesFolder() + "/Lumetra Pro";
}

} // namespace

std::string GetDefaultOutputFolder() {
    const std::string folder = defaultOutputPath();
    // The whole path: an account without a pictures folder would otherwise
    // skip every picture written here.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::string GetFolderDisplayName() {
    const std::string profile = platform::profileFolder();
    const std::string folder = defaultOutputPath();
    // Only a folder strictly inside the profile has a shorter name; cutting
    // the profile's length off any other path would give a wrong one.
    if (profile != "/" && folder.size() > profile.size() + 1 &&
        folder.compare(0, profile.size(), profile) == 0 && folder[profile.size()] == '/')
        return folder.substr(profile.size() + 1);
    return folder;
}

std::string DefaultOutputFolderPath() {
    return defaultOutputPath();
}

} // namespace settings
