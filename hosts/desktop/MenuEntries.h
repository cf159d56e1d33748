#pragma once
// The "Lumetra Pro" submenu as the file managers show it: the same commands,
// order and (possibly translated) texts as the menu object's own submenu,
// each with the offset `quorvix invoke` takes and an icon of the hicolor
// theme. Qt-free: the GNOME Files module uses it inside the file manager.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hosts {

struct MenuEntry {
    /// Offset of the command for `quorvix invoke`; separators have one too.
    std::uint32_t offset = 0;
    bool separator = false;
    /// A short name for file names and identifiers: "rotate", "resize", ...
    std::string key;
    /// The text as shown: no leading blank, "&&" as one "&".
    std::string text;
    /// Icon name in the hicolor theme; empty when the command has none.
    std::string icon;
};

class MenuEntries {
public:
    /// The text of the entry that holds the submenu.
    static constexpr const char* kSubmenuText = "Lumetra Pro";
    /// The icon of that entry.
    static constexpr const char* kSubmenuIcon = "lumetra-pro";
    /// The picture types the menu is offered for.
    static const std::vector<std::string>& mimeTypes();

    /// The fourteen positions of the submenu, separators included, with the
    /// texts of the string loader (the user's language pack applies).
    static std::vector<MenuEntry> load();
    /// The commands alone, in menu order.
    static std::vector<MenuEntry> commands();

    /// A menu text as shown: mnemonic markers removed and the blanks that
    /// set it off from a check-mark bitmap trimmed.
    static std::string shownText(std::string_view text);
};

} // namespace hosts
