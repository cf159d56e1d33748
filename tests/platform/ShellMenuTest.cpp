/*
 * Checks the Menu model: where entries land, who keeps bitmaps alive, how identifiers are found
 * through nested popups and what text is shown once the mnemonic marks are read. Each test builds
 * its own menu.
 */
#include "platform/shell/Menu.h"

#include <gtest/gtest.h>

using platform::Menu;
using platform::MenuItemKind;

namespace {

// Flattens a menu to one text per entry, with "-" for a separator, so that one comparison covers
// the whole order.
std::vector<std::string> texts(const Menu& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu.items())
        out.push_back(item.kind == MenuItemKind::Separator ? "-" : item.text);
    return out;
}

TEST(ShellMenuTest, InsertsAtPositionsAndAppendsPastTheEnd) {
    Menu menu;
    EXPECT_EQ(menu.insertCommand(0, 1, "b"), 0u);
    EXPECT_EQ(menu.insertCommand(0, 2, "a"), 0u);
    // The result is the real position, not the one asked for: "a" and "b" fill 0 and 1, so 99
    // becomes 2. The separator then goes in at 2 and pushes "d" to 3.
    EXPECT_EQ(menu.insertCommand(99, 3, "d"), 2u);
    EXPECT_EQ(menu.insertSeparator(2, 4), 2u);
    EXPECT_EQ(texts(menu), (std::vector<std::string>{"a", "b", "-", "d"}));
    EXPECT_EQ(menu.item(2).kind, MenuItemKind::Separator);
    EXPECT_EQ(menu.item(2).id, 4u);
}

TEST(ShellMenuTest, BitmapsBelongToAPosition) {
    Menu menu;
    menu.insertCommand(0, 1, "a");
    auto bitmap = std::make_shared<platform::MenuBitmap>();
    bitmap->width = 1;
    bitmap->height = 1;
    bitmap->rgba = {1, 2, 3, 255};
    EXPECT_TRUE(menu.setItemBitmaps(0, bitmap, nullptr));
    // Position 1 is one past the only entry and is refused.
    EXPECT_FALSE(menu.setItemBitmaps(1, bitmap, nullptr));
    EXPECT_EQ(menu.item(0).uncheckedBitmap, bitmap);
    EXPECT_EQ(menu.item(0).checkedBitmap, nullptr);
    // The menu keeps the bitmap alive after its maker lets go.
    const std::weak_ptr<platform::MenuBitmap> watch = bitmap;
    bitmap.reset();
    EXPECT_FALSE(watch.expired());
}

TEST(ShellMenuTest, FindsIdentifiersInSubmenus) {
    auto sub = std::make_shared<Menu>();
    sub->insertCommand(0, 10, "inner");
    sub->insertSeparator(1, 11);
    Menu menu;
    menu.insertCommand(0, 1, "outer");
    menu.insertPopup(1, "Sub", sub);
    // The pointer is dereferenced next, so a miss must end the test here.
    ASSERT_TRUE(menu.findById(10));
    EXPECT_EQ(menu.findById(10)->text, "inner");
    EXPECT_EQ(menu.findById(11)->kind, MenuItemKind::Separator);
    EXPECT_EQ(menu.findById(1)->text, "outer");
    EXPECT_EQ(menu.findById(0), nullptr) << "a popup entry has no identifier";
    EXPECT_EQ(menu.findById(12), nullptr);
}

TEST(ShellMenuTest, DisplayTextReadsMnemonics) {
    // A doubled ampersand shows as one, and a single one vanishes. In "a&&&b" the first two give
    // "&" and the third only marks the b, so "a&b" is shown.
    const std::pair<std::string, std::string> cases[] = {
        {" Caption && Frame", " Caption & Frame"},
        {"&Open", "Open"},
        {"Save &As", "Save As"},
        {"a&&&b", "a&b"},
        {"trailing&", "trailing"},
        {"&&&&", "&&"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(Menu::displayText(text), shown) << text;
}

} // namespace
