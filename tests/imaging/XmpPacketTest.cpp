/*
 * Checks how XMP packets are read and changed as text, and how IPTC datasets are merged into them
 * or wrapped in Photoshop resources. packet() and datasets() build small valid inputs; the tests
 * pass them through XmpPacket and IptcBlock and search the result for text that must stay, appear
 * or be absent. Input that cannot be parsed is expected back unchanged or as an empty result. One
 * test runs the same edits on several threads, as the namespaces met there are registered for the
 * whole process.
 */
#include "imaging/metadata/XmpPacket.h"

#include "imaging/metadata/IptcBlock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using imaging::XmpPacket;

// A packet with `properties` as attributes and `body` as elements of its description.
std::string packet(const std::string& properties, const std::string& body = "", const std::string& padding = "") {
    // The text opens with the byte order mark in UTF-8 inside the xpacket header. `padding` goes
    // between the XML and the closing xpacket line, where writers leave room for edits in place.
    // The prefix `my` stands for a schema that no library knows.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
           "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:my=\"http://example.com/ns/my/1.0/\" " +
           properties + ">" + body + "</rdf:Description></rdf:RDF></x:xmpmeta>" + padding +
           "<?xpacket end=\"w\"?>";
}

// IPTC datasets 2:25 (keywords) and 2:120 (caption).
std::vector<std::uint8_t> datasets() {
    std::vector<std::uint8_t> d;
    const auto add = [&d](std::uint8_t number, const std::string& text) {
        // A dataset is the marker 0x1C, record 2, the dataset number and a two-byte length, then
        // the text. The high length byte is fixed at zero, so a text must stay below 256 bytes.
        // "lake" becomes 1C 02 19 00 04 and its four letters.
        d.insert(d.end(), {0x1C, 0x02, number, 0x00, static_cast<std::uint8_t>(text.size())});
        d.insert(d.end(), text.begin(), text.end());
    };
    add(25, "lake");
    add(25, "dusk");
    add(120, "Lake at dusk");
    return d;
}

TEST(XmpPacket, OrientationIsChangedOnlyWhereThePacketStatesOne) {
    const std::string sideways = packet("tiff:Orientation=\"6\" my:Lens=\"50mm\"");
    EXPECT_EQ(XmpPacket::orientation(sideways), 6);
    const std::string upright = XmpPacket::withOrientation(sideways, 1);
    EXPECT_EQ(XmpPacket::orientation(upright), 1);
    EXPECT_NE(upright.find("50mm"), std::string::npos) << "a property of an unknown schema stays";
    EXPECT_NE(upright.find("http://example.com/ns/my/1.0/"), std::string::npos);

    const std::string none = packet("my:Lens=\"50mm\"");
    EXPECT_EQ(XmpPacket::orientation(none), std::nullopt);
    EXPECT_EQ(XmpPacket::withOrientation(none, 1), none) << "nothing is added";
    // The bytes are compared, not the meaning, so a packet that was parsed and written out again
    // would fail here.
    EXPECT_EQ(XmpPacket::withOrientation(sideways, 6), sideways) << "unchanged bytes when it already says so";
    const std::string broken = "<x:xmpmeta><rdf:RDF";
    EXPECT_FALSE(XmpPacket::valid(broken));
    EXPECT_EQ(XmpPacket::withOrientation(broken, 1), broken);
    EXPECT_EQ(XmpPacket::orientation(broken), std::nullopt);
}

TEST(XmpPacket, IptcFieldsJoinThePacketWhereItHasNone) {
    const std::string own = packet("my:Lens=\"50mm\"");
    const std::string merged = XmpPacket::withIptc(own, datasets());
    ASSERT_TRUE(XmpPacket::valid(merged));
    // Lower-case "lake" occurs in the keyword alone, as the caption starts with a capital, so the
    // two searches prove two separate fields.
    EXPECT_NE(merged.find("lake"), std::string::npos);
    EXPECT_NE(merged.find("Lake at dusk"), std::string::npos);

    // The packet's own caption is the newer one and wins; the keywords it lacks join.
    const std::string described = packet("", "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">"
                                             "Written in XMP</rdf:li></rdf:Alt></dc:description>");
    ASSERT_TRUE(XmpPacket::valid(described)) << described;
    const std::string both = XmpPacket::withIptc(described, datasets());
    EXPECT_NE(both.find("Written in XMP"), std::string::npos);
    EXPECT_EQ(both.find("Lake at dusk"), std::string::npos);
    // The caption also ends in "dusk", but the check above showed it is absent, so this match
    // comes from the keyword.
    EXPECT_NE(both.find("dusk"), std::string::npos);

    EXPECT_TRUE(XmpPacket::valid(XmpPacket::withIptc("", datasets()))) << "a new packet";
    EXPECT_EQ(XmpPacket::withIptc(own, std::vector<std::uint8_t>{1, 2, 3}), own) << "broken datasets add nothing";
    EXPECT_EQ(XmpPacket::withIptc(own, {}), own);
}

TEST(XmpPacket, CompactFormIsSmallerAndSaysTheSame) {
    const std::string padded = packet("tiff:Orientation=\"8\" my:Lens=\"50mm\"", "", std::string(4000, ' '));
    const std::string compact = XmpPacket::compact(padded);
    // Of the 4000 spaces of padding more than 3000 must go, which leaves some room for the XML to
    // be written out differently.
    EXPECT_LT(compact.size(), padded.size() - 3000);
    EXPECT_EQ(XmpPacket::orientation(compact), 8);
    EXPECT_NE(compact.find("50mm"), std::string::npos);
    EXPECT_TRUE(XmpPacket::compact("not xml").empty());
}

TEST(XmpPacket, PacketsAreChangedOnSeveralThreadsAtOnce) {
    // Workers of one batch each handle their picture's packet; unknown
    // schemas register namespaces in exiv2 as they are met.
    std::vector<std::thread> threads;
    // Sized before any thread starts and not resized later. Each thread writes its own element, so
    // no lock is needed.
    std::vector<int> results(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &results] {
            for (int i = 0; i < 20; ++i) {
                // Each thread keeps one prefix and binds it to a new address on every round, so
                // 160 different addresses are met while other threads parse and write.
                const std::string ns = "xmlns:s" + std::to_string(t) + "=\"http://example.com/" +
                                       std::to_string(t) + "/" + std::to_string(i) + "/\" ";
                const std::string p = packet(ns + "tiff:Orientation=\"6\"");
                // The comparison adds 1 for a correct round and 0 for a wrong one, so a total of
                // 20 means that no round failed.
                results[static_cast<std::size_t>(t)] += XmpPacket::orientation(XmpPacket::withOrientation(p, 1)) == 1;
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (const int r : results)
        EXPECT_EQ(r, 20);
}

// A packet that binds a standard prefix to another address is not sound: it
// would change the prefix for every packet after it.
TEST(XmpPacket, APacketRebindingAStandardPrefixIsNotSoundAndHarmsNoOther) {
    std::string hostile = packet("dc:format=\"x\"");
    const std::string dc = "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
    // The entity stands for a quotation mark inside the address, so the packet is well-formed XML,
    // yet dc no longer names the standard schema.
    hostile.replace(hostile.find(dc), dc.size(), "xmlns:dc=\"http://purl.org/dc&quot;/elements/1.1/\"");
    EXPECT_FALSE(XmpPacket::valid(hostile));
    // Handled after the rebinding packet on purpose: if that one had left its address behind for
    // dc, this packet would be written with it.
    const std::string good = packet("tiff:Orientation=\"6\" dc:format=\"image/jpeg\"");
    const std::string upright = XmpPacket::withOrientation(good, 1);
    EXPECT_TRUE(XmpPacket::valid(upright));
    EXPECT_NE(upright.find("http://purl.org/dc/elements/1.1/"), std::string::npos);
}

TEST(IptcBlock, DatasetsTravelThroughAPhotoshopResourceBlock) {
    const auto irb = imaging::IptcBlock::toPhotoshop(datasets());
    // The resource header takes 12 bytes: the signature 4, the resource number 2, an empty name
    // padded to 2 and the data length 4.
    ASSERT_GE(irb.size(), 12u);
    EXPECT_EQ(std::string(irb.begin(), irb.begin() + 4), "8BIM");
    EXPECT_EQ(imaging::IptcBlock::fromPhotoshop(irb), datasets());

    // Another resource before the IPTC one is passed over.
    std::vector<std::uint8_t> withOther{'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 4, 1, 2, 3, 4};
    withOther.insert(withOther.end(), irb.begin(), irb.end());
    EXPECT_EQ(imaging::IptcBlock::fromPhotoshop(withOther), datasets());

    EXPECT_TRUE(imaging::IptcBlock::fromPhotoshop({}).empty());
    // The 14 bytes hold the header and 2 of the 35 data bytes it announces. Such a block must give
    // nothing, not a shortened list.
    EXPECT_TRUE(imaging::IptcBlock::fromPhotoshop(std::vector<std::uint8_t>(irb.begin(), irb.begin() + 14)).empty())
        << "cut short";
    EXPECT_TRUE(imaging::IptcBlock::toPhotoshop(std::vector<std::uint8_t>{9, 9, 9}).empty());
    // The length says 0x40, that is 64 bytes, but one byte follows.
    EXPECT_FALSE(imaging::IptcBlock::valid(std::vector<std::uint8_t>{0x1C, 0x02, 0x19, 0x00, 0x40, 'x'}));
}

} // namespace
