#include "hosts/quorvix/PopupMenu.h"

#include "extension/MenuBitmaps.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using hosts::PopupMenu;

namespace {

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
    model.setItemBitmaps(0, redSquare(), nullptr);

    const auto menu = PopupMenu::build(model);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), " Caption && Frame");
    EXPECT_EQ(actions[0]->data().value<std::uint32_t>(), 101u);
    EXPECT_FALSE(actions[0]->icon().isNull());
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
    wrong.rgba.assign(10, 0);
    EXPECT_TRUE(PopupMenu::icon(wrong).isNull());
    EXPECT_TRUE(PopupMenu::icon(platform::MenuBitmap{}).isNull());
}

} // namespace
