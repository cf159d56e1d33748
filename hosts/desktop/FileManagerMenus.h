#pragma once
// The "Lumetra Pro" menu in the formats of the file managers that take their
// context-menu actions from files: a KDE service menu for Dolphin and one
// action file per command for Nemo. Each command starts
// `quorvix invoke OFFSET` with the selected files as arguments.
//
// Dolphin 22.12 (Debian 12) sorts a service menu's actions by their names in
// byte order and collapses the separators, which sort among them as
// "_SEPARATOR_", into one; later Dolphins follow the order of "Actions=". So
// the names sort in menu order, those before the last separator starting
// with a capital (before "_") and the others with a small letter.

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
    /// The token of a separator in the service menu's "Actions=".
    static constexpr const char* kDolphinSeparator = "_SEPARATOR_";

    /// The service menu: one submenu with the commands and separators in
    /// menu order, for the picture types of MenuEntries::mimeTypes().
    static std::string dolphinServiceMenu(const std::string& quorvix, const std::vector<MenuEntry>& entries);
    /// One (file name, content) pair per command; the names sort in menu order.
    static std::vector<std::pair<std::string, std::string>>
    nemoActions(const std::string& quorvix, const std::vector<MenuEntry>& entries);

    /// The action name of `entry` in the service menu.
    static std::string dolphinActionName(const MenuEntry& entry, const std::vector<MenuEntry>& entries);

    /// The program a service menu (`dolphin`) or a Nemo action file that
    /// `quorvix register` wrote starts: every Exec line of `text` is one of
    /// our commands for the same program named "quorvix". Empty for any
    /// other file, which is then not ours to replace or remove.
    static std::string registeredProgram(const std::string& text, bool dolphin);
};

} // namespace hosts
