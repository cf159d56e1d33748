/*
 * Checks what a menu offset sets in motion: a settings migration check for the commands that need
 * one, then an operation dialog, the uploader, the help page or the about dialog. Tests prepare
 * the registry before dispatching, because the settings are looked up while the command runs, and
 * afterwards read the registry and the harness's recorders. The answer of dispatch tells whether
 * the offset is a command, not whether its work succeeded, so a failed upload still gives true.
 */
#include "extension/CommandDispatcher.h"

#include "ShellExtHarness.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>

using extension::CommandDispatcher;
using platform::Hive;
using platform::RegistryKey;
using namespace testing_support;

namespace {

const std::string kProduct = "Software\\Norvane\\Lumetra Pro";
const std::string kRoot = kProduct + "\\2.5";

class CommandDispatcherTest : public ShellExtHarness {
protected:
    // The dispatcher goes on using this object rather than a snapshot: a test below empties
    // moduleFolder and the next dispatch follows it. It therefore has to be declared before the
    // dispatcher and outlive it.
    extension::ShellExtServices s = services();
    CommandDispatcher dispatcher{s};
    const std::vector<std::string> pictures{"/p/a.jpg", "/p/b c.jpg"};

    // Writes the current user's hive as registry text, with the header line in front of the given
    // keys. It has to run before the dispatch that should find them.
    void seed(const std::string& body) {
        writeFile(platform::RegistryStore::hivePath(Hive::CurrentUser),
                  "Windows Registry Editor Version 5.00\n\n" + body);
    }
    // Settings of version 2.3 only, as an earlier installation left them.
    void seedEarlierVersion() {
        seed("[HKEY_CURRENT_USER\\" + kProduct + "\\2.3]\n\"ResizeType\"=dword:00000002\n");
    }

    // False both when the settings root does not exist and when the root lacks the value.
    static bool rootHas(const std::string& name) {
        const auto key = RegistryKey::openForReading(Hive::CurrentUser, kRoot);
        return key && key->readValue(name).has_value();
    }
    void setAppPath(const std::string& value) {
        auto key = RegistryKey::openForWriting(Hive::CurrentUser, kRoot);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->writeText("AppPath", value));
    }
};

TEST_F(CommandDispatcherTest, OffsetsOfTheMenu) {
    // Runs past 13, the last command, to check the upper bound as well.
    for (std::uint32_t offset = 0; offset < 20; ++offset) {
        const bool command = offset <= 13 && offset != 6 && offset != 8 && offset != 10;
        EXPECT_EQ(CommandDispatcher::isCommand(offset), command) << offset;
        // Upload (9), About (11) and Help (12) are commands without a picture operation, so they
        // have no operation kind. Offset 13 has one although it lies beyond them.
        EXPECT_EQ(CommandDispatcher::operationAt(offset).has_value(), command && (offset <= 7 || offset == 13))
            << offset;
    }
    EXPECT_FALSE(dispatcher.dispatch(8, pictures));
    EXPECT_TRUE(runner.shown.empty());
}

// Which migration check each command runs, seen from an account whose only
// settings are those of version 2.3 and that has no settings root yet.
struct MigrationCase {
    std::uint32_t offset;
    bool copied; // the 2.3 values arrive in the settings root
    bool marked; // the full check's marker is set
};

class DispatchMigrationTest : public CommandDispatcherTest,
                              public testing::WithParamInterface<MigrationCase> {};

// Seeding leaves the 2.5 root absent, so a ResizeType found there afterwards can only have been
// copied from 2.3 by the dispatch.
TEST_P(DispatchMigrationTest, RunsTheCheckOfItsCommand) {
    const MigrationCase& c = GetParam();
    seedEarlierVersion();
    EXPECT_TRUE(dispatcher.dispatch(c.offset, pictures));
    EXPECT_EQ(rootHas("ResizeType"), c.copied) << c.offset;
    EXPECT_EQ(rootHas("OLD Reg Copied 2.0"), c.marked) << c.offset;
    EXPECT_TRUE(ui.messages.empty());
}

// The version-key check alone copies too (the last version key, 2.3, is
// older than 2.5) and marks the copy; Help runs no check at all.
INSTANTIATE_TEST_SUITE_P(Commands, DispatchMigrationTest,
                         testing::Values(MigrationCase{0, true, true}, MigrationCase{1, true, true},
                                         MigrationCase{7, true, true}, MigrationCase{9, true, true},
                                         MigrationCase{13, true, true},
                                         MigrationCase{11, true, true}, MigrationCase{12, false, false}),
                         [](const testing::TestParamInfo<MigrationCase>& info) {
                             return "Offset" + std::to_string(info.param.offset);
                         });

TEST_F(CommandDispatcherTest, FullCheckBeforeAPictureCommandMarksAnExistingRoot) {
    // A root without the marker beside 2.0: the version-key check sees 2.5
    // as the newest key, so only the full check copies.
    seed("[HKEY_CURRENT_USER\\" + kProduct +
         "\\2.0]\n\"JpegQuality\"=dword:00000019\n\n[HKEY_CURRENT_USER\\" + kRoot +
         "]\n\"Overwrite\"=dword:00000001\n");
    // About has to go first. Once Resize has copied JpegQuality into the root, the check that
    // About leaves it alone would mean nothing.
    dispatcher.dispatch(CommandDispatcher::kAbout, pictures);
    EXPECT_FALSE(rootHas("JpegQuality")) << "About runs only the version-key check";
    dispatcher.dispatch(CommandDispatcher::kResize, pictures);
    EXPECT_TRUE(rootHas("JpegQuality"));
    EXPECT_TRUE(rootHas("OLD Reg Copied 2.0"));
}

TEST_F(CommandDispatcherTest, AboutShowsTheDialog) {
    // About needs no pictures, so an empty list does not stop it.
    EXPECT_TRUE(dispatcher.dispatch(CommandDispatcher::kAbout, {}));
    EXPECT_EQ(aboutShown, 1);
}

struct HelpCase {
    const char* name;
    std::optional<std::string> appPath; // nullopt: no settings root at all
    // Pages handed to the browser, empty if it must not be called.
    std::vector<std::string> opened;
};

class HelpTest : public CommandDispatcherTest, public testing::WithParamInterface<HelpCase> {};

TEST_P(HelpTest, OpensThePageBelowAppPath) {
    const HelpCase& c = GetParam();
    // Skipping this leaves the account without a settings root, which is a different case from an
    // empty AppPath.
    if (c.appPath)
        setAppPath(*c.appPath);
    EXPECT_TRUE(dispatcher.dispatch(CommandDispatcher::kHelp, {}));
    EXPECT_EQ(browsed, c.opened);
    EXPECT_TRUE(launcher.launches.empty());
    EXPECT_TRUE(ui.messages.empty());
}

// Blanks and quotes in the path reach the browser unchanged. The long path has 1 + 259 = 260
// characters and is treated like an empty one, which gives "/Help/index.html". Without a settings
// root no page is opened, yet the dispatch still counts as handled.
INSTANTIATE_TEST_SUITE_P(
    AppPaths, HelpTest,
    testing::Values(HelpCase{"Set", "/opt/x", {"/opt/x/Help/index.html"}},
                    HelpCase{
                        "WithBlanks", "/opt/Lumetra Pro \"2\"", {"/opt/Lumetra Pro \"2\"/Help/index.html"}},
                    HelpCase{"Empty", "", {"/Help/index.html"}},
                    HelpCase{"TooLong", "/" + std::string(259, 'x'), {"/Help/index.html"}},
                    HelpCase{"NoSettingsRoot", std::nullopt, {}}),
    [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

TEST_F(CommandDispatcherTest, HelpSaysSoWhenNoBrowserStarts) {
    setAppPath("/opt/x");
    browserStarts = false;
    dispatcher.dispatch(CommandDispatcher::kHelp, {});
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"No web browser could be started to open\n"
                                                          "/opt/x/Help/index.html"});
}

// Help and the About dialog's homepage look the browser up as the uploader
// does: the registered command, then $BROWSER, then xdg-open.
TEST_F(CommandDispatcherTest, DefaultBrowserLaunchFollowsTheSharedLookup) {
    // Builds the real browser callback on top of the recording launcher, so the lookup itself runs
    // but no program starts.
    const auto browser = extension::ShellExtServices::webBrowser(launcher);
    {
        // The command is split at its blanks and "%s" is replaced by the page, giving the program
        // and two separate arguments. The block ends the setting before the next case.
        ScopedEnv chosen("BROWSER", "my-browser --new-window %s");
        EXPECT_TRUE(browser("/opt/x/Help/index.html"));
    }
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].program, "my-browser");
    EXPECT_EQ(launcher.launches[0].args,
              (std::vector<std::string>{"--new-window", "/opt/x/Help/index.html"}));

    launcher.launches.clear();
    launcher.succeed = false;
    // The variable is then removed outright, so the lookup falls through to xdg-open. The launcher
    // records the attempt even though it reports failure.
    ScopedEnv restored("BROWSER", "");
    ::unsetenv("BROWSER");
    EXPECT_FALSE(browser("/opt/x/Help/index.html")) << "nothing could be started";
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].program, "xdg-open");
}

TEST_F(CommandDispatcherTest, UploadStartsTheUploaderBesideTheLibraryWithEachPictureAsOneArgument) {
    // These paths hold what a shell would split, expand or run: blanks, quotes, a line break, a
    // command substitution, a semicolon and a leading dash. Comparing the argument list with this
    // one shows that each path travels as one argument, without quoting or a shell in between.
    const std::vector<std::string> awkward = {"/p/a.jpg",
                                              "/p/b c.jpg",
                                              "/p/say \"cheese\".jpg",
                                              "/p/two\nlines.jpg",
                                              "/p/$(reboot);rm -rf ~.jpg",
                                              "/p/-x.jpg",
                                              "/p/\xc3\xa9t\xc3\xa9.jpg"};
    EXPECT_TRUE(dispatcher.dispatch(CommandDispatcher::kUpload, awkward));
    ASSERT_EQ(launcher.launches.size(), 1u);
    // The program's own folder contains a blank too, and it must not be split either.
    EXPECT_EQ(launcher.launches[0].program, "/opt/lumetra pro/lib/tessaport");
    EXPECT_EQ(launcher.launches[0].args, awkward);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CommandDispatcherTest, UploadFailuresShowNothing) {
    launcher.succeed = false;
    EXPECT_TRUE(dispatcher.dispatch(CommandDispatcher::kUpload, pictures));
    EXPECT_EQ(launcher.launches.size(), 1u);
    EXPECT_TRUE(ui.messages.empty());

    // Without the library's folder the uploader is not searched for in PATH.
    s.moduleFolder.clear();
    // The count of launches stays at one, the failed attempt from before, so this dispatch starts
    // nothing and yet returns true.
    EXPECT_TRUE(dispatcher.dispatch(CommandDispatcher::kUpload, pictures));
    EXPECT_EQ(launcher.launches.size(), 1u);
}

TEST_F(CommandDispatcherTest, NothingToWorkOnWithoutPictures) {
    // The runner would confirm any dialog, so the empty recordings mean that none was opened at
    // all.
    runner.confirm = true;
    EXPECT_TRUE(dispatcher.dispatch(CommandDispatcher::kResize, {}));
    EXPECT_TRUE(dispatcher.dispatch(CommandDispatcher::kUpload, {}));
    EXPECT_TRUE(runner.shown.empty());
    EXPECT_TRUE(launcher.launches.empty());
}

// A folder with a trailing slash gives the same path as one without, so the slash is not doubled.
TEST(CommandDispatcherPathsTest, UploaderAndHelpPaths) {
    EXPECT_EQ(CommandDispatcher::uploaderProgram("/usr/lib/lumetra/"), "/usr/lib/lumetra/tessaport");
    EXPECT_EQ(CommandDispatcher::uploaderProgram("/usr/lib/lumetra"), "/usr/lib/lumetra/tessaport");
    EXPECT_EQ(CommandDispatcher::helpPage("/opt/x"), "/opt/x/Help/index.html");
    EXPECT_EQ(CommandDispatcher::helpPage(""), "/Help/index.html");
}

} // namespace
