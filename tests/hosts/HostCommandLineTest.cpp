/*
 * Checks how the program's arguments are sorted into a mode with its offset, files, batch words or
 * registration scope. Every case hands a list of words to HostCommandLine::parse() and compares
 * fields of the value it returns. Bad input is reported through Mode::UsageError and an error text
 * in that same value, so the tests look at the mode before they trust the rest. The rows in the
 * tables are the reference for the accepted syntax.
 */
#include "hosts/quorvix/HostCommandLine.h"

#include <gtest/gtest.h>

using hosts::HostCommandLine;
using Mode = HostCommandLine::Mode;

namespace {

// For rows that expect UsageError, offset and files are placeholders that the test does not
// compare.
struct LineCase {
    std::vector<std::string> args;
    Mode mode;
    std::uint32_t offset;
    std::vector<std::string> files;
};

class HostCommandLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(HostCommandLineTest, ReadsModeOffsetAndFiles) {
    const LineCase& c = GetParam();
    const HostCommandLine line = HostCommandLine::parse(c.args);
    EXPECT_EQ(line.mode, c.mode) << line.error;
    // A rejected line must explain itself, so the error text has to be non-empty. Returning here
    // keeps the offset and files of a failed parse out of the contract.
    if (c.mode == Mode::UsageError) {
        EXPECT_FALSE(line.error.empty());
        return;
    }
    EXPECT_EQ(line.offset, c.offset);
    EXPECT_EQ(line.files, c.files);
}

// Offsets are decimal and end at 65535: "007" gives 7 and "65536" is refused. 4294967297 is 2^32 +
// 1, which would become a valid 1 if it were cut to 32 bits before the range check. After "--",
// words such as "--help" and "menu" are files. Batch rows expect no files because their words go
// to batchArgs.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostCommandLineTest,
    testing::Values(LineCase{{"a.jpg", "b c.png"}, Mode::Popup, 0, {"a.jpg", "b c.png"}},
                    LineCase{{"--", "--help", "menu"}, Mode::Popup, 0, {"--help", "menu"}},
                    LineCase{{"invoke", "12"}, Mode::Invoke, 12, {}},
                    LineCase{{"invoke", "1", "a.jpg", "-x.jpg"}, Mode::Invoke, 1, {"a.jpg", "-x.jpg"}},
                    LineCase{{"invoke", "007", "--", "--x.jpg"}, Mode::Invoke, 7, {"--x.jpg"}},
                    LineCase{{"invoke", "65535", "a"}, Mode::Invoke, 65535, {"a"}},
                    LineCase{{"menu", "a.jpg", "x\ny.png"}, Mode::Menu, 0, {"a.jpg", "x\ny.png"}},
                    LineCase{{"batch", "resize", "a.jpg"}, Mode::Batch, 0, {}},
                    LineCase{{"--help"}, Mode::Help, 0, {}}, LineCase{{"-h"}, Mode::Help, 0, {}},
                    LineCase{{"--version"}, Mode::Version, 0, {}},
                    // Usage errors.
                    LineCase{{}, Mode::UsageError, 0, {}}, LineCase{{"--"}, Mode::UsageError, 0, {}},
                    LineCase{{"--frobnicate"}, Mode::UsageError, 0, {}},
                    LineCase{{"invoke"}, Mode::UsageError, 0, {}},
                    LineCase{{"invoke", "x", "a.jpg"}, Mode::UsageError, 0, {}},
                    LineCase{{"invoke", "-1", "a.jpg"}, Mode::UsageError, 0, {}},
                    LineCase{{"invoke", "65536", "a.jpg"}, Mode::UsageError, 0, {}},
                    LineCase{{"invoke", "4294967297", "a.jpg"}, Mode::UsageError, 0, {}},
                    LineCase{{"invoke", "1.5", "a.jpg"}, Mode::UsageError, 0, {}},
                    LineCase{{"menu"}, Mode::UsageError, 0, {}}),
    [](const testing::TestParamInfo<LineCase>& info) { return "Case" + std::to_string(info.index); });

// Looks for fragments, not the whole text, so the usage wording may change as long as each of
// these words survives.
TEST(HostCommandLineUsageTest, UsageNamesEveryMode) {
    const std::string usage = HostCommandLine::usage();
    for (const char* word :
         {"quorvix [--] FILE...", "invoke OFFSET", "menu", "batch", "--version", "11 About"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    // The word "batch" itself is dropped and the rest is kept in order, unsplit into options and
    // files.
    EXPECT_EQ(HostCommandLine::parse({"batch", "resize", "a.jpg"}).batchArgs,
              (std::vector<std::string>{"resize", "a.jpg"}));
}

} // namespace

namespace {

// Covers register and unregister: at most one distinct scope, and an old folder for unregister
// alone. Repeating the same scope is accepted, while two different ones are a usage error. After
// "--", "register" is an ordinary file name and the mode is Popup.
TEST(HostCommandLineRegisterTest, TakesOneScopeAndNothingElse) {
    using Scope = hosts::HostCommandLine::Scope;
    using Mode = hosts::HostCommandLine::Mode;
    const struct {
        std::vector<std::string> args;
        Mode mode;
        Scope scope;
        // The default lets rows leave the field out, which then demands an empty movedFrom. Both
        // "--moved-from=/opt/old" and the two-word form fill it; a missing or empty value is a
        // usage error.
        std::string movedFrom = {};
    } cases[] = {
        {{"register"}, Mode::Register, Scope::Default},
        {{"register", "--user"}, Mode::Register, Scope::User},
        {{"unregister", "--system"}, Mode::Unregister, Scope::System},
        {{"register", "--user", "--user"}, Mode::Register, Scope::User},
        {{"register", "--user", "--system"}, Mode::UsageError, Scope::Default},
        {{"unregister", "a.jpg"}, Mode::UsageError, Scope::Default},
        {{"--", "register"}, Mode::Popup, Scope::Default},
        {{"unregister", "--moved-from=/opt/old", "--user"}, Mode::Unregister, Scope::User, "/opt/old"},
        {{"unregister", "--moved-from", "/opt/old"}, Mode::Unregister, Scope::Default, "/opt/old"},
        {{"unregister", "--moved-from"}, Mode::UsageError, Scope::Default},
        {{"unregister", "--moved-from="}, Mode::UsageError, Scope::Default},
        {{"register", "--moved-from=/opt/old"}, Mode::UsageError, Scope::Default},
    };
    for (const auto& c : cases) {
        const auto line = hosts::HostCommandLine::parse(c.args);
        EXPECT_EQ(line.mode, c.mode) << testing::PrintToString(c.args);
        // Scope is compared for usage errors too. "register --user --system" must therefore come
        // back with Scope::Default, not with the "--user" that was read first.
        EXPECT_EQ(line.scope, c.scope) << testing::PrintToString(c.args);
        EXPECT_EQ(line.movedFrom, c.movedFrom) << testing::PrintToString(c.args);
    }
}

} // namespace
