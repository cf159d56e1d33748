/*
 * Converts platform::Menu models into Qt menus and checks that texts, ids, separators, submenus
 * and icons survive. The first tests use a hand-made model and malformed bitmaps; the last one
 * takes the model from a ShellSession, which must be created and initialised with a file before it
 * can be asked for its menu. That test also puts a header on the finished menu and renders it to
 * an image.
 */
#include "hosts/quorvix/PopupMenu.h"

#include "extension/MenuBitmaps.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using hosts::PopupMenu;

namespace {

// Four bytes per pixel make 14 * 14 * 4 = 784 bytes. They start at zero, and setting the first and
// fourth byte of each pixel gives opaque red.
std::shared_ptr<const platform::MenuBitmap> redSquare() {
    auto b = std::make_shared<platform::MenuBitmap>();
    b->width = 14;
    b->height = 14;
    b->rgba.assign(14 * 14 * 4, 0);
    for (std::size_t i = 0; i < b->rgba.size(); i += 4) {
        b->rgba[i] = 255;
        b->rgba[i + 3] = 255;
    }
    return b;
}

TEST(PopupMenuTest, CommandsSeparatorsSubmenusAndIcons) {
    platform::Menu model;
    model.insertCommand(0, 101, " Caption && Frame");
    model.insertSeparator(1, 102);
    auto sub = std::make_shared<platform::Menu>();
    sub->insertCommand(0, 201, " Inner");
    model.insertPopup(2, "More", sub);
    model.insertCommand(3, 104, " Help");
    // Only position 0 gets a bitmap, so the command at position 3 must come out with a null icon.
    model.setItemBitmaps(0, redSquare(), nullptr);

    const auto menu = PopupMenu::build(model);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), " Caption && Frame");
    // The command id travels as the action's data and must be stored as a 32-bit unsigned value
    // for this conversion to return it.
    EXPECT_EQ(actions[0]->data().value<std::uint32_t>(), 101u);
    EXPECT_FALSE(actions[0]->icon().isNull());
    // A pure red pixel also proves the channel order: with red and blue swapped this would read as
    // blue.
    EXPECT_EQ(actions[0]->icon().pixmap(14, 14).toImage().pixelColor(7, 7), QColor(255, 0, 0));
    EXPECT_TRUE(actions[1]->isSeparator());
    ASSERT_TRUE(actions[2]->menu());
    EXPECT_EQ(actions[2]->menu()->actions().at(0)->data().value<std::uint32_t>(), 201u);
    EXPECT_TRUE(actions[3]->icon().isNull());
    // Qt shows "&&" as one "&", as the desktop menus do.
    EXPECT_EQ(QAction(" Caption && Frame").iconText(), "Caption & Frame");
}

TEST(PopupMenuTest, InvalidBitmapsGiveNoIcon) {
    platform::MenuBitmap wrong;
    wrong.width = 14;
    wrong.height = 14;
    // A 14 by 14 picture needs 784 bytes, so 10 contradict the stated size. The icon must be null,
    // not built by reading past the buffer.
    wrong.rgba.assign(10, 0);
    EXPECT_TRUE(PopupMenu::icon(wrong).isNull());
    EXPECT_TRUE(PopupMenu::icon(platform::MenuBitmap{}).isNull());
}

} // namespace

#include "hosts/quorvix/ShellSession.h"
#include "settings/SettingsFixture.h"

#include <fstream>

namespace {

class PopupMenuFromLibraryTest : public testing_support::SettingsFixture {};

TEST_F(PopupMenuFromLibraryTest, TheLumetraMenuAsTheHostShowsIt) {
    const std::string jpeg = dir.file("a.jpg");
    // The JPEG signature and 16 zero bytes are enough here, as the session accepts the file
    // without a decodable image behind it.
    std::ofstream(jpeg, std::ios::binary) << "\xFF\xD8\xFF\xE0" << std::string(16, '\0');
    hosts::ShellSession session;
    std::string error;
    ASSERT_TRUE(session.create(error)) << error;
    ASSERT_EQ(session.initialize({jpeg}), platform::S_OK);
    platform::Menu root;
    ASSERT_EQ(session.queryMenu(root), 14);
    const platform::Menu* sub = hosts::ShellSession::findSubmenu(root, "Lumetra Pro");
    ASSERT_TRUE(sub);

    const auto menu = PopupMenu::build(*sub);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 14);
    int separators = 0, icons = 0;
    for (const QAction* a : actions) {
        separators += a->isSeparator();
        icons += !a->icon().isNull();
    }
    EXPECT_EQ(separators, 3);
    // Of the 14 positions 3 are separators, which leaves 11 entries, two of them without an icon.
    EXPECT_EQ(icons, 9);
    EXPECT_EQ(actions[2]->iconText(), "Caption & Frame");

    const platform::MenuItem* entry = hosts::ShellSession::findEntry(root, "Lumetra Pro");
    ASSERT_TRUE(entry);
    // The header is a disabled entry with a separator after it, both placed in front, so 14
    // actions become 16. The list taken earlier is a copy, so its first element can still be
    // compared with what is now at index 2.
    PopupMenu::addHeader(*menu, *entry);
    ASSERT_EQ(menu->actions().size(), 16);
    EXPECT_EQ(menu->actions()[0]->text(), "Lumetra Pro");
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[0]->icon().isNull());
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    EXPECT_EQ(menu->actions()[2], actions[0]);

    // popup() returns at once, where exec() would wait for the menu to close, so the menu can be
    // grabbed while it is open.
    menu->popup(QPoint(0, 0));
    menu->grab().save("/tmp/lumetra-menu.png");
    menu->hide();
}

} // namespace
