#pragma once
// The default output folder, "Lumetra Pro" in the user's pictures folder,
// and the short name folder boxes show for it.

#include <string>

namespace settings {

/// The user's pictures folder followed by "/Lumetra Pro". The folder is
/// created when missing, with the pictures folder and any other missing
/// parent; a failure to create it is ignored.
std::string GetDefaultOutputFolder();

/// The default output folder relative to the profile folder ($HOME), e.g.
/// "Pictures/Lumetra Pro"; the full path when it does not lie inside the
/// profile folder. Creates nothing.
std::string GetFolderDisplayName();

/// The path GetDefaultOutputFolder returns, without creating anything: for
/// showing and planning where results would go.
std::string DefaultOutputFolderPath();

} // namespace settings
