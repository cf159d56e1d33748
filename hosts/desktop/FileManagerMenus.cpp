#include "hosts/desktop/FileManagerMenus.h"

#include "hosts/desktop/CommandQuoting.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace hosts {

namespace {

// Every type is followed by ";", the last one included, which desktop-file lists allow.
std::string mimeList() {
    std::string list;
    for (const std::string& type : MenuEntries::mimeTypes())
        list += type + ";";
    return list;
}

// Two is the least width, so 7 gives "07" and 12 stays "12". Names built from it sort in menu
// order while offsets stay below 100.
std::string twoDigits(std::uint32_t n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02u", n);
    return buf;
}

} // namespace

std::string FileManagerMenus::dolphinActionName(const MenuEntry& entry, const std::vector<MenuEntry>& entries) {
    // Numbered by menu position: a command added later may have a larger
    // offset than those it stands before.
    std::uint32_t lastSeparator = 0;
    std::uint32_t position = 0;
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        if (entries[i].separator)
            lastSeparator = i;
        else if (entries[i].key == entry.key)
            position = i;
    }
    // Both spellings are below "_SEPARATOR_" or above it in byte order.
    const std::string prefix = position < lastSeparator ? "Lumetra-" : "lumetra-";
    return prefix + twoDigits(position) + "-" + entry.key;
}

std::string FileManagerMenus::registeredProgram(const std::string& text, bool dolphin) {
    std::istringstream lines(text);
    std::string line;
    std::string program;
    while (std::getline(lines, line)) {
        if (line.rfind("Exec=", 0) != 0)
            continue;
        const auto command = CommandQuoting::parseMenuCommand(std::string_view(line).substr(5), dolphin);
        if (!command || std::filesystem::path(command->program).filename() != "quorvix" ||
            (!program.empty() && command->program != program))
            return {};
        program = command->program;
    }
    return program;
}

std::string FileManagerMenus::dolphinServiceMenu(const std::string& quorvix,
                                                 const std::vector<MenuEntry>& entries) {
    std::string actions;
    for (const MenuEntry& e : entries)
        actions += (e.separator ? std::string(kDolphinSeparator) : dolphinActionName(e, entries)) + ";";
    std::string text = "[Desktop Entry]\n"
                       "Type=Service\n"
                       "Name=Lumetra Pro\n"
                       "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                       "MimeType=" +
                       mimeList() +
                       "\n"
                       "Actions=" +
                       actions +
                       "\n"
                       "X-KDE-Submenu=" +
                       CommandQuoting::desktopString(MenuEntries::kSubmenuText) +
                       "\n"
                       "Icon=" +
                       MenuEntries::kSubmenuIcon + "\n";
    const std::string program = CommandQuoting::desktopExecArgument(quorvix);
    for (const MenuEntry& e : entries) {
        if (e.separator)
            continue;
        text += "\n[Desktop Action " + dolphinActionName(e, entries) + "]\n";
        text += "Name=" + CommandQuoting::desktopString(e.text) + "\n";
        if (!e.icon.empty())
            text += "Icon=" + e.icon + "\n";
        text += "Exec=" + CommandQuoting::menuCommand(program, e.offset) + "\n";
    }
    return text;
}

std::vector<std::pair<std::string, std::string>>
FileManagerMenus::nemoActions(const std::string& quorvix, const std::vector<MenuEntry>& entries) {
    std::vector<std::pair<std::string, std::string>> files;
    const std::string program = CommandQuoting::shellArgument(quorvix);
    for (std::uint32_t position = 0; position < entries.size(); ++position) {
        const MenuEntry& e = entries[position];
        if (e.separator)
            continue;
        // Nemo has no submenus for actions: the product's name leads each text.
        std::string text =
            "[Nemo Action]\n"
            "Active=true\n"
            "Name=" +
            CommandQuoting::desktopString(std::string(MenuEntries::kSubmenuText) + ": " + e.text) +
            "\n"
            "Comment=" +
            CommandQuoting::desktopString(e.text) +
            "\n"
            "Exec=" +
            CommandQuoting::menuCommand(program, e.offset) +
            "\n"
            "Selection=NotNone\n"
            "Mimetypes=" +
            mimeList() + "\n";
        text += "Icon-Name=" + (e.icon.empty() ? std::string(MenuEntries::kSubmenuIcon) : e.icon) + "\n";
        // Nemo lists actions by file name: the menu position keeps its order.
        files.emplace_back(kNemoPrefix + twoDigits(position) + "-" + e.key + kNemoSuffix, std::move(text));
    }
    return files;
}

} // namespace hosts
