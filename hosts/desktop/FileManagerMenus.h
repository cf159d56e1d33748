#pragma once
// The "Lumetra Pro" menu in the formats of the file managers that take their
// context-menu actions from files: a KDE service menu for Dolphin and one
// action file per command for Nemo. Each command starts
// `quorvix invoke OFFSET` with the selected files as arguments.

#include "hosts/desktop/MenuEntries.h"

#include <string>
#include <utility>
#include <vector>

namespace hosts {

class FileManagerMenus {
public:
    /// File name of the service menu in kio/servicemenus.
    static constexpr const char* kDolphinFile = "lumetra-pro.desktop";
    /// Start of the names of the action files in nemo/actions.
    static constexpr const char* kNemoPrefix = "lumetra-pro-";
    static constexpr const char* kNemoSuffix = ".nemo_action";

    /// The service menu: one submenu with the commands and separators in
    /// menu order, for the picture types of MenuEntries::mimeTypes().
    static std::string dolphinServiceMenu(const std::string& quorvix, const std::vector<MenuEntry>& entries);
    /// One (file name, content) pair per command; the names sort in menu order.
    static std::vector<std::pair<std::string, std::string>>
    nemoActions(const std::string& quorvix, const std::vector<MenuEntry>& entries);
};

} // namespace hosts
