/*
 * Holds one table of standard prefixes and their addresses and checks two things against it. The
 * scan of a packet works on the raw text, so it can run before exiv2 decodes anything; the repair
 * compares exiv2's registry with the table after a decode has taken place. The scan leans towards
 * refusal: a standard prefix whose declaration it cannot read counts as bound to another address.
 */
#include "imaging/metadata/XmpNamespaces.h"

#include "imaging/metadata/Exiv2Support.h"

#include <exception>
#include <string>

namespace imaging {

namespace {

// Two prefixes may share an address, as iptc and Iptc4xmpCore do, so lookups go by prefix and not
// by address.
struct Standard {
    std::string_view prefix;
    std::string_view uri;
};

// The prefixes photo metadata uses, with their namespaces (exiv2's own
// table for each).
constexpr Standard kStandard[] = {
    {"x", "adobe:ns:meta/"},
    {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"xmp", "http://ns.adobe.com/xap/1.0/"},
    {"xmpRights", "http://ns.adobe.com/xap/1.0/rights/"},
    {"xmpMM", "http://ns.adobe.com/xap/1.0/mm/"},
    {"xmpNote", "http://ns.adobe.com/xmp/note/"},
    {"xmpDM", "http://ns.adobe.com/xmp/1.0/DynamicMedia/"},
    {"stEvt", "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#"},
    {"stRef", "http://ns.adobe.com/xap/1.0/sType/ResourceRef#"},
    {"pdf", "http://ns.adobe.com/pdf/1.3/"},
    {"photoshop", "http://ns.adobe.com/photoshop/1.0/"},
    {"crs", "http://ns.adobe.com/camera-raw-settings/1.0/"},
    {"tiff", "http://ns.adobe.com/tiff/1.0/"},
    {"exif", "http://ns.adobe.com/exif/1.0/"},
    {"exifEX", "http://cipa.jp/exif/1.0/"},
    {"aux", "http://ns.adobe.com/exif/1.0/aux/"},
    {"iptc", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"},
    {"Iptc4xmpCore", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"},
    {"iptcExt", "http://iptc.org/std/Iptc4xmpExt/2008-02-29/"},
    {"Iptc4xmpExt", "http://iptc.org/std/Iptc4xmpExt/2008-02-29/"},
    {"plus", "http://ns.useplus.org/ldf/xmp/1.0/"},
};

// The match is exact and case-sensitive; null means the prefix is not a standard one and may be
// bound to anything.
const Standard* standardFor(std::string_view prefix) {
    for (const Standard& s : kStandard)
        if (s.prefix == prefix)
            return &s;
    return nullptr;
}

// Ends the prefix at the first other character, such as the equals sign or a blank, so "dcterms"
// is read whole and not taken for "dc".
bool prefixCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// An attribute value with XML's five named entities replaced; others stay.
std::string unescaped(std::string_view value) {
    constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    // One pass, and a replaced character is not looked at again: "&amp;lt;" gives "&lt;" and not
    // "<". A numeric reference stays as written, so an address spelled with one differs from the
    // table's.
    for (std::size_t i = 0; i < value.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities)
            if (value.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size();
                replaced = true;
                break;
            }
        if (!replaced)
            out += value[i++];
    }
    return out;
}

} // namespace

bool XmpNamespaces::rebindsStandardPrefix(std::string_view packet) {
    constexpr std::string_view kDeclaration = "xmlns:";
    // Goes through all declarations, not just the first for a prefix, since a nested element can
    // bind the same prefix again.
    for (std::size_t at = packet.find(kDeclaration); at != std::string_view::npos;
         at = packet.find(kDeclaration, at + 1)) {
        std::size_t pos = at + kDeclaration.size();
        const std::size_t prefixStart = pos;
        while (pos < packet.size() && prefixCharacter(packet[pos]))
            ++pos;
        const std::string_view prefix = packet.substr(prefixStart, pos - prefixStart);
        const Standard* standard = standardFor(prefix);
        if (!standard)
            continue;
        // XML allows blanks around the equals sign, so both are skipped together up to the opening
        // quote.
        while (pos < packet.size() && (packet[pos] == ' ' || packet[pos] == '\t' || packet[pos] == '\r' ||
                                       packet[pos] == '\n' || packet[pos] == '='))
            ++pos;
        if (pos >= packet.size() || (packet[pos] != '"' && packet[pos] != '\''))
            return true; // a declaration that cannot be read is not trusted
        // The value ends at the same kind of quote that opened it; the other kind may occur
        // inside.
        const char quote = packet[pos];
        const std::size_t end = packet.find(quote, pos + 1);
        if (end == std::string_view::npos)
            return true;
        // For xmlns:dc="urn:x" the value urn:x differs from the address listed for dc, so the
        // packet is reported.
        if (unescaped(packet.substr(pos + 1, end - pos - 1)) != standard->uri)
            return true;
    }
    return false;
}

void XmpNamespaces::restoreStandardPrefixes() {
    prepareExiv2();
    try {
        for (const Standard& s : kStandard) {
            const Exiv2::XmpNsInfo* info = Exiv2::XmpProperties::lookupNsRegistry(Exiv2::XmpNsInfo::Prefix(std::string(s.prefix)));
            // A prefix without a registration gives null and needs no repair; one registered with
            // its own address is left alone.
            if (info && std::string_view(info->ns_) != s.uri) {
                const std::string wrong(info->ns_);
                // Registrations are removed by address, so the wrong address found under the
                // prefix is passed, not the prefix.
                Exiv2::XmpProperties::unregisterNs(wrong);
            }
        }
    } catch (...) {
        // Nothing registered, or nothing to take back.
    }
}

} // namespace imaging
