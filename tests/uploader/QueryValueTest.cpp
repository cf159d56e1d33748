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

} // namespace
