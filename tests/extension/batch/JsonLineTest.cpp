// JSON strings for file names and messages: what must be escaped, what
// passes as it is, and bytes that are not UTF-8.

#include "extension/batch/JsonLine.h"

#include <gtest/gtest.h>

namespace {

using extension::batch::JsonLine;

struct QuoteCase {
    // Becomes the last part of the gtest test name, so it must be unique in the table and hold
    // only letters and digits.
    const char* name;
    std::string text;
    // The full expected literal, surrounding quotes included. Rows written as raw strings hold a
    // backslash escape as separate characters, not as the byte it stands for.
    std::string json;
};

class JsonQuoteTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(JsonQuoteTest, Quotes) {
    EXPECT_EQ(JsonLine::quoted(GetParam().text), GetParam().json);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, JsonQuoteTest, testing::Values(
    QuoteCase{"Plain", "Photos/2019/a.jpg", R"("Photos/2019/a.jpg")"},
    QuoteCase{"QuoteAndBackslash", R"(say "cheese"\now)", R"("say \"cheese\"\\now")"},
    QuoteCase{"NewlineTabReturn", "a\nb\tc\rd", R"("a\nb\tc\rd")"},
    QuoteCase{"OtherControlCharacters", std::string("x\x01y\x1f" "z\x7f", 6), R"("x\u0001y\u001fz\u007f")"},
    QuoteCase{"Utf8PassesAsItIs", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xB7", "\"Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xB7\""},
    QuoteCase{"Latin1ByteIsEscaped", "Caf\xE9.jpg", R"("Caf\udce9.jpg")"},
    QuoteCase{"CutSequence", "a\xE6\x97", R"("a\udce6\udc97")"},
    QuoteCase{"OverlongSlash", "\xC0\xAF", R"("\udcc0\udcaf")"},
    QuoteCase{"EncodedSurrogate", "\xED\xA0\x80", R"("\udced\udca0\udc80")"},
    QuoteCase{"BeyondUnicode", "\xF4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
    QuoteCase{"StrayContinuation", "\x80x", R"("\udc80x")"}),
    [](const testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(JsonLineTest, MembersInOrderOnOneLine) {
    JsonLine line;
    // Two routes to null: an empty string through addOrNull, and nullopt through add. The newline
    // in the source value must come out escaped, leaving the one from finish() as the only raw
    // line break.
    line.add("source", "a\nb.jpg").addOrNull("result", "").add("width", 640).add("height", std::nullopt);
    EXPECT_EQ(line.finish(), "{\"source\":\"a\\nb.jpg\",\"result\":null,\"width\":640,\"height\":null}\n");
}

} // namespace
