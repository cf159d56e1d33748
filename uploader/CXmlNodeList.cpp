/*
 * Wraps the stored handle in a new CXmlNode on each call, owned by the caller.
 */
#include "uploader/CXmlNodeList.h"

#include "uploader/CXmlNode.h"

std::unique_ptr<CXmlNode> CXmlNodeList::GetItem(std::size_t index) const {
    if (index >= nodes_.size())
        return nullptr;
    return std::make_unique<CXmlNode>(nodes_[index]);
}
