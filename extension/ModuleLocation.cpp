/*
 * Finds the library on disk by asking the dynamic loader which file contains a function of this
 * code. folder() makes the reported name absolute but keeps links, while file() resolves them, so
 * the two can point to different directories when the library is reached through a link.
 */
#include "extension/ModuleLocation.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace extension {

namespace {

// Any symbol of this library identifies the file it came from.
void anchor() {}

} // namespace

std::string ModuleLocation::folder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&anchor), &info) == 0 || !info.dli_fname)
        return {};
    return folderOf(info.dli_fname);
}

std::string ModuleLocation::file() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&anchor), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    const auto full = std::filesystem::canonical(std::filesystem::path(info.dli_fname), ec);
    return ec ? std::string() : full.string();
}

std::string ModuleLocation::folderOf(const std::string& file) {
    if (file.empty())
        return {};
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(file), ec);
    if (ec)
        return {};
    std::string folder = full.parent_path().string();
    // The root already ends in "/", so "/a.so" gives "/" and not "//".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace extension
