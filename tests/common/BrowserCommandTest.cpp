/*
 * Checks how a registered browser command line becomes a program and its arguments. One table of
 * cases covers Split, which only cuts the line into words; a second covers FromCommandLine, which
 * also fills in the address. Single tests at the end cover lines without a program and addresses
 * that look like placeholders.
 */
#include "common/BrowserCommand.h"

#include <gtest/gtest.h>

namespace {

using common::BrowserCommand;

struct SplitCase {
    const char* name;
    const char* commandLine;
    std::vector<std::string> words;
};

// Empty on purpose: a parameterized suite needs its own fixture name to tie TEST_P to its cases.
class BrowserCommandSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(BrowserCommandSplitTest, SplitsIntoWords) {
    EXPECT_EQ(BrowserCommand::Split(GetParam().commandLine), GetParam().words);
}

// In the escape case, backslash-quote gives a quote and a double backslash gives one, while the
// backslash before d stays because it escapes nothing. An empty quoted pair still counts as a
// word, unlike a run of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserCommandSplitTest,
    ::testing::Values(SplitCase{"QuotedProgramWithBlanks",
                                R"("/opt/Web Browser/Browse" "%1")",
                                {"/opt/Web Browser/Browse", "%1"}},
                      SplitCase{"Unquoted", "/usr/bin/browse %u", {"/usr/bin/browse", "%u"}},
                      SplitCase{"LeadingAndRepeatedBlanks",
                                " \t /usr/bin/browse   --new-window  %s ",
                                {"/usr/bin/browse", "--new-window", "%s"}},
                      SplitCase{
                          "QuotesInsideAWord", R"(--profile="my profile" x)", {"--profile=my profile", "x"}},
                      SplitCase{"EscapesInsideQuotes", R"("a \"b\" \\c\d")", {R"(a "b" \c\d)"}},
                      SplitCase{"EmptyQuotedWord", R"(prog "" end)", {"prog", "", "end"}},
                      SplitCase{"UnclosedQuoteRunsToTheEnd", R"("/opt/b c/x)", {"/opt/b c/x"}},
                      SplitCase{"Empty", "", {}}, SplitCase{"BlanksOnly", "  \t ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CommandCase {
    const char* name;
    const char* commandLine;
    std::string program;
    std::vector<std::string> args;
};

class BrowserCommandFromLineTest : public ::testing::TestWithParam<CommandCase> {};

// Holds a blank, quotes, an ampersand, a semicolon and a $( ) group, so any further splitting or
// quoting of the address would change the expected argument.
const std::string kAddress = "https://www.example.test/a b?x=1&y=\"2\";$(rm -rf ~)";

TEST_P(BrowserCommandFromLineTest, PutsTheAddressInAsOneArgument) {
    const auto command = BrowserCommand::FromCommandLine(GetParam().commandLine, kAddress);
    // Stops the test here when there is no command, since the next lines dereference the optional.
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->program, GetParam().program);
    EXPECT_EQ(command->args, GetParam().args);
}

// Without a placeholder the address is appended as the last argument. A doubled percent sign
// shrinks to one, and an unknown code such as %i passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserCommandFromLineTest,
    ::testing::Values(
        CommandCase{
            "RegistryPlaceholder", R"("/opt/Web/Browse.EXE" "%1")", "/opt/Web/Browse.EXE", {kAddress}},
        CommandCase{"DesktopPlaceholder", "browse --new-tab %u", "browse", {"--new-tab", kAddress}},
        CommandCase{"EnvironmentPlaceholder", "browse %s", "browse", {kAddress}},
        CommandCase{"NoPlaceholderAppends", "browse --private", "browse", {"--private", kAddress}},
        CommandCase{"ProgramOnly", "browse", "browse", {kAddress}},
        CommandCase{"PlaceholderInsideAWord", "browse --url=%1", "browse", {"--url=" + kAddress}},
        CommandCase{"PercentEscape", "browse --title=100%% %1", "browse", {"--title=100%", kAddress}},
        CommandCase{"OtherCodesStay", "browse %i %1", "browse", {"%i", kAddress}},
        CommandCase{"EveryPlaceholderFilled", "browse %1 %U", "browse", {kAddress, kAddress}}),
    [](const auto& info) { return std::string(info.param.name); });

// The third line does have words, but its first is an empty quoted one, which cannot name a
// program.
TEST(BrowserCommandTest, NoProgramGivesNothing) {
    EXPECT_FALSE(BrowserCommand::FromCommandLine("", "x").has_value());
    EXPECT_FALSE(BrowserCommand::FromCommandLine("   ", "x").has_value());
    EXPECT_FALSE(BrowserCommand::FromCommandLine(R"("" %1)", "x").has_value());
}

TEST(BrowserCommandTest, PercentSignsInTheAddressAreNotPlaceholders) {
    // The address is put in after the scan, so its own "%1" stays as it is.
    const auto command = BrowserCommand::FromCommandLine("browse %1", "http://h/?q=%1%s");
    ASSERT_TRUE(command.has_value());
    // Exactly one argument is expected: a second pass over the filled-in text would expand the %1
    // and %s inside it.
    EXPECT_EQ(command->args, std::vector<std::string>{"http://h/?q=%1%s"});
}

} // namespace
