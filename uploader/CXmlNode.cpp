/*
 * Reads one pugixml node: its children, its attributes and the text below it. Results are new
 * lists, wrappers or strings, but lists and wrappers hold handles into the document's tree and
 * become stale once that document is reloaded or destroyed. Name lookups share one comparison that
 * folds only A to Z, so the locale has no influence.
 */
#include "uploader/CXmlNode.h"

#include "uploader/CXmlNodeList.h"

#include <vector>

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool holdsText(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

} // namespace

std::unique_ptr<CXmlNodeList> CXmlNode::GetChildren() const {
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : node_.children())
        children.push_back(child);
    // A childless node gives null here, while CXmlDocument::GetChildren gives an empty list for a
    // childless root.
    if (children.empty())
        return nullptr;
    return std::make_unique<CXmlNodeList>(std::move(children));
}

std::unique_ptr<CXmlNode> CXmlNode::FindChild(const CXmlNodeList& list, std::string_view name) {
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
        auto item = list.GetItem(i);
        if (item && equalsIgnoringCase(item->GetName(), name))
            return item;
    }
    return nullptr;
}

std::string CXmlNode::GetAttribute(std::string_view name) const {
    std::string value;
    for (pugi::xml_attribute attribute : node_.attributes()) {
        if (equalsIgnoringCase(attribute.name(), name))
            value = attribute.value();
    }
    return value;
}

std::string CXmlNode::GetText() const {
    if (!node_)
        return {};
    if (holdsText(node_))
        return node_.value();
    // Walked without recursion: a hostile answer may nest very deeply.
    std::string text;
    pugi::xml_node current = node_.first_child();
    while (current) {
        if (holdsText(current))
            text += current.value();
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        // Climbs until a node has a following sibling or the start node is reached. In
        // <a><b>x</b>y</a>, read from a, the walk takes x, climbs to b, steps to y and ends with
        // "xy".
        while (current && current != node_ && !current.next_sibling())
            current = current.parent();
        if (!current || current == node_)
            break;
        current = current.next_sibling();
    }
    return text;
}
