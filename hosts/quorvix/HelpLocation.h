#pragma once
// Where the help pages are installed and how the extension finds them: the
// folder holding "Help/index.html" is stored as "AppPath" in the settings
// root. Programs live in <prefix>/bin and the pages in
// <prefix>/share/lumetra-pro/Help (in a build tree: build/bin and
// build/share/lumetra-pro/Help).

#include <string>

namespace hosts {

class HelpLocation {
public:
    /// The folder of the running program, from /proc/self/exe; empty when unknown.
    static std::string programFolder();
    /// <programFolder>/../share/lumetra-pro when it holds Help/index.html,
    /// else empty.
    static std::string appFolder(const std::string& programFolder);
    /// Stores `folder` as "AppPath" unless the settings root already holds
    /// exactly that; true when the value is in place afterwards.
    static bool record(const std::string& folder);
};

} // namespace hosts
