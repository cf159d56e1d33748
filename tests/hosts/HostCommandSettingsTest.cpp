// What the host's commands leave in the settings of a fresh account: only
// Help records "AppPath"; cancelling a dialog leaves no settings root, so
// the dialog's next start is still a first run and the migration of older
// settings still happens where it should.

#include "extension/CommandDispatcher.h"
#include "hosts/quorvix/HelpLocation.h"
#include "hosts/quorvix/ShellSession.h"
#include "platform/registry/RegistryKey.h"
#include "settings/SettingsFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using extension::CommandDispatcher;
using hosts::HelpLocation;
using hosts::ShellSession;
using platform::Hive;
using platform::RegistryKey;

namespace {

// Settings root of the current version. The migration test writes under the sibling key 2.3 and
// expects to find the values here.
constexpr const char* kRoot = "Software\\Norvane\\Lumetra Pro\\2.5";

class HostCommandSettingsTest : public testing_support::SettingsFixture {
protected:
    // The file that holds the current user's settings below the test's own folder. Its absence
    // proves that nothing at all was written, which is stronger than a missing key.
    std::string hiveFile() const { return dir.str() + "/config/lumetra-pro/HKEY_CURRENT_USER.reg"; }

    static bool rootExists() { return RegistryKey::exists(Hive::CurrentUser, kRoot); }

    // Writes four leading JPEG bytes and 16 zero bytes, with no image data behind them. The
    // temporary stream is closed at the end of its statement, so the file is complete before the
    // path is returned.
    std::string writeJpeg(const std::string& name) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << "\xFF\xD8\xFF\xE0" << std::string(16, '\0');
        return path;
    }

    // Runs `offset` the way `quorvix invoke` does, answering the first
    // modal window with `answer`.
    void invoke(std::uint32_t offset, std::function<void(QWidget&)> answer) {
        // The ASSERT lines below leave only this helper when they fail; the calling test carries
        // on with its own checks.
        ShellSession session;
        std::string error;
        ASSERT_TRUE(session.create(error)) << error;
        ASSERT_EQ(session.initialize({writeJpeg("photo.jpg")}), platform::S_OK);
        // Lets the answer run once. The timer keeps firing while a window is open, so without this
        // flag a second tick could answer the same window again.
        bool answered = false;
        QTimer poll;
        // The command runs its window inside session.invoke(), which does not return until the
        // window is gone. The answer therefore has to come from a timer that is served by the
        // window's own event loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && !answered) {
                answered = true;
                answer(*modal);
            }
        });
        poll.start(10);
        // Has to run before the command, since this is the step that records "AppPath" for Help.
        HelpLocation::beforeCommand(offset);
        EXPECT_EQ(session.invoke(offset), platform::S_OK);
        EXPECT_TRUE(answered) << "no window appeared";
    }
};

TEST_F(HostCommandSettingsTest, OnlyHelpRecordsTheHelpFolder) {
    // The file is checked after every offset and all offsets share one settings folder, so the
    // message names the first one that wrote something. Help is left for last because it is the
    // one expected to create the file.
    for (std::uint32_t offset = 0; offset < CommandDispatcher::kIdentifierCount; ++offset) {
        if (offset == CommandDispatcher::kHelp)
            continue;
        HelpLocation::beforeCommand(offset);
        EXPECT_FALSE(std::filesystem::exists(hiveFile())) << "offset " << offset;
    }
    HelpLocation::beforeCommand(CommandDispatcher::kHelp);
    // The test program runs from the build tree, beside its help pages.
    const auto root = RegistryKey::openForReading(Hive::CurrentUser, kRoot);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->readText("AppPath", 260), HelpLocation::appFolder(HelpLocation::programFolder()));
    EXPECT_EQ(root->values().size(), 1u) << "nothing but AppPath";
}

TEST_F(HostCommandSettingsTest, CancelledFirstResizeLeavesNoSettings) {
    // Starts with a text the dialog would not show. If the answer never ran, the comparison with
    // "" below would fail instead of passing by accident.
    QString width = "<not shown>";
    QString height = "<not shown>";
    invoke(CommandDispatcher::kResize, [&](QWidget& dialog) {
        width = dialog.findChild<QLineEdit*>("customWidth")->text();
        height = dialog.findChild<QLineEdit*>("customHeight")->text();
        dialog.close();
    });
    EXPECT_EQ(width, "") << "a first run shows empty size boxes";
    EXPECT_EQ(height, "");
    // Looks at the file and not just the root key, so a write to any other key of this hive would
    // be noticed as well. The message prints the content to show which value it was.
    EXPECT_FALSE(std::filesystem::exists(hiveFile())) << "settings file after Cancel:\n"
                                                      << readAll(hiveFile());
}

TEST_F(HostCommandSettingsTest, AboutCopiesAnEarlierVersionsSettings) {
    {
        // Plays the settings of an earlier version. The inner block ends the life of this writing
        // handle before the command opens the settings.
        auto old = RegistryKey::openForWriting(Hive::CurrentUser, "Software\\Norvane\\Lumetra Pro\\2.3");
        ASSERT_TRUE(old);
        ASSERT_TRUE(old->writeNumber("ResizeType", 2));
        ASSERT_TRUE(old->writeText("CustomPath", "/srv/photos"));
    }
    invoke(CommandDispatcher::kAbout, [](QWidget& about) { about.close(); });
    const auto root = RegistryKey::openForReading(Hive::CurrentUser, kRoot);
    ASSERT_TRUE(root) << readAll(hiveFile());
    std::uint32_t type = 0;
    std::uint32_t marker = 0;
    EXPECT_TRUE(root->readNumber("ResizeType", type));
    EXPECT_EQ(type, 2u);
    EXPECT_EQ(root->readText("CustomPath", 260), "/srv/photos");
    // The copy leaves a marker value of 1 beside the copied values. Both numbers start at 0, so a
    // failed read cannot look like a match.
    EXPECT_TRUE(root->readNumber("OLD Reg Copied 2.0", marker));
    EXPECT_EQ(marker, 1u);
}

} // namespace
