#pragma once
// A list of nodes of a CXmlDocument, in document order.

#include <cstddef>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class CXmlNode;

class CXmlNodeList {
public:
    /// Holds `nodes`, which belong to a document that must outlive the list.
    explicit CXmlNodeList(std::vector<pugi::xml_node> nodes) : nodes_(std::move(nodes)) {}
    virtual ~CXmlNodeList() = default;

    /// Number of nodes.
    std::size_t GetCount() const { return nodes_.size(); }
    /// The node at `index` (from 0); absent past the end.
    std::unique_ptr<CXmlNode> GetItem(std::size_t index) const;

private:
    std::vector<pugi::xml_node> nodes_;
};
