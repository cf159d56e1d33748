#pragma once
// What a host hands a context-menu handler as the selection: data in one or
// more formats, of which handlers here read only the list of files.

#include <optional>
#include <string>
#include <vector>

namespace platform {

class DataObject {
public:
    virtual ~DataObject() = default;
    /// The selected files as paths (UTF-8), in the host's order; nullopt
    /// when this object holds no file list.
    virtual std::optional<std::vector<std::string>> fileList() const = 0;
};

} // namespace platform
