#pragma once
// `quorvix register` and `quorvix unregister`: the menu object's keys in the
// HKEY_CLASSES_ROOT hive, "AppPath" for the help pages, and the menus of the
// file managers, for the current user or for the system.

#include "hosts/quorvix/HostCommandLine.h"

#include <iosfwd>
#include <string>

namespace hosts {

class RegisterCommand {
public:
    /// Runs register (or unregister with `remove`); reports on `err`; the
    /// exit status (0 done, 1 a part failed, 2 not allowed).
    static int run(bool remove, HostCommandLine::Scope scope, std::ostream& err);

    /// The module for GNOME Files that belongs to the program in
    /// `programFolder`: beside it in a build tree, else in the installation's
    /// library folder; empty when there is none.
    static std::string nautilusModule(const std::string& programFolder);
    /// The XDG data folder of the installation holding `programFolder`.
    static std::string installedDataFolder(const std::string& programFolder);
    /// Removes the hive files of the settings store that hold no value any
    /// more, and the settings folder when nothing else is left in it.
    static void tidySettingsFolder();
};

} // namespace hosts
