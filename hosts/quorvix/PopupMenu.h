#pragma once
// Shows a menu model as a Qt popup menu: texts with their mnemonics,
// separators, submenus and the unchecked-state bitmaps as icons.

#include "platform/shell/Menu.h"

#include <QIcon>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace hosts {

class PopupMenu {
public:
    /// A Qt menu with the entries of `menu`; each command's action carries
    /// its identifier as data. Submenus are owned by the result.
    static std::unique_ptr<QMenu> build(const platform::Menu& menu, QWidget* parent = nullptr);
    /// Puts a header above the entries of `menu`: the entry's text and
    /// bitmap (may be null) in bold, not selectable, then a separator.
    static void addHeader(QMenu& menu, const platform::MenuItem& entry);
    /// The icon of a bitmap; a null icon for an invalid one.
    static QIcon icon(const platform::MenuBitmap& bitmap);
    /// Shows `menu` at `position` (global) and waits; the identifier of the
    /// chosen command, or nullopt when the menu was closed without a choice.
    static std::optional<std::uint32_t> exec(QMenu& menu, const QPoint& position);
};

} // namespace hosts
