/*
 * Checks FormDecode() against fixed texts, then that FormEncode() output decodes to the same
 * pairs, and how FormValue() looks up a name.
 */
#include "uploader/FormEncoding.h"

#include <gtest/gtest.h>

namespace {

using tessaport::FormParams;

// The cases fix these rules: pairs keep their order and duplicates, empty parts between '&' are
// dropped, and a name without '=' gets an empty value. Splitting comes before unescaping, so
// "k%3Dx=v%26w" is one pair, "k=x" and "v&w".
TEST(FormEncodingTest, DecodesFormsAsServicesWriteThem) {
    const struct {
        const char* text;
        FormParams params;
    } cases[] = {
        {"oauth_token=72157-rt&oauth_token_secret=f00d&oauth_callback_confirmed=true",
         {{"oauth_token", "72157-rt"}, {"oauth_token_secret", "f00d"}, {"oauth_callback_confirmed", "true"}}},
        {"fullname=Fake%20User&user_nsid=12345678%40N00&username=a+b",
         {{"fullname", "Fake User"}, {"user_nsid", "12345678@N00"}, {"username", "a b"}}},
        {"a=%2B&a=%2b&empty=&flag", {{"a", "+"}, {"a", "+"}, {"empty", ""}, {"flag", ""}}},
        {"&&x=1&", {{"x", "1"}}},
        {"", {}},
        {"k%3Dx=v%26w", {{"k=x", "v&w"}}},
    };
    for (const auto& c : cases) {
        const auto decoded = tessaport::FormDecode(c.text);
        ASSERT_TRUE(decoded.has_value()) << c.text;
        EXPECT_EQ(*decoded, c.params) << c.text;
    }
    // One bad escape, cut short or not hexadecimal, in a name or a value, rejects the whole text
    // instead of yielding the pairs that were readable.
    for (const char* broken : {"a=%", "a=%4", "a=%G1", "%zz=1"})
        EXPECT_EQ(tessaport::FormDecode(broken), std::nullopt) << broken;
}

TEST(FormEncodingTest, EncodedFormsDecodeToWhatWentIn) {
    const FormParams params = {{"oauth_callback", "http://127.0.0.1:4711/"},
                               {"name with blank", "a+b&c=d"},
                               {"utf8", "\xc3\xa9"},
                               {"empty", ""}};
    const std::string text = tessaport::FormEncode(params);
    // A blank must be written as an escape, and so must a real plus, since a bare '+' would decode
    // to a blank.
    EXPECT_EQ(text.find_first_of(" +"), std::string::npos) << text;
    EXPECT_EQ(tessaport::FormDecode(text), params);
    // FormValue() answers "" both for an empty value and for a missing name, so callers cannot
    // tell them apart by it.
    EXPECT_EQ(tessaport::FormValue(params, "empty"), "");
    EXPECT_EQ(tessaport::FormValue(params, "utf8"), "\xc3\xa9");
    EXPECT_EQ(tessaport::FormValue(params, "missing"), "");
}

} // namespace
