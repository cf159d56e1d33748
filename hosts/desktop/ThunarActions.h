#pragma once
// The "Lumetra Pro" commands as custom actions in Thunar's uca.xml, merged
// into the user's file: the user's own actions, their order and content stay
// as they are, and only the actions whose unique id starts with
// "lumetra-pro-" are ours to replace or remove. A file that cannot be read
// as XML is never rewritten.

#include "hosts/desktop/MenuEntries.h"

#include <string>
#include <vector>

namespace hosts {

class ThunarActions {
public:
    static constexpr const char* kIdPrefix = "lumetra-pro-";
    /// Files larger than this are not ours to rewrite.
    static constexpr std::size_t kMaxFileSize = 4u << 20;

    /// Adds (or renews) our actions at the end of the file at `ucaPath`,
    /// creating it with its folder when missing. False with `error` set when
    /// the file cannot be read, is not an actions file, or cannot be written;
    /// the file is then unchanged.
    static bool merge(const std::string& ucaPath, const std::string& quorvix,
                      const std::vector<MenuEntry>& entries, std::string& error);
    /// Removes our actions. A file this program created that holds no other
    /// action afterwards is removed. True also when there was nothing to do.
    static bool remove(const std::string& ucaPath, std::string& error);
};

} // namespace hosts
