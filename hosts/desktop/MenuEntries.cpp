/*
 * Turns a fixed table of rows into the menu entries the file managers show. The table sets the
 * order, command offset, text id, key and presence of an icon; load() fetches each text and cleans
 * it through shownText(), and commands() drops the separators from that result. Texts are looked
 * up again on every call, as nothing is cached here.
 */
#include "hosts/desktop/MenuEntries.h"

#include "platform/shell/Menu.h"
#include "settings/LoadLocalizedString.h"
#include "settings/StringId.h"

namespace hosts {

namespace {

namespace strings = settings::strings;

struct Layout {
    // Independent of the row's position: "strip" is the ninth row but has offset 13, so a row that
    // moves must take its offset along.
    std::uint32_t offset;
    int text; // 0 for a separator
    const char* key;
    bool icon;
};

// The positions of the menu object's submenu, in its order.
constexpr Layout kLayout[] = {
    {0, strings::kRotateMenu, "rotate", true},
    {1, strings::kResizeMenu, "resize", true},
    {2, strings::kCaptionFrameMenu, "caption", true},
    {3, strings::kEffectsMenu, "effects", true},
    {4, strings::kRenameMenu, "rename", true},
    {5, strings::kConvertMenu, "convert", true},
    {6, 0, "separator1", false},
    {7, strings::kCropMenu, "crop", true},
    {13, strings::kStripMenu, "strip", true},
    {8, 0, "separator2", false},
    {9, strings::kUploadMenu, "upload", true},
    {10, 0, "separator3", false},
    {11, strings::kAboutMenu, "about", false},
    {12, strings::kHelpMenu, "help", false},
};

} // namespace

const std::vector<std::string>& MenuEntries::mimeTypes() {
    // Both names the shared MIME database knows for PCX and for TGA.
    static const std::vector<std::string> types = {
        "image/jpeg",  "image/png",     "image/bmp",  "image/tiff", "image/x-pcx", "image/vnd.zbrush.pcx",
        "image/x-tga", "image/x-targa", "image/webp", "image/heic", "image/heif",  "image/avif",
    };
    return types;
}

std::vector<MenuEntry> MenuEntries::load() {
    std::vector<MenuEntry> entries;
    for (const Layout& l : kLayout) {
        MenuEntry e;
        e.offset = l.offset;
        e.key = l.key;
        e.separator = l.text == 0;
        if (!e.separator)
            e.text = shownText(settings::LoadLocalizedString(l.text));
        // The "rotate" row gets "lumetra-pro-rotate"; a row without an icon keeps the empty
        // string.
        if (l.icon)
            e.icon = std::string(kSubmenuIcon) + "-" + l.key;
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<MenuEntry> MenuEntries::commands() {
    std::vector<MenuEntry> entries = load();
    std::erase_if(entries, [](const MenuEntry& e) { return e.separator; });
    return entries;
}

std::string MenuEntries::shownText(std::string_view text) {
    std::string shown = platform::Menu::displayText(std::string(text));
    const auto first = shown.find_first_not_of(" \t");
    // A text of blanks alone ends here, since substr() would throw on npos.
    if (first == std::string::npos)
        return {};
    const auto last = shown.find_last_not_of(" \t");
    // For "  Crop " first is 2 and last is 5, so four characters remain.
    return shown.substr(first, last - first + 1);
}

} // namespace hosts
