#pragma once
// The host's side of one context menu: creates the menu object through the
// library's class object, hands it the files, asks for its items and runs
// the chosen command, the way a file manager does.

#include "platform/com/HResult.h"
#include "platform/com/Unknown.h"
#include "platform/shell/ContextMenu.h"
#include "platform/shell/Menu.h"
#include "platform/shell/ShellExtInit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hosts {

class ShellSession {
public:
    /// The first command identifier the host gives the handler.
    static constexpr std::uint32_t kFirstId = 1;

    /// Creates the menu object; false, with `error` set, when the library
    /// serves no such class.
    bool create(std::string& error);
    /// Hands over `files`, made absolute; the handler's answer (S_FALSE: no picture).
    platform::HRESULT initialize(const std::vector<std::string>& files);
    /// Lets the handler fill `menu` at position 0; the number of identifiers
    /// it used, 0 when it added nothing.
    platform::HRESULT queryMenu(platform::Menu& menu);
    /// Runs the command at `offset`.
    platform::HRESULT invoke(std::uint32_t offset);

    /// The popup entry the handler added under `entryText` in `menu`, or null.
    static const platform::MenuItem* findEntry(const platform::Menu& menu, const std::string& entryText);
    /// The submenu of that entry, or null.
    static const platform::Menu* findSubmenu(const platform::Menu& menu, const std::string& entryText);
    /// The submenu as text for scripts: the entry text, then one line per
    /// position, "OFFSET<TAB>TEXT" as shown without the leading blank, or
    /// "OFFSET<TAB>-" for a separator.
    static std::string listing(const platform::Menu& submenu, const std::string& entryText);

private:
    platform::ComPtr<platform::IShellExtInit> init_;
    platform::ComPtr<platform::IContextMenu> menu_;
};

} // namespace hosts
