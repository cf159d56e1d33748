#pragma once
// The "Lumetra Pro" commands as custom actions in Thunar's uca.xml, merged
// into the user's file: the user's own actions, their order, layout and the
// document's prolog (declaration, DOCTYPE and its entities) stay as they
// were. An action is ours when its unique id starts with "lumetra-pro-" and
// its command is one `quorvix register` writes; only those naming one of the
// given programs are replaced or removed. A file that cannot be read as a
// list of actions is never rewritten.

#include "hosts/desktop/MenuEntries.h"

#include <string>
#include <vector>

namespace hosts {

class ThunarActions {
public:
    static constexpr const char* kIdPrefix = "lumetra-pro-";
    /// Files larger than this are not ours to rewrite.
    static constexpr std::size_t kMaxFileSize = 4u << 20;
    /// A list of actions is three levels deep; a file nested deeper than
    /// this is refused before it is parsed.
    static constexpr int kMaxDepth = 32;

    /// Adds (or renews) our actions at the end of the file at `ucaPath`.
    /// A missing file is made with its folder, starting from the system's
    /// list (`systemUcaPath`, may be empty) as Thunar itself would. False
    /// with `error` set when the file cannot be read, is not an actions
    /// file, holds an action with our id that is not ours, or cannot be
    /// written; the file is then unchanged.
    static bool merge(const std::string& ucaPath, const std::string& quorvix,
                      const std::vector<MenuEntry>& entries, std::string& error,
                      const std::string& systemUcaPath = {});
    /// Removes our actions that start one of `programs`. A file this
    /// program made that holds nothing else of the user's afterwards is
    /// removed. True also when there was nothing to do.
    static bool remove(const std::string& ucaPath, const std::vector<std::string>& programs, std::string& error,
                       const std::string& systemUcaPath = {});
};

} // namespace hosts
