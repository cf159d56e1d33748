// `quorvix register` and `unregister` for installations made in a temporary
// folder: which scope each runs in, and that one installation never takes
// back another's menus, help location or menu object.

#include "extension/ModuleLocation.h"
#include "hosts/quorvix/RegisterCommand.h"
#include "platform/registry/RegistryStore.h"
#include "settings/SettingsFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using hosts::DesktopIntegration;
using hosts::HostCommandLine;
using hosts::RegisterCommand;

// All user and system places lie inside the fixture's temporary folder, so registering here leaves
// the real desktop's menus alone. The tests build a request, adjust the fields that matter, and
// judge the result by the exit code, the error text and the files left behind.
class RegisterCommandTest : public testing_support::SettingsFixture {
protected:
    // An installation under `prefix`: its program and help pages.
    std::string installAt(const std::string& prefix) {
        // The contents are placeholders. What counts is that a file exists at the program's path,
        // which the test of the moved installation depends on.
        writeFile(dir.file(prefix + "/bin/quorvix"), "#!/bin/sh\n");
        writeFile(dir.file(prefix + "/share/lumetra-pro/Help/index.html"), "<html></html>");
        return dir.file(prefix + "/bin");
    }
    // The defaults describe an ordinary user whose library is the module this test runs in. A test
    // that plays a second installation must therefore replace the library as well as the program
    // folder.
    RegisterCommand::Request request(bool remove, const std::string& programFolder,
                                     HostCommandLine::Scope scope = HostCommandLine::Scope::Default) {
        RegisterCommand::Request r;
        r.remove = remove;
        r.scope = scope;
        r.programFolder = programFolder;
        r.library = extension::ModuleLocation::file();
        r.root = false;
        r.userPlaces.dataFolder = dir.file("home/.local/share");
        r.userPlaces.thunarActions = dir.file("config/Thunar/uca.xml");
        r.systemPlaces.dataFolder = dir.file("usr/share");
        return r;
    }
    int run(const RegisterCommand::Request& r) {
        // Emptied before each run, so err holds only the messages of the latest one and can be
        // compared exactly.
        err.str("");
        return RegisterCommand::run(r, err);
    }
    std::string settingsFile(const char* name) const { return dir.file(std::string("config/lumetra-pro/") + name); }
    // This one menu file serves as the sign that the desktop menus under a data folder exist.
    std::string dolphin(const std::string& data) const { return data + "/kio/servicemenus/lumetra-pro.desktop"; }
    std::ostringstream err;
};

TEST_F(RegisterCommandTest, AnotherCopyUnregistersNothingOfThisOne) {
    const std::string here = installAt("usr/local");
    ASSERT_EQ(run(request(false, here)), 0) << err.str();
    // The snapshots cover the three kinds of registration: menu object, help location and desktop
    // menu. The two assertions after them make sure the registry files really hold entries, as
    // otherwise the later comparisons could pass with nothing registered.
    const std::string hive = readAll(settingsFile("HKEY_CLASSES_ROOT.reg"));
    const std::string help = readAll(settingsFile("HKEY_CURRENT_USER.reg"));
    const std::string menu = readAll(dolphin(dir.file("home/.local/share")));
    ASSERT_NE(hive.find("InprocServer32"), std::string::npos);
    ASSERT_NE(help.find("AppPath"), std::string::npos);

    // Both the program folder and the library differ from the registered ones, so nothing recorded
    // belongs to this request. Unregistering still returns 0, because finding nothing of its own
    // is no error.
    RegisterCommand::Request other = request(true, installAt("opt/build"));
    other.library = dir.file("opt/build/lib/libquorvix.so.2.5");
    ASSERT_EQ(run(other), 0) << err.str();
    EXPECT_EQ(readAll(settingsFile("HKEY_CLASSES_ROOT.reg")), hive);
    EXPECT_EQ(readAll(settingsFile("HKEY_CURRENT_USER.reg")), help);
    EXPECT_EQ(readAll(dolphin(dir.file("home/.local/share"))), menu);
    EXPECT_NE(readAll(dir.file("config/Thunar/uca.xml")).find(here + "/quorvix"), std::string::npos);

    // The same request as the registering installation now takes everything back, including files
    // and folders that would be left empty.
    ASSERT_EQ(run(request(true, here)), 0) << err.str();
    EXPECT_FALSE(fs::exists(dir.file("config/lumetra-pro"))) << "the settings folder held only the registration";
    EXPECT_FALSE(fs::exists(dolphin(dir.file("home/.local/share"))));
    EXPECT_FALSE(fs::exists(dir.file("config/Thunar/uca.xml")));
}

TEST_F(RegisterCommandTest, RootRegistersForTheSystemAndUnregistersBoth) {
    const std::string here = installAt("usr");
    RegisterCommand::Request r = request(false, here);
    // With root set, the default scope means the system's places when registering, so the user's
    // data folder and settings must stay untouched.
    r.root = true;
    ASSERT_EQ(run(r), 0) << err.str();
    EXPECT_TRUE(fs::exists(dolphin(dir.file("usr/share"))));
    EXPECT_FALSE(fs::exists(dir.file("config/lumetra-pro"))) << "nothing in root's own settings";
    EXPECT_FALSE(fs::exists(dolphin(dir.file("home/.local/share"))));

    // An explicit user scope is honoured for root too. After this run both places hold menus,
    // which the removal below needs in order to show that it clears both.
    r.scope = HostCommandLine::Scope::User;
    ASSERT_EQ(run(r), 0) << err.str();
    ASSERT_TRUE(fs::exists(dolphin(dir.file("home/.local/share"))));

    r.remove = true;
    // The default scope is wider for removal than for registration: as root it covers the system's
    // menus and the user's own.
    r.scope = HostCommandLine::Scope::Default;
    ASSERT_EQ(run(r), 0) << err.str();
    EXPECT_FALSE(fs::exists(dolphin(dir.file("usr/share"))));
    EXPECT_FALSE(fs::exists(dolphin(dir.file("home/.local/share"))));

    // The system's part needs root.
    r.root = false;
    // Asking for the system scope without root is refused with exit code 2, distinct from the 1
    // given when a file had to be left alone.
    r.scope = HostCommandLine::Scope::System;
    EXPECT_EQ(run(r), 2);
    EXPECT_EQ(err.str(), "quorvix: unregistering for every user needs root; use --user for yourself\n");
}

TEST_F(RegisterCommandTest, RegisterSaysWhichFileItLeftAlone) {
    // The file has a name that registration wants to use but a command of the user's own.
    // Registration reports it and returns 1, yet carries on with the remaining menus.
    const std::string mine = dir.file("home/.local/share/nemo/actions/lumetra-pro-01-resize.nemo_action");
    writeFile(mine, "[Nemo Action]\nExec=my-resizer %F\n");
    EXPECT_EQ(run(request(false, installAt("usr/local"))), 1);
    EXPECT_EQ(err.str(), "quorvix: " + mine + ": not written by quorvix register; left as it is\n");
    EXPECT_EQ(readAll(mine), "[Nemo Action]\nExec=my-resizer %F\n");
    EXPECT_TRUE(fs::exists(dolphin(dir.file("home/.local/share")))) << "the other menus are still made";
}

TEST_F(RegisterCommandTest, AMovedInstallationTakesBackWhatItRegisteredBeforeTheMove) {
    const std::string before = installAt("first");
    ASSERT_EQ(run(request(false, before)), 0) << err.str();
    // The rename moves the program, but the registered entries still name the path under "first".
    fs::rename(dir.file("first"), dir.file("second"));

    // Run from the new place without a former prefix, removal sees entries naming a different
    // program and leaves them, with exit code 0.
    RegisterCommand::Request r = request(true, dir.file("second/bin"));
    ASSERT_EQ(run(r), 0);
    EXPECT_TRUE(fs::exists(dolphin(dir.file("home/.local/share")))) << "without --moved-from it names another";

    // Where a program is installed again, what names it stays.
    installAt("first");
    // The former prefix lets removal recognise entries naming first/bin/quorvix. A program exists
    // there again, so they are kept and a message says why; the exit code is still 0.
    r.movedFrom = dir.file("first");
    ASSERT_EQ(run(r), 0);
    EXPECT_EQ(err.str(), "quorvix: " + before + "/quorvix is still installed; what names it is left to it\n");
    EXPECT_TRUE(fs::exists(dolphin(dir.file("home/.local/share"))));

    // With nothing left at the old path, the same request may take the old entries back.
    fs::remove_all(dir.file("first"));
    ASSERT_EQ(run(r), 0) << err.str();
    EXPECT_FALSE(fs::exists(dolphin(dir.file("home/.local/share"))));
    EXPECT_FALSE(fs::exists(dir.file("config/lumetra-pro"))) << "help location and menu object went too";
}

// The current prefix is cut off and the rest put behind the old one: /opt/b/bin/quorvix leaves
// /bin/quorvix, giving /opt/a/bin/quorvix. The prefix must end at a folder boundary, so /opt/bb is
// not inside /opt/b. A path outside the prefix, or an empty one, gives an empty string.
TEST(RegisterCommandPaths, FormerPathKeepsThePlaceInsideThePrefix) {
    EXPECT_EQ(RegisterCommand::formerPath("/opt/b/bin/quorvix", "/opt/b", "/opt/a"), "/opt/a/bin/quorvix");
    EXPECT_EQ(RegisterCommand::formerPath("/usr/bin/quorvix", "/opt/b", "/opt/a"), "");
    EXPECT_EQ(RegisterCommand::formerPath("/opt/bb/bin/quorvix", "/opt/b", "/opt/a"), "");
    EXPECT_EQ(RegisterCommand::formerPath("", "/opt/b", "/opt/a"), "");
}

} // namespace
