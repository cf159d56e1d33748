#pragma once
// The folder picker behind every "Browse" button of a destination folder.

#include <string>

namespace platform {
class UserInterface;
}

namespace dialogs {

/// Shows the folder picker titled "Pick a Directory" (string 420), opening
/// at `folder` when that is an existing folder, else at the home folder.
/// When the user picks a folder its path goes into `folder` without a
/// trailing slash (except "/") and the result is true; a cancel, or a choice
/// that is not a local folder path, leaves `folder` as it was and gives false.
bool pickFolder(platform::UserInterface& ui, std::string& folder);

} // namespace dialogs
