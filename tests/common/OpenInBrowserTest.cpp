/*
 * Checks which program an address is handed to and in what order candidates are tried: the command
 * of the default verb under HTTP\shell, then that of the open verb, then the entries of BROWSER,
 * and last xdg-open. The fixture tests set up these sources, call OpenInBrowser with a recording
 * launcher and compare the attempts. The final test goes without that launcher and runs a real
 * script, since a real process is needed to show that no shell touches the address.
 */
#include "common/OpenInBrowser.h"

#include "TempDir.h"
#include "platform/process/RecordingProcessLauncher.h"
#include "platform/registry/RegistryKey.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::Hive;
using platform::RecordingProcessLauncher;
using platform::RegistryKey;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// Refuses the programs named in `missing`, as a launcher does for programs
// that are not installed, and records every attempt.
class PickyLauncher final : public platform::ProcessLauncher {
public:
    // The attempt is recorded before the refusal is decided, so refused programs appear in
    // attempts too and a test can read the whole order tried.
    bool start(const std::string& program, const std::vector<std::string>& args, std::string*) override {
        attempts.push_back({program, args});
        for (const auto& name : missing) {
            if (name == program)
                return false;
        }
        return true;
    }
    std::vector<RecordingProcessLauncher::Launch> attempts;
    std::vector<std::string> missing;
};

class OpenInBrowserTest : public ::testing::Test {
protected:
    void setDefault(const std::string& path, const std::string& text) {
        auto key = RegistryKey::openForWriting(Hive::ClassesRoot, path);
        ASSERT_TRUE(key.has_value());
        // The empty name writes the key's default value, which holds either the verb name or the
        // command line.
        ASSERT_TRUE(key->writeText("", text));
    }
    std::vector<std::string> programs() const {
        std::vector<std::string> names;
        for (const auto& a : launcher_.attempts)
            names.push_back(a.program);
        return names;
    }

    // Declaration order matters: config_ takes its path from dir_, and destruction in reverse lets
    // go of the environment before the directory.
    TempDir dir_;
    ScopedEnv config_{"LUMETRA_PRO_CONFIG_DIR", dir_.str()};
    ScopedEnv browser_{"BROWSER", ""};
    PickyLauncher launcher_;
};

const std::string kAddress = "https://www.example.test/services/auth/?api_key=k&perms=write&frob=f&api_sig=s";

TEST_F(OpenInBrowserTest, RegisteredDefaultVerbWins) {
    setDefault("HTTP\\shell", "open");
    // The quotes keep a program path with a space in one piece; %1 becomes the address as a single
    // argument.
    setDefault("HTTP\\shell\\open\\command", R"("/opt/Web Browser/browse" -new "%1")");
    EXPECT_TRUE(OpenInBrowser(kAddress, launcher_));
    ASSERT_EQ(launcher_.attempts.size(), 1u);
    EXPECT_EQ(launcher_.attempts[0].program, "/opt/Web Browser/browse");
    EXPECT_EQ(launcher_.attempts[0].args, (std::vector<std::string>{"-new", kAddress}));
}

TEST_F(OpenInBrowserTest, EachStageFallsThroughToTheNext) {
    // The default verb is edit, so its command comes before that of open. The colon splits BROWSER
    // into two entries, and the second brings its own argument and a %s for the address.
    setDefault("HTTP\\shell", "edit");
    setDefault("HTTP\\shell\\edit\\command", "/opt/first %1");
    setDefault("HTTP\\shell\\open\\command", "/opt/second %1");
    ScopedEnv browser("BROWSER", "third:fourth --x %s");
    launcher_.missing = {"/opt/first", "/opt/second", "third", "fourth"};
    EXPECT_TRUE(OpenInBrowser(kAddress, launcher_));
    EXPECT_EQ(programs(),
              (std::vector<std::string>{"/opt/first", "/opt/second", "third", "fourth", "xdg-open"}));
    EXPECT_EQ(launcher_.attempts[3].args, (std::vector<std::string>{"--x", kAddress}));
    EXPECT_EQ(launcher_.attempts[4].args, std::vector<std::string>{kAddress});
}

TEST_F(OpenInBrowserTest, BrowserVariableBeforeXdgOpen) {
    // Empty entries before a colon are passed over, and an entry without %s gets the address as
    // its argument.
    ScopedEnv browser("BROWSER", "::mybrowser");
    EXPECT_TRUE(OpenInBrowser(kAddress, launcher_));
    EXPECT_EQ(programs(), std::vector<std::string>{"mybrowser"});
    EXPECT_EQ(launcher_.attempts[0].args, std::vector<std::string>{kAddress});
}

TEST_F(OpenInBrowserTest, NothingRegisteredUsesXdgOpen) {
    EXPECT_TRUE(OpenInBrowser(kAddress, launcher_));
    ASSERT_EQ(launcher_.attempts.size(), 1u);
    EXPECT_EQ(launcher_.attempts[0].program, "xdg-open");
    EXPECT_EQ(launcher_.attempts[0].args, std::vector<std::string>{kAddress});
}

TEST_F(OpenInBrowserTest, AddressWithoutSchemeArrivesAsGiven) {
    const std::string bare = "www.example.test/services/auth/?a=1&b=2";
    setDefault("HTTP\\shell\\open\\command", "browse \"%1\"");
    EXPECT_TRUE(OpenInBrowser(bare, launcher_));
    ASSERT_EQ(launcher_.attempts.size(), 1u);
    EXPECT_EQ(launcher_.attempts[0].args, std::vector<std::string>{bare});
}

TEST_F(OpenInBrowserTest, NothingStartsReportsFalse) {
    launcher_.missing = {"xdg-open"};
    EXPECT_FALSE(OpenInBrowser(kAddress, launcher_));
}

TEST(OpenInBrowserRealTest, StartsARealProgramWithoutAShell) {
    // A registered "browser" that writes its arguments where the test reads
    // them; an address full of shell syntax must reach it untouched.
    TempDir dir;
    ScopedEnv config("LUMETRA_PRO_CONFIG_DIR", dir.str());
    ScopedEnv browser("BROWSER", "");
    const std::string out = dir.file("args");
    const std::string script = dir.file("browse.sh");
    {
        FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The script writes to a .tmp name and renames it, so the polling loop below cannot read a
        // half-written file.
        std::fprintf(f, "#!/bin/sh\nprintf '%%s\\n' \"$@\" > \"%s.tmp\" && mv \"%s.tmp\" \"%s\"\n",
                     out.c_str(), out.c_str(), out.c_str());
        std::fclose(f);
    }
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    {
        auto key = RegistryKey::openForWriting(Hive::ClassesRoot, "HTTP\\shell\\open\\command");
        ASSERT_TRUE(key.has_value());
        ASSERT_TRUE(key->writeText("", "\"" + script + "\" \"%1\""));
    }
    // A shell would split this at the semicolon and run touch, leaving the pwned file behind.
    const std::string address = "http://h/?a=1;touch " + dir.file("pwned") + "&b=`id`";
    ASSERT_TRUE(OpenInBrowser(address));
    std::string got;
    // The script may still be running when the call returns, so this waits up to 500 times 10 ms,
    // about five seconds.
    for (int i = 0; i < 500 && got.empty(); ++i) {
        if (FILE* f = std::fopen(out.c_str(), "r")) {
            char buffer[512] = {};
            got = std::string(buffer, std::fread(buffer, 1, sizeof buffer - 1, f));
            std::fclose(f);
        } else {
            ::usleep(10000);
        }
    }
    EXPECT_EQ(got, address + "\n");
    EXPECT_NE(::access(dir.file("pwned").c_str(), F_OK), 0);
}

} // namespace
