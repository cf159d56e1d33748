/*
 * Checks the text form of a stored token: an OAuth token is written as three lines, while a text
 * without a line break is read as a legacy token.
 */
#include "uploader/StoredToken.h"

#include <gtest/gtest.h>

namespace {

using tessaport::AuthMode;
using tessaport::StoredToken;

TEST(StoredTokenTest, KeepsTheModeWithTheTokenAndLegacyTokensAsEarlierVersionsDid) {
    const StoredToken oauth{AuthMode::OAuth, "72157-at", "f00dface"};
    EXPECT_EQ(oauth.Serialize(), "oauth1\n72157-at\nf00dface");
    const auto back = StoredToken::Parse(oauth.Serialize());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->mode, AuthMode::OAuth);
    EXPECT_EQ(back->token, "72157-at");
    EXPECT_EQ(back->secret, "f00dface");

    // A token an earlier version stored is a legacy token.
    const auto legacy = StoredToken::Parse("72157600000000001-0123456789abcdef");
    ASSERT_TRUE(legacy.has_value());
    EXPECT_EQ(legacy->mode, AuthMode::Legacy);
    EXPECT_EQ(legacy->token, "72157600000000001-0123456789abcdef");
    EXPECT_EQ(StoredToken::Parse(legacy->Serialize())->token, legacy->token);

    // These must be refused, not taken for legacy tokens: parts that are missing or empty, a
    // fourth line, and a line break without the oauth1 head.
    for (const char* text : {"", "oauth1\n", "oauth1\ntoken", "oauth1\ntoken\n", "oauth1\n\nsecret",
                             "oauth1\ntoken\nsecret\nmore", "two\nlines"})
        EXPECT_EQ(StoredToken::Parse(text), std::nullopt) << text;
}

} // namespace
