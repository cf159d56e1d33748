/*
 * Checks that formatMessage fills %d and %s from its arguments from left to right, turns %% into
 * one percent sign and copies other sequences as they stand.
 */
#include "settings/MessageFormat.h"

#include <gtest/gtest.h>

using settings::formatMessage;

TEST(MessageFormatTest, FillsPlaceholdersInOrderAndNeverInterpretsOthers) {
    struct Case {
        const char* pattern;
        std::initializer_list<std::string_view> args;
        const char* want;
    };
    const Case cases[] = {
        {"%d picture(s) processed successfully, %d skipped", {"3", "0"}, "3 picture(s) processed successfully, 0 skipped"},
        {"Cannot read picture file (%s). The file may be corrupted!", {"/a b/%n.jpg"},
         "Cannot read picture file (/a b/%n.jpg). The file may be corrupted!"},
        {"100%% done", {}, "100% done"},
        {"%s and %s", {"one"}, "one and "},
        {"%n %x %", {"unused"}, "%n %x %"},
        {"", {"x"}, ""},
    };
    // A placeholder without an argument becomes empty, so "%s and %s" with only "one" gives "one
    // and "; surplus arguments are dropped.
    for (const Case& c : cases)
        EXPECT_EQ(formatMessage(c.pattern, c.args), c.want) << c.pattern;
    EXPECT_EQ(formatMessage("%d of %d", 2, 5), "2 of 5");
}
