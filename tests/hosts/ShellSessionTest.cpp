/*
 * Drives a ShellSession the way a host does: create it, initialise it with paths, query the menu,
 * then find the submenu or invoke an entry. The tests check the results along that path, including
 * a selection without pictures and calls made before create. Another test checks the plain text
 * listing of a hand-made menu.
 */
#include "hosts/quorvix/ShellSession.h"

#include "TempDir.h"
#include "settings/SettingsFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using hosts::ShellSession;

namespace {

class ShellSessionTest : public testing_support::SettingsFixture {
protected:
    // Only the leading signature is JPEG data; the zero bytes just give the file some length.
    std::string writeJpeg(const std::string& name) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << "\xFF\xD8\xFF\xE0" << std::string(16, '\0');
        return path;
    }
};

TEST_F(ShellSessionTest, BuildsTheMenuThroughTheLibrary) {
    ShellSession session;
    std::string error;
    ASSERT_TRUE(session.create(error)) << error;
    // Relative paths are made absolute before the handler sees them.
    writeJpeg("photo one.jpg");
    // The working directory belongs to the whole process, so it is restored before the result is
    // asserted. A failing assertion would otherwise leave the test with the directory still
    // changed.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const platform::HRESULT hr = session.initialize({"photo one.jpg", "missing.jpg"});
    std::filesystem::current_path(cwd);
    ASSERT_EQ(hr, platform::S_OK);

    platform::Menu root;
    ASSERT_EQ(session.queryMenu(root), 14);
    const platform::Menu* sub = ShellSession::findSubmenu(root, "Lumetra Pro");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->item(0).id, ShellSession::kFirstId);
    EXPECT_FALSE(ShellSession::findSubmenu(root, "Other"));
    EXPECT_EQ(session.invoke(8), platform::E_INVALIDARG);
}

TEST_F(ShellSessionTest, NothingAddedWithoutPictures) {
    ShellSession session;
    std::string error;
    ASSERT_TRUE(session.create(error)) << error;
    // A folder gives S_FALSE, which is a success code and not an error, so the menu can still be
    // queried and simply gains nothing.
    EXPECT_EQ(session.initialize({dir.str()}), platform::S_FALSE);
    platform::Menu root;
    EXPECT_EQ(session.queryMenu(root), 0);
    EXPECT_TRUE(root.empty());
}

// Each line holds position, tab and text, with "-" for a separator. Leading spaces and single
// ampersands are dropped, "&&" becomes "&", and an empty text still keeps its line.
TEST(ShellSessionListingTest, OneLinePerPositionAsShown) {
    platform::Menu sub;
    sub.insertCommand(0, 1, " Caption && Frame");
    sub.insertSeparator(1, 2);
    sub.insertCommand(2, 3, " &Help");
    sub.insertCommand(3, 4, "");
    EXPECT_EQ(ShellSession::listing(sub, "Lumetra Pro"),
              "Lumetra Pro\n0\tCaption & Frame\n1\t-\n2\tHelp\n3\t\n");
}

TEST(ShellSessionListingTest, UnusedSessionRefusesCalls) {
    ShellSession session;
    platform::Menu root;
    EXPECT_EQ(session.initialize({"a.jpg"}), platform::E_UNEXPECTED);
    EXPECT_EQ(session.queryMenu(root), platform::E_UNEXPECTED);
    EXPECT_EQ(session.invoke(1), platform::E_UNEXPECTED);
}

} // namespace
