#pragma once
// A data object holding a list of file paths, as a file manager hands over
// its selection.

#include "platform/shell/DataObject.h"

#include <string>
#include <vector>

namespace platform {

class FileListDataObject final : public DataObject {
public:
    explicit FileListDataObject(std::vector<std::string> paths) : paths_(std::move(paths)) {}

    std::optional<std::vector<std::string>> fileList() const override { return paths_; }

    /// `paths` made absolute against the current folder, in the same order;
    /// empty arguments are dropped, nothing else about a path changes.
    static FileListDataObject fromArguments(const std::vector<std::string>& paths);

private:
    std::vector<std::string> paths_;
};

} // namespace platform
