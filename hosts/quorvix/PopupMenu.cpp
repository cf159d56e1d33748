/*
 * Translates a platform::Menu into a QMenu and reports which command the user picked. The link
 * between the two is the action data: fill() stores each command's identifier there and exec()
 * reads it back after the menu closes. Icons are copied out of the model's bitmaps, so the Qt menu
 * does not depend on their pixel memory.
 */
#include "hosts/quorvix/PopupMenu.h"

#include <QAction>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QPixmap>

namespace hosts {

namespace {

// Recurses into submenus, so the nesting of the model is kept. A popup item without a submenu
// becomes an empty Qt submenu.
void fill(QMenu& target, const platform::Menu& menu) {
    for (const platform::MenuItem& item : menu.items()) {
        const QString text = QString::fromStdString(item.text);
        const QIcon icon = item.uncheckedBitmap ? PopupMenu::icon(*item.uncheckedBitmap) : QIcon();
        switch (item.kind) {
        case platform::MenuItemKind::Separator:
            target.addSeparator();
            break;
        case platform::MenuItemKind::Popup: {
            // Qt reads "&x" and "&&" in menu texts as the desktop menus do.
            QMenu* sub = target.addMenu(icon, text);
            if (item.submenu)
                fill(*sub, *item.submenu);
            break;
        }
        case platform::MenuItemKind::Command: {
            QAction* action = target.addAction(icon, text);
            action->setData(QVariant::fromValue(item.id));
            break;
        }
        }
    }
}

} // namespace

std::unique_ptr<QMenu> PopupMenu::build(const platform::Menu& menu, QWidget* parent) {
    auto result = std::make_unique<QMenu>(parent);
    fill(*result, menu);
    return result;
}

void PopupMenu::addHeader(QMenu& menu, const platform::MenuItem& entry) {
    // Taken before the header goes in, so both insertions land ahead of the old first entry,
    // header first. With an empty menu it is null, and Qt then appends.
    QAction* first = menu.actions().isEmpty() ? nullptr : menu.actions().first();
    const QIcon headerIcon = entry.uncheckedBitmap ? icon(*entry.uncheckedBitmap) : QIcon();
    auto* header =
        new QAction(headerIcon, QString::fromStdString(platform::Menu::displayText(entry.text)), &menu);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setEnabled(false);
    menu.insertAction(first, header);
    menu.insertSeparator(first);
}

QIcon PopupMenu::icon(const platform::MenuBitmap& bitmap) {
    if (!bitmap.valid())
        return QIcon();
    // This QImage only borrows the bitmap's bytes, with rows of width * 4 bytes; the copy() below
    // gives the icon pixels of its own.
    const QImage view(bitmap.rgba.data(), bitmap.width, bitmap.height, bitmap.width * 4,
                      QImage::Format_RGBA8888);
    return QIcon(QPixmap::fromImage(view.copy()));
}

std::optional<std::uint32_t> PopupMenu::exec(QMenu& menu, const QPoint& position) {
    QAction* chosen = menu.exec(position);
    // Actions without data, such as the header, count as no choice.
    if (!chosen || !chosen->data().isValid())
        return std::nullopt;
    return chosen->data().value<std::uint32_t>();
}

} // namespace hosts
