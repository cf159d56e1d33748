/*
 * Checks that GUID::parse() and toString() agree on the braced form and that malformed text gives
 * no value.
 */
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

using platform::GUID;

TEST(GuidTest, ParsesAndFormatsTheRegistryForm) {
    const auto g = GUID::parse("{C7BBC0FE-7D11-4e6a-8A25-F4CED305873B}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->data1, 0xC7BBC0FEu);
    EXPECT_EQ(g->data2, 0x7D11);
    EXPECT_EQ(g->data3, 0x4E6A);
    EXPECT_EQ(g->data4[0], 0x8A);
    EXPECT_EQ(g->data4[7], 0x3B);
    // Parsing accepts either case, formatting writes upper case: 4e6a returns as 4E6A.
    EXPECT_EQ(g->toString(), "{C7BBC0FE-7D11-4E6A-8A25-F4CED305873B}");
    EXPECT_EQ(GUID::parse(g->toString()), g);
}

TEST(GuidTest, RejectsMalformedText) {
    // Each text breaks one rule: empty, no braces, a digit short, a wrong separator, a non-hex
    // digit.
    for (const char* text : {"", "C7BBC0FE-7D11-4e6a-8A25-F4CED305873B", "{C7BBC0FE-7D11-4e6a-8A25-F4CED305873}",
                             "{C7BBC0FE+7D11-4e6a-8A25-F4CED305873B}", "{G7BBC0FE-7D11-4e6a-8A25-F4CED305873B}"}) {
        EXPECT_FALSE(GUID::parse(text)) << text;
    }
}
