#pragma once
// The menu model a context-menu handler fills and a host renders: commands
// with identifiers, separators (which take identifiers too), popup entries
// holding a submenu, and the bitmaps shown beside an entry. Positions count
// from 0; inserting past the end appends, as the desktop menus do.

#include "platform/shell/MenuBitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Menu;

enum class MenuItemKind { Command, Separator, Popup };

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Command;
    /// Command identifier of a command or separator; 0 for a popup entry.
    std::uint32_t id = 0;
    /// The text as the handler gave it: "&x" marks a mnemonic, "&&" is a literal "&".
    std::string text;
    /// Shown beside the entry while it is not checked; may be null.
    std::shared_ptr<const MenuBitmap> uncheckedBitmap;
    /// Shown while it is checked; may be null.
    std::shared_ptr<const MenuBitmap> checkedBitmap;
    /// The submenu of a popup entry, owned by the entry.
    std::shared_ptr<Menu> submenu;
};

class Menu {
public:
    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    /// The entry at `position`; the position must be below count().
    const MenuItem& item(std::size_t position) const { return items_.at(position); }
    const std::vector<MenuItem>& items() const { return items_; }

    /// Inserts `item` before `position`; past the end it is appended.
    /// Returns the position it took.
    std::size_t insert(std::size_t position, MenuItem item);
    std::size_t insertCommand(std::size_t position, std::uint32_t id, std::string text);
    std::size_t insertSeparator(std::size_t position, std::uint32_t id);
    std::size_t insertPopup(std::size_t position, std::string text, std::shared_ptr<Menu> submenu);

    /// Sets the bitmaps of the entry at `position` (either may be null);
    /// false when there is no such entry.
    bool setItemBitmaps(std::size_t position, std::shared_ptr<const MenuBitmap> unchecked,
                        std::shared_ptr<const MenuBitmap> checked);

    /// The command or separator with identifier `id`, searched through the
    /// submenus too; null when none.
    const MenuItem* findById(std::uint32_t id) const;

    /// The text as shown: mnemonic markers removed, "&&" as one "&".
    static std::string displayText(const std::string& text);

private:
    std::vector<MenuItem> items_;
};

} // namespace platform
