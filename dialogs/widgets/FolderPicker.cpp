/*
 * Turns the folder dialog's answer into a path without trailing slashes, and changes the caller's
 * string only after that answer has passed the checks.
 */
#include "dialogs/widgets/FolderPicker.h"

#include "platform/folders/UserFolders.h"
#include "platform/ui/UserInterface.h"
#include "settings/LoadLocalizedString.h"

#include <filesystem>
#include <system_error>

namespace dialogs {

bool pickFolder(platform::UserInterface& ui, std::string& folder) {
    std::error_code ec;
    // With an error_code, a path that can't be examined counts as no folder instead of throwing.
    const std::string start =
        !folder.empty() && std::filesystem::is_directory(folder, ec) ? folder : platform::profileFolder();
    std::optional<std::string> chosen =
        ui.pickFolder(settings::LoadLocalizedString(settings::strings::kPickDirectory), start);
    // Only a local absolute path can be written into.
    if (!chosen || chosen->empty() || chosen->front() != '/')
        return false;
    std::string path = std::move(*chosen);
    // "/photos//" becomes "/photos"; the size test keeps "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    folder = std::move(path);
    return true;
}

} // namespace dialogs
