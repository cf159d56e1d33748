/*
 * Pins down which texts the XML wrapper loads, what it hands back afterwards, and how it copes
 * with input built to exhaust memory or stack. Each test feeds LoadXml and reads the result
 * through GetChildren, SelectNodes or GetXml. A null list means that nothing is loaded or nothing
 * matched, while a loaded root without children gives a list of count zero.
 */
#include "uploader/CXmlDocument.h"

#include "uploader/CXmlNode.h"
#include "uploader/CXmlNodeList.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace {

// One root element is required, with only a declaration, comments and white space around it. The
// element's name does not matter, so an HTML error page loads like any reply and callers must look
// at the content themselves.
TEST(CXmlDocumentTest, AcceptsOnlyOneWellFormedElement) {
    const struct {
        const char* text;
        bool loads;
    } cases[] = {
        {"<rsp stat=\"ok\"><frob>1</frob></rsp>", true},
        {"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp/>\n", true},
        {"<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?><rsp>\xc3\xa9</rsp>", true},
        {"<!-- note --><rsp/><!-- end -->", true},
        {"", false},
        {"   \n", false},
        {"abc", false},
        {"<rsp>", false},
        {"<rsp><frob></rsp>", false},
        {"<a/><b/>", false},
        {"<a/>tail", false},
        {"lead<a/>", false},
        {"<html><body>Not Found</body></html>", true},
    };
    for (const auto& c : cases) {
        CXmlDocument document;
        EXPECT_EQ(document.LoadXml(c.text), c.loads) << c.text;
        if (!c.loads) {
            EXPECT_EQ(document.GetChildren(), nullptr) << c.text;
            EXPECT_EQ(document.GetXml(), "") << c.text;
        }
    }
}

TEST(CXmlDocumentTest, FailedLoadEmptiesAnEarlierDocument) {
    CXmlDocument document;
    ASSERT_TRUE(document.LoadXml("<rsp><err code=\"1\"/></rsp>"));
    EXPECT_FALSE(document.LoadXml("<rsp"));
    EXPECT_EQ(document.SelectNodes("*/err"), nullptr);
    EXPECT_EQ(document.GetChildren(), nullptr);
}

TEST(CXmlDocumentTest, ChildrenOfTheRootSkipWhitespaceText) {
    CXmlDocument document;
    ASSERT_TRUE(
        document.LoadXml("<rsp stat=\"ok\">\r\n\t<photoid>11</photoid>\n  <photoid>12</photoid>\n</rsp>"));
    const auto children = document.GetChildren();
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->GetCount(), 2u);
    EXPECT_EQ(children->GetItem(0)->GetText(), "11");
    EXPECT_EQ(children->GetItem(1)->GetText(), "12");
    // An index equal to the count gives null instead of reading past the end.
    EXPECT_EQ(children->GetItem(2), nullptr);

    ASSERT_TRUE(document.LoadXml("<rsp/>"));
    const auto none = document.GetChildren();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetCount(), 0u);
}

TEST(CXmlDocumentTest, SelectFindsElementsDirectlyBelowTheRootOrNothing) {
    CXmlDocument document;
    // The star stands for the root element, so the err inside x lies one level too deep and the
    // count is 2, not 3.
    ASSERT_TRUE(document.LoadXml("<rsp stat=\"fail\"><err code=\"96\" msg=\"first\"/><x><err code=\"1\"/></x>"
                                 "<err code=\"97\" msg=\"second\"/></rsp>"));
    const auto errors = document.SelectNodes("*/err");
    ASSERT_NE(errors, nullptr);
    ASSERT_EQ(errors->GetCount(), 2u);
    EXPECT_EQ(errors->GetItem(0)->GetAttribute("msg"), "first");
    // Absent, not an empty list.
    EXPECT_EQ(document.SelectNodes("*/auth"), nullptr);
    // A malformed path ends in null, just like one without a match, and no exception escapes.
    EXPECT_EQ(document.SelectNodes("*/["), nullptr);
    CXmlDocument empty;
    EXPECT_EQ(empty.SelectNodes("*/err"), nullptr);
}

TEST(CXmlDocumentTest, NeverResolvesDoctypeOrEntities) {
    const char* const hostile[] = {
        "<!DOCTYPE rsp [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><rsp><frob>&x;</frob></rsp>",
        "<!DOCTYPE rsp SYSTEM \"http://127.0.0.1:1/evil.dtd\"><rsp><frob>&x;</frob></rsp>",
        "<!DOCTYPE rsp [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><rsp><frob>1</frob></rsp>",
    };
    for (const char* text : hostile) {
        CXmlDocument document;
        // Refusing the text and loading it are both accepted. Once loaded, the limit of 16 leaves
        // room for a literal "&x;" but not for the content of a file.
        if (document.LoadXml(text)) {
            const std::string all = document.GetChildren()->GetItem(0)->GetText();
            EXPECT_EQ(all.find("root:"), std::string::npos) << text;
            EXPECT_LT(all.size(), 16u) << text;
        }
    }
}

TEST(CXmlDocumentTest, BillionLaughsStaysSmallAndQuick) {
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        // Each level names the one below ten times, so full expansion of lol9 would be 10^9 copies
        // of "lol", about three billion characters.
        text += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            text += i == 1 ? "&lol;" : "&lol" + std::to_string(i - 1) + ";";
        text += "\">\n";
    }
    text += "]>\n<rsp><frob>&lol9;</frob></rsp>";
    const auto start = std::chrono::steady_clock::now();
    CXmlDocument document;
    if (document.LoadXml(text)) {
        const auto children = document.GetChildren();
        ASSERT_NE(children, nullptr);
        // The reference left as it stands, "&lol9;", is 6 characters long.
        EXPECT_LT(children->GetItem(0)->GetText().size(), 100u);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(CXmlDocumentTest, DeepNestingDoesNotExhaustTheStack) {
    constexpr int kDepth = 200000;
    std::string text;
    // Each level takes 7 bytes, 3 for the opening tag and 4 for the closing one; the 16 cover the
    // text in the middle.
    text.reserve(kDepth * 7 + 16);
    for (int i = 0; i < kDepth; ++i)
        text += "<a>";
    text += "deep";
    for (int i = 0; i < kDepth; ++i)
        text += "</a>";
    CXmlDocument document;
    ASSERT_TRUE(document.LoadXml(text));
    // The text lies almost 200000 levels down, so a GetText that called itself once per level
    // could overflow the stack.
    EXPECT_EQ(document.GetChildren()->GetItem(0)->GetText(), "deep");
    EXPECT_EQ(document.SelectNodes("*/err"), nullptr);
}

TEST(CXmlDocumentTest, WritesTheDocumentOutAsXml) {
    CXmlDocument document;
    ASSERT_TRUE(document.LoadXml("<rsp stat=\"ok\"><photo id=\"7\"/></rsp>"));
    const std::string xml = document.GetXml();
    // Only fragments are compared, which leaves the writer free in its declaration, its line
    // breaks and the way it closes an empty tag.
    EXPECT_NE(xml.find("<rsp stat=\"ok\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<photo id=\"7\""), std::string::npos) << xml;
}

} // namespace
