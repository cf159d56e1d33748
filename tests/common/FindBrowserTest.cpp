/*
 * Checks how the browser's command is looked up in the ClassesRoot hive and reduced to its
 * program. Each test writes the keys it needs into a private configuration folder, then compares
 * the lookup by default verb with the fallback, which reads the open verb.
 */
#include "common/FindBrowser.h"

#include "TempDir.h"
#include "platform/registry/RegistryKey.h"

#include <gtest/gtest.h>

namespace {

using platform::Hive;
using platform::RegistryKey;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// A ClassesRoot hive of its own for every test.
class FindBrowserTest : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros require it; a failure leaves only this helper, and
    // the calling test runs on.
    void setDefault(const std::string& path, const std::string& text) {
        auto key = RegistryKey::openForWriting(Hive::ClassesRoot, path);
        ASSERT_TRUE(key.has_value());
        ASSERT_TRUE(key->writeText("", text));
    }

    TempDir dir_;
    // Must stay below dir_: members are built in order, so the folder exists when its path is
    // read, and the variable is restored before the folder is removed.
    ScopedEnv config_{"LUMETRA_PRO_CONFIG_DIR", dir_.str()};
};

TEST_F(FindBrowserTest, NothingRegisteredGivesEmpty) {
    EXPECT_EQ(FindBrowser(), "");
    EXPECT_EQ(FindBrowserFallback(), "");
    EXPECT_EQ(FindBrowserCommandLine(), "");
}

// Two verbs are registered with different programs, so a mix-up between default verb and fallback
// shows.
TEST_F(FindBrowserTest, DefaultVerbNamesTheCommand) {
    setDefault("HTTP\\shell", "opennew");
    setDefault("HTTP\\shell\\opennew\\command", R"("/opt/Web Browser/Browse" --new "%1")");
    setDefault("HTTP\\shell\\open\\command", "/usr/bin/other %1");
    EXPECT_EQ(FindBrowserCommandLine(), R"("/opt/Web Browser/Browse" --new "%1")");
    EXPECT_EQ(FindBrowser(), "/opt/Web Browser/Browse");
    EXPECT_EQ(FindBrowserFallback(), "/usr/bin/other");
}

TEST_F(FindBrowserTest, VerbWithoutCommandGivesEmptyButTheFallbackStillWorks) {
    setDefault("HTTP\\shell", "missing");
    setDefault("HTTP\\shell\\open\\command", "/usr/bin/other %1");
    EXPECT_EQ(FindBrowser(), "");
    EXPECT_EQ(FindBrowserFallback(), "/usr/bin/other");
}

TEST_F(FindBrowserTest, ShellKeyWithoutDefaultValueGivesEmpty) {
    ASSERT_TRUE(RegistryKey::openForWriting(Hive::ClassesRoot, "HTTP\\shell").has_value());
    setDefault("HTTP\\shell\\open\\command", "/usr/bin/other %1");
    EXPECT_EQ(FindBrowser(), "");
}

// The first command is nine characters over the limit, the second exactly at it: one slash plus
// kMaxBrowserCommand - 1 letters. So the limit itself is still accepted.
TEST_F(FindBrowserTest, OverlongCommandCountsAsAbsent) {
    setDefault("HTTP\\shell", "open");
    setDefault("HTTP\\shell\\open\\command", "/usr/bin/" + std::string(kMaxBrowserCommand, 'b'));
    EXPECT_EQ(FindBrowser(), "");
    EXPECT_EQ(FindBrowserFallback(), "");
    setDefault("HTTP\\shell\\open\\command", "/" + std::string(kMaxBrowserCommand - 1, 'b'));
    EXPECT_EQ(FindBrowserFallback().size(), kMaxBrowserCommand);
}

struct ProgramCase {
    const char* commandLine;
    const char* program;
};

class BrowserProgramOfTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(BrowserProgramOfTest, CleansTheCommandLine) {
    EXPECT_EQ(BrowserProgramOf(GetParam().commandLine), GetParam().program);
}

// Covers leading blanks before quoted and bare programs, a blank inside quotes, and an empty line,
// which gives an empty program.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserProgramOfTest,
    ::testing::Values(ProgramCase{R"("/opt/Web/Browse.EXE" "%1")", "/opt/Web/Browse.EXE"},
                      ProgramCase{R"(  "/opt/Web Dir/browse" %1)", "/opt/Web Dir/browse"},
                      ProgramCase{"/usr/bin/browse %1", "/usr/bin/browse"}, ProgramCase{"  browse", "browse"},
                      ProgramCase{"", ""}));

} // namespace
