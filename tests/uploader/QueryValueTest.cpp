#include "uploader/QueryValue.h"

#include <gtest/gtest.h>

namespace {

TEST(QueryValueTest, KeepsPlainValuesAndEncodesTheRest) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"72157600000000001-0123456789abcdef", "72157600000000001-0123456789abcdef"},
        {"A.b_c~9", "A.b_c~9"},
        {"", ""},
        {"a&method=flickr.photos.delete", "a%26method%3Dflickr.photos.delete"},
        {"x y#z?", "x%20y%23z%3F"},
        {"\r\n%", "%0D%0A%25"},
        {"\xc3\xa9", "%C3%A9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tessaport::queryValue(c.in), c.out) << c.in;
}

// RFC 3986's unreserved characters stay, everything else is "%XX" of its
// UTF-8 bytes in upper-case hexadecimal: the encoding OAuth signs with.
TEST(QueryValueTest, EncodesAsRfc3986Says) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"abcXYZ0189", "abcXYZ0189"},
        {"-._~", "-._~"},
        {":/?#[]@", "%3A%2F%3F%23%5B%5D%40"},                 // gen-delims
        {"!$&'()*+,;=", "%21%24%26%27%28%29%2A%2B%2C%3B%3D"}, // sub-delims
        {"Ladies + Gentlemen", "Ladies%20%2B%20Gentlemen"},   // a blank is never '+'
        {"An encoded string!", "An%20encoded%20string%21"},
        {"Dogs, Cats & Mice", "Dogs%2C%20Cats%20%26%20Mice"},
        {"%3D", "%253D"}, // an encoded text is encoded again
        {"\xe2\x98\x83", "%E2%98%83"},
        {"\x7f\x01\"<>\\^`{|}", "%7F%01%22%3C%3E%5C%5E%60%7B%7C%7D"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tessaport::queryValue(c.in), c.out) << c.in;
    EXPECT_EQ(tessaport::queryValue(std::string("a\0b", 3)), "a%00b");
}

} // namespace
