#include "platform/shell/FileListDataObject.h"

#include <filesystem>
#include <system_error>

namespace platform {

FileListDataObject FileListDataObject::fromArguments(const std::vector<std::string>& paths) {
    std::vector<std::string> absolute;
    absolute.reserve(paths.size());
    for (const std::string& path : paths) {
        if (path.empty())
            continue;
        std::error_code ec;
        std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), ec);
        // ".." is kept: resolving it by text would be wrong below a symbolic
        // link. Without a current folder the path stays as given.
        absolute.push_back(ec ? path : full.string());
    }
    return FileListDataObject(std::move(absolute));
}

} // namespace platform
