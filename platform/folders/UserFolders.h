#pragma once
// The user's special folders, from the XDG user directories.
// All paths are UTF-8 without a trailing slash.

#include <string>

namespace platform {

/// $HOME, else the password database's home folder.
std::string profileFolder();
/// $XDG_CONFIG_HOME, else the profile's ".config".
std::string configFolder();
/// XDG_PICTURES_DIR from user-dirs.dirs, else the profile's "Pictures".
std::string picturesFolder();
/// XDG_DOCUMENTS_DIR from user-dirs.dirs, else the profile's "Documents".
std::string documentsFolder();

} // namespace platform
