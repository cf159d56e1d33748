/*
 * Runs decimalPrefix over a table of texts: leading blanks and one sign are accepted, reading
 * stops at the first other character, and a text without a leading number gives 0.
 */
#include "dialogs/models/DecimalPrefix.h"

#include <climits>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

struct Case {
    std::string text;
    // npos reads the whole text; "12345" limited to 3 characters gives 123, and limited to 0 gives
    // 0.
    std::size_t maxChars;
    int expected;
};

// Cuts the text at 20 characters so that the case of 300 nines stays readable in test output.
void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << (c.text.size() > 20 ? c.text.substr(0, 20) + "..." : c.text) << '"';
    if (c.maxChars != std::string::npos)
        *os << " first " << c.maxChars;
}

class DecimalPrefixTest : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(DecimalPrefixTest, ReadsTheLeadingNumber) {
    const Case& c = GetParam();
    EXPECT_EQ(dialogs::decimalPrefix(c.text, c.maxChars), c.expected) << '"' << c.text << '"';
}

// 2147483648 is one past INT_MAX, and 300 nines overflow every built-in integer, so the limit has
// to act while digits are still being read.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalPrefixTest,
    ::testing::Values(Case{"", std::string::npos, 0}, Case{"abc", std::string::npos, 0},
                      Case{"800", std::string::npos, 800}, Case{"  42x7", std::string::npos, 42},
                      Case{"-5", std::string::npos, -5}, Case{"+7", std::string::npos, 7},
                      Case{"- 5", std::string::npos, 0}, Case{"007", std::string::npos, 7},
                      Case{"2147483647", std::string::npos, INT_MAX},
                      Case{"2147483648", std::string::npos, INT_MAX},
                      Case{std::string(300, '9'), std::string::npos, INT_MAX},
                      Case{"-2147483648", std::string::npos, INT_MIN},
                      Case{"-99999999999999", std::string::npos, INT_MIN}, Case{"12345", 3, 123},
                      Case{"12345", 0, 0}));
