#pragma once
// "Schema.xml" beside the library: a root element whose child nodes each
// describe one button, numbered from 0. In a button, child node 1 holds the
// name as text and child node 2 the picture as typed binary content
// (dt:dt="bin.base64" or "bin.hex" in the urn:schemas-microsoft-com:datatypes
// namespace). No DTD and no entity beyond XML's own five is read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace extension {

class SchemaFile {
public:
    static constexpr const char* kFileName = "Schema.xml";
    /// Larger files are not read.
    static constexpr std::size_t kMaxFileSize = 16u << 20;

    struct Button {
        std::string name;
        std::vector<std::uint8_t> picture;
    };

    /// Reads the file; nullopt when it is missing, unreadable, too large or
    /// not well-formed XML.
    static std::optional<SchemaFile> load(const std::string& path);
    /// Reads a document from its bytes; nullopt when not well-formed.
    static std::optional<SchemaFile> parse(const std::string& bytes);

    /// Child nodes of the root element.
    std::uint32_t buttonCount() const { return static_cast<std::uint32_t>(nodes_.size()); }
    /// Button `index`; nullopt beyond the last, or when the button has no
    /// child 2 holding binary content that decodes.
    std::optional<Button> button(std::uint32_t index) const;

    /// Decodes base64 (blanks and line breaks allowed); nullopt when invalid.
    static std::optional<std::vector<std::uint8_t>> decodeBase64(const std::string& text);
    /// Decodes hexadecimal digit pairs (blanks allowed); nullopt when invalid.
    static std::optional<std::vector<std::uint8_t>> decodeHex(const std::string& text);

private:
    struct Node {
        std::vector<std::string> childTexts;
        /// Per child: "" for untyped content, else the data type.
        std::vector<std::string> childTypes;
    };
    std::vector<Node> nodes_;
};

} // namespace extension
