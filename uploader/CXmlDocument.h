#pragma once
// An XML answer of the photo service, parsed without ever resolving a DTD or
// an entity.

#include <memory>
#include <string>
#include <string_view>

class CXmlNodeList;

class CXmlDocument {
public:
    CXmlDocument();
    virtual ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    /// Parses `text` (UTF-8, any declared encoding ignored); false, leaving
    /// the document empty, unless it is one well-formed element.
    /// Whitespace-only text nodes are dropped.
    bool LoadXml(std::string_view text);

    /// The root element's child nodes; absent without a root element.
    std::unique_ptr<CXmlNodeList> GetChildren() const;

    /// The nodes an XPath `pattern` such as "*/err" selects; absent when it
    /// selects nothing or there is no document.
    std::unique_ptr<CXmlNodeList> SelectNodes(const std::string& pattern) const;

    /// The whole document written out as XML (empty without a document).
    std::string GetXml() const;

private:
    struct Dom;
    std::unique_ptr<Dom> dom_;
};
