/*
 * Turns an XML document into a flat list of nodes, each holding the text and data type of its
 * children, and decodes a picture on request. load reads the bytes under a size limit and passes
 * them to parse, which copies what it needs out of the DOM, so the result doesn't depend on the
 * document afterwards. Pictures stay encoded until button asks for one, so content that doesn't
 * decode costs that button and not the whole file.
 */
#include "extension/automation/SchemaFile.h"

#include "platform/fs/RegularFile.h"
#include "platform/text/HexDigit.h"

#include <cstring>
#include <pugixml.hpp>

namespace extension {

namespace {

constexpr const char* kDataTypes = "urn:schemas-microsoft-com:datatypes";

// The text of a node and everything below it, as the DOM's text property.
void appendText(const pugi::xml_node& node, std::string& out) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        out += node.value();
        return;
    }
    for (const pugi::xml_node child : node.children())
        appendText(child, out);
}

// The namespace a prefix is bound to at `node`, looking outwards.
std::string namespaceOf(pugi::xml_node node, const std::string& prefix) {
    const std::string attribute = "xmlns:" + prefix;
    // The nearest declaration wins, as XML scoping requires. The walk ends when the parent of the
    // outermost node is null, and an unbound prefix gives an empty string.
    for (; node; node = node.parent())
        if (const pugi::xml_attribute a = node.attribute(attribute.c_str()))
            return a.value();
    return {};
}

// The data type of an element: its dt attribute in the data-types namespace.
std::string dataType(const pugi::xml_node& node) {
    for (const pugi::xml_attribute a : node.attributes()) {
        const std::string name = a.name();
        const auto colon = name.find(':');
        if (colon == std::string::npos || name.compare(colon + 1, std::string::npos, "dt") != 0)
            continue;
        const std::string prefix = name.substr(0, colon);
        // "xmlns:dt" also has the local name "dt", but it declares the prefix and its value is a
        // namespace, not a type. Whatever prefix is bound to the data-types namespace counts, so
        // "x:dt" works as well as "dt:dt".
        if (prefix != "xmlns" && namespaceOf(node, prefix) == kDataTypes)
            return a.value();
    }
    return {};
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::optional<SchemaFile> SchemaFile::load(const std::string& path) {
    std::string bytes;
    if (platform::readRegularFile(path, kMaxFileSize, bytes) != platform::FileError::None)
        return std::nullopt;
    return parse(bytes);
}

std::optional<SchemaFile> SchemaFile::parse(const std::string& bytes) {
    pugi::xml_document doc;
    // The default parse reads no DTD and expands only XML's own entities.
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default))
        return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    if (!root)
        return std::nullopt;
    SchemaFile file;
    // The default parse drops comments and whitespace-only text, so indentation doesn't shift the
    // numbering of buttons or of their children. Other text directly below the root does take a
    // number.
    for (const pugi::xml_node button : root.children()) {
        Node node;
        for (const pugi::xml_node child : button.children()) {
            std::string text;
            appendText(child, text);
            // Both vectors grow together, one entry per child. button checks the size of
            // childTexts alone before it indexes childTypes.
            node.childTexts.push_back(std::move(text));
            node.childTypes.push_back(child.type() == pugi::node_element ? dataType(child) : std::string());
        }
        file.nodes_.push_back(std::move(node));
    }
    return file;
}

std::optional<SchemaFile::Button> SchemaFile::button(std::uint32_t index) const {
    if (index >= nodes_.size())
        return std::nullopt;
    const Node& node = nodes_[index];
    if (node.childTexts.size() < 3)
        return std::nullopt;
    // Stays empty for a missing or different type, which then ends the same way as content that
    // fails to decode.
    std::optional<std::vector<std::uint8_t>> picture;
    if (node.childTypes[2] == "bin.base64")
        picture = decodeBase64(node.childTexts[2]);
    else if (node.childTypes[2] == "bin.hex")
        picture = decodeHex(node.childTexts[2]);
    if (!picture)
        return std::nullopt;
    return Button{node.childTexts[1], std::move(*picture)};
}

std::optional<std::vector<std::uint8_t>> SchemaFile::decodeBase64(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (const char c : text) {
        if (isBlank(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = base64Value(c);
        // Only blanks and more padding may follow a "=", so two padded texts joined together are
        // refused.
        if (v < 0 || padding > 0)
            return std::nullopt;
        // Four characters give 24 bits, written high byte first: "TWFu" has the values 19, 22, 5
        // and 46, which make 0x4D616E, the bytes of "Man".
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A final group of 2 or 3 characters holds 1 or 2 bytes; padding, when
    // present, must complete it.
    if (count == 1 || padding > 2 || (padding > 0 && count + padding != 4))
        return std::nullopt;
    // Two characters carry 12 bits, of which the low 4 are filler: "TQ" gives 1232, and 1232 >> 4
    // is 77, "M". Three carry 18 bits with 2 of filler, hence the shifts by 10 and 2.
    if (count == 2) {
        out.push_back(static_cast<std::uint8_t>(bits >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> SchemaFile::decodeHex(const std::string& text) {
    std::vector<std::uint8_t> out;
    // -1 means that no digit is waiting for its partner. A blank may stand between the two digits
    // of a pair.
    int high = -1;
    for (const char c : text) {
        if (isBlank(c))
            continue;
        const int v = platform::hexDigit(c);
        if (v < 0)
            return std::nullopt;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    // An odd number of digits is refused. Empty text passes and gives an empty vector, not
    // nullopt.
    if (high >= 0)
        return std::nullopt;
    return out;
}

} // namespace extension
