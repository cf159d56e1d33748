#pragma once
// Where the help pages are installed and how the extension finds them: the
// folder holding "Help/index.html" is stored as "AppPath" in the settings
// root. Programs live in <prefix>/bin and the pages in
// <prefix>/share/lumetra-pro/Help (in a build tree: build/bin and
// build/share/lumetra-pro/Help).
//
// Writing "AppPath" creates the settings root, and a settings root changes
// what a dialog shows (its first-run state) and what the migration of older
// settings does. So it is written only at registration and right before
// Help, never before the other commands.

#include <cstdint>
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
    /// Records the help folder installed with the running program: the step
    /// registration runs (`quorvix register`, an installer). True when
    /// "AppPath" holds it afterwards; false when no pages are installed.
    static bool recordInstalled();
    /// What the host does before it runs the command at menu `offset`: Help
    /// records the installed help folder (it reads "AppPath"); every other
    /// command leaves the settings untouched.
    static void beforeCommand(std::uint32_t offset);
};

} // namespace hosts
