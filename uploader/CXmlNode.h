#pragma once
// One node of a CXmlDocument, with name, attributes, children and text.

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

class CXmlNodeList;

class CXmlNode {
public:
    /// Wraps `node` of a document that must outlive this object.
    explicit CXmlNode(pugi::xml_node node) : node_(node) {}
    virtual ~CXmlNode() = default;

    /// The child nodes; absent when there are none.
    std::unique_ptr<CXmlNodeList> GetChildren() const;

    /// The first node of `list` whose name equals `name` ignoring (ASCII)
    /// case; absent when none does.
    static std::unique_ptr<CXmlNode> FindChild(const CXmlNodeList& list, std::string_view name);

    /// The value of the attribute named `name` ignoring case (the last one
    /// when several match); empty when none matches.
    std::string GetAttribute(std::string_view name) const;

    /// The text of the node and all its descendants, concatenated.
    std::string GetText() const;

    /// The element name; empty for text nodes.
    std::string GetName() const { return node_.name(); }

private:
    pugi::xml_node node_;
};
