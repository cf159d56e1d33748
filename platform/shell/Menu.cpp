/*
 * Keeps a menu as an ordered list of entries, where a popup entry holds another menu and so forms
 * a tree. The typed inserters fill in an entry and hand it to insert, which settles the final
 * position and returns it, so a caller can pass that result on to setItemBitmaps. Lookups by
 * identifier descend the tree.
 */
#include "platform/shell/Menu.h"

#include <utility>

namespace platform {

std::size_t Menu::insert(std::size_t position, MenuItem item) {
    // Clamped first because an iterator beyond end() is undefined: position 9 in a menu of 2
    // entries becomes 2.
    if (position > items_.size())
        position = items_.size();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
    return position;
}

std::size_t Menu::insertCommand(std::size_t position, std::uint32_t id, std::string text) {
    MenuItem item;
    item.kind = MenuItemKind::Command;
    item.id = id;
    item.text = std::move(text);
    return insert(position, std::move(item));
}

std::size_t Menu::insertSeparator(std::size_t position, std::uint32_t id) {
    MenuItem item;
    item.kind = MenuItemKind::Separator;
    item.id = id;
    return insert(position, std::move(item));
}

std::size_t Menu::insertPopup(std::size_t position, std::string text, std::shared_ptr<Menu> submenu) {
    MenuItem item;
    item.kind = MenuItemKind::Popup;
    item.text = std::move(text);
    item.submenu = std::move(submenu);
    return insert(position, std::move(item));
}

bool Menu::setItemBitmaps(std::size_t position, std::shared_ptr<const MenuBitmap> unchecked,
                          std::shared_ptr<const MenuBitmap> checked) {
    if (position >= items_.size())
        return false;
    items_[position].uncheckedBitmap = std::move(unchecked);
    items_[position].checkedBitmap = std::move(checked);
    return true;
}

const MenuItem* Menu::findById(std::uint32_t id) const {
    for (const MenuItem& item : items_) {
        // A popup's own id is not compared, since insertPopup leaves it 0 and a search for 0 would
        // stop there. The first match in menu order wins; the pointer goes stale once that menu's
        // entries are inserted or moved.
        if (item.kind == MenuItemKind::Popup) {
            if (item.submenu)
                if (const MenuItem* found = item.submenu->findById(id))
                    return found;
        } else if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// "A&&B &C" becomes "A&B C", and a single "&" at the very end is dropped.
std::string Menu::displayText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // "&&" stands for one "&"; a lone "&" only marks the next letter.
            if (i + 1 < text.size() && text[i + 1] == '&') {
                shown += '&';
                ++i;
            }
            continue;
        }
        shown += text[i];
    }
    return shown;
}

} // namespace platform
