/*
 * Checks how SchemaFile turns text into bytes and XML into buttons. A table of DecodeCase rows
 * drives one parameterized test over the Base64 and hex decoders, and two plain tests parse small
 * documents to check how child nodes are counted and when a button is given. A refusal shows as an
 * empty optional, which differs from a valid result of no bytes.
 */
#include "extension/automation/SchemaFile.h"

#include <gtest/gtest.h>

namespace {

using extension::SchemaFile;
using Bytes = std::vector<std::uint8_t>;

struct DecodeCase {
    const char* label;
    bool hex;
    const char* text;
    std::optional<Bytes> expected;
};

class SchemaDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SchemaDecoding, DecodesValidTextAndRefusesTheRest) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(c.hex ? SchemaFile::decodeHex(c.text) : SchemaFile::decodeBase64(c.text), c.expected);
}

// Four Base64 characters carry three bytes, so TWFu gives 3, TWE= gives 2 and TQ== gives 1. TWFuT
// leaves a fifth character with only 6 bits, less than a byte, and is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaDecoding,
    ::testing::Values(DecodeCase{"Base64Padded", false, "TWFu", Bytes{'M', 'a', 'n'}},
                      DecodeCase{"Base64OnePad", false, "TWE=", Bytes{'M', 'a'}},
                      DecodeCase{"Base64TwoPads", false, "TQ==", Bytes{'M'}},
                      DecodeCase{"Base64Unpadded", false, "TQ", Bytes{'M'}},
                      DecodeCase{"Base64LineBreaks", false, "AAEC\r\n  /w==\n", Bytes{0, 1, 2, 0xFF}},
                      DecodeCase{"Base64Empty", false, "", Bytes{}},
                      DecodeCase{"Base64BadCharacter", false, "TW!u", std::nullopt},
                      DecodeCase{"Base64DataAfterPadding", false, "TQ==TQ==", std::nullopt},
                      DecodeCase{"Base64LoneCharacter", false, "TWFuT", std::nullopt},
                      DecodeCase{"Base64TooMuchPadding", false, "TWE==", std::nullopt},
                      DecodeCase{"HexMixedCase", true, "0aFf 10", Bytes{0x0A, 0xFF, 0x10}},
                      DecodeCase{"HexOddDigits", true, "0a1", std::nullopt},
                      DecodeCase{"HexBadDigit", true, "0g", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SchemaFileTest, CountsTheRootsChildNodesWhateverComesBeforeIt) {
    // Without a declaration, with a comment first: the root is still found.
    const auto schema = SchemaFile::parse("<!-- buttons --><r><a/><b/>text<c/></r>");
    ASSERT_TRUE(schema);
    // The four are a, b, the text node and c: text between the elements counts too.
    EXPECT_EQ(schema->buttonCount(), 4u);
    EXPECT_FALSE(schema->button(1)) << "a button without a name and picture has nothing to give";
    EXPECT_FALSE(SchemaFile::parse("<r><a></r>"));
    EXPECT_FALSE(SchemaFile::parse(""));
}

TEST(SchemaFileTest, TheDataTypeMustBeInTheDataTypesNamespace) {
    const auto schema =
        SchemaFile::parse("<r xmlns:t='urn:schemas-microsoft-com:datatypes' xmlns:x='urn:other'>"
                          "<b><i/><n>typed</n><p t:dt='bin.hex'>ff</p></b>"
                          "<b><i/><n>other namespace</n><p x:dt='bin.hex'>ff</p></b></r>");
    ASSERT_TRUE(schema);
    ASSERT_TRUE(schema->button(0));
    EXPECT_EQ(schema->button(0)->picture, Bytes{0xFF});
    // Both pictures hold ff under an attribute called dt, but x is bound to another namespace, so
    // here the attribute doesn't type the picture and no button is given.
    EXPECT_FALSE(schema->button(1));
}

} // namespace
