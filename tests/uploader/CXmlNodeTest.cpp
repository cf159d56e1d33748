/*
 * Checks what a node of a parsed reply gives back: a child by name, an attribute by name, its
 * joined text and its child list. The fixture parses one sample and keeps its auth element and
 * that element's children for all tests.
 */
#include "uploader/CXmlNode.h"

#include "uploader/CXmlDocument.h"
#include "uploader/CXmlNodeList.h"

#include <gtest/gtest.h>

namespace {

class CXmlNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // XML names are case-sensitive, so NSID and nsid may stand in the same tag; the attribute
        // test depends on having both.
        ASSERT_TRUE(document_.LoadXml("<rsp><auth>\n"
                                      "  <Token>72157-token</Token>\n"
                                      "  <user NSID=\"1@N00\" nsid=\"2@N00\" username=\"Ann\" />\n"
                                      "  <text>one <b>two</b><![CDATA[ three]]><c><d>four</d></c></text>\n"
                                      "</auth></rsp>"));
        auth_ = document_.SelectNodes("*/auth")->GetItem(0);
        ASSERT_NE(auth_, nullptr);
        children_ = auth_->GetChildren();
        ASSERT_NE(children_, nullptr);
    }

    // Declared first and so destroyed last, after the nodes taken from it.
    CXmlDocument document_;
    std::unique_ptr<CXmlNode> auth_;
    std::unique_ptr<CXmlNodeList> children_;
};

TEST_F(CXmlNodeTest, FindsAChildByNameIgnoringCase) {
    ASSERT_EQ(children_->GetCount(), 3u);
    const auto token = CXmlNode::FindChild(*children_, "token");
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->GetText(), "72157-token");
    EXPECT_NE(CXmlNode::FindChild(*children_, "USER"), nullptr);
    EXPECT_EQ(CXmlNode::FindChild(*children_, "perms"), nullptr);
    // A mere prefix of "Token" must not match.
    EXPECT_EQ(CXmlNode::FindChild(*children_, "toke"), nullptr);
}

TEST_F(CXmlNodeTest, AttributeLookupIgnoresCaseAndTakesTheLastMatch) {
    const auto user = CXmlNode::FindChild(*children_, "user");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetAttribute("nsid"), "2@N00");
    // Even the exact spelling of the first attribute yields the value of the second, because the
    // later match wins.
    EXPECT_EQ(user->GetAttribute("NSID"), "2@N00");
    EXPECT_EQ(user->GetAttribute("UserName"), "Ann");
    // A missing attribute reads as an empty string, so it looks the same as an empty one.
    EXPECT_EQ(user->GetAttribute("fullname"), "");
}

TEST_F(CXmlNodeTest, TextJoinsAllDescendants) {
    const auto text = CXmlNode::FindChild(*children_, "text");
    ASSERT_NE(text, nullptr);
    // The pieces "one ", "two", " three" from the CDATA section and "four" are joined in document
    // order with nothing put between them.
    EXPECT_EQ(text->GetText(), "one two threefour");
    // A text node's own text.
    EXPECT_EQ(text->GetChildren()->GetItem(0)->GetText(), "one ");
    EXPECT_EQ(CXmlNode(pugi::xml_node()).GetText(), "");
}

TEST_F(CXmlNodeTest, ChildrenAreAbsentWhenThereAreNone) {
    const auto user = CXmlNode::FindChild(*children_, "user");
    EXPECT_EQ(user->GetChildren(), nullptr);
    EXPECT_EQ(children_->GetItem(3), nullptr);
}

} // namespace
