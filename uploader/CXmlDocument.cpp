#include "uploader/CXmlDocument.h"

#include "uploader/CXmlNodeList.h"

#include <pugixml.hpp>
#include <sstream>
#include <vector>

struct CXmlDocument::Dom {
    pugi::xml_document document;
    bool loaded = false;
};

namespace {

// pugixml accepts several top-level elements and text beside the root; a
// well-formed answer has exactly one element and nothing but markup around it.
bool hasSingleRoot(const pugi::xml_document& document) {
    int elements = 0;
    for (pugi::xml_node node : document.children()) {
        switch (node.type()) {
        case pugi::node_element:
            ++elements;
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return false;
        default:
            break;
        }
    }
    return elements == 1;
}

} // namespace

CXmlDocument::CXmlDocument() : dom_(std::make_unique<Dom>()) {}

CXmlDocument::~CXmlDocument() = default;

bool CXmlDocument::LoadXml(std::string_view text) {
    dom_->document.reset();
    dom_->loaded = false;
    // Fragment mode keeps stray top-level text so that it can be refused.
    // Without parse_doctype a DOCTYPE is skipped, and pugixml never expands
    // entities other than the five predefined ones and character references.
    constexpr unsigned options = pugi::parse_default | pugi::parse_fragment;
    const pugi::xml_parse_result result =
        dom_->document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!result || !hasSingleRoot(dom_->document)) {
        dom_->document.reset();
        return false;
    }
    dom_->loaded = true;
    return true;
}

std::unique_ptr<CXmlNodeList> CXmlDocument::GetChildren() const {
    const pugi::xml_node root = dom_->document.document_element();
    if (!dom_->loaded || !root)
        return nullptr;
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : root.children())
        children.push_back(child);
    return std::make_unique<CXmlNodeList>(std::move(children));
}

std::unique_ptr<CXmlNodeList> CXmlDocument::SelectNodes(const std::string& pattern) const {
    if (!dom_->loaded)
        return nullptr;
    std::vector<pugi::xml_node> nodes;
    try {
        for (const pugi::xpath_node& selected : dom_->document.select_nodes(pattern.c_str())) {
            if (selected.node())
                nodes.push_back(selected.node());
        }
    } catch (const std::exception&) {
        // A pattern pugixml cannot compile, or it ran out of memory.
        return nullptr;
    }
    if (nodes.empty())
        return nullptr;
    return std::make_unique<CXmlNodeList>(std::move(nodes));
}

std::string CXmlDocument::GetXml() const {
    if (!dom_->loaded)
        return {};
    std::ostringstream out;
    dom_->document.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}
