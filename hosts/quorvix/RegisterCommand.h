#pragma once
// `quorvix register` and `quorvix unregister`. For a user: the menu object's
// keys in the user's HKEY_CLASSES_ROOT hive, "AppPath" for the help pages and
// the user's file-manager menus. For the system: the file-manager menus every
// user sees (nothing in root's own settings). Unregistering takes back only
// what names this installation: its program, library, modules and help.

#include "hosts/desktop/DesktopIntegration.h"
#include "hosts/quorvix/HostCommandLine.h"

#include <iosfwd>
#include <string>

namespace hosts {

class RegisterCommand {
public:
    struct Request {
        bool remove = false;
        HostCommandLine::Scope scope = HostCommandLine::Scope::Default;
        /// For unregister: the folder this installation was moved from;
        /// what it registered there is taken back too, unless a program
        /// is still installed there.
        std::string movedFrom;
        /// The running program's folder.
        std::string programFolder;
        /// The library serving the menu object.
        std::string library;
        bool root = false;
        DesktopIntegration::Places userPlaces;
        DesktopIntegration::Places systemPlaces;
    };

    /// A request for the running program, its user and the system.
    static Request request(bool remove, HostCommandLine::Scope scope, const std::string& movedFrom);
    /// Runs the request; reports on `err`; the exit status (0 done, 1 a part
    /// failed, 2 not allowed).
    static int run(const Request& request, std::ostream& err);

    /// The installation of the program in `programFolder`, with the module
    /// paths where modules exist.
    static DesktopIntegration::Installation installation(const std::string& programFolder);
    /// The module named `file` that belongs to the program in
    /// `programFolder`: beside it in a build tree, else in the
    /// installation's library folder `relative` to it; empty when there is none.
    static std::string moduleBeside(const std::string& programFolder, const std::string& relative,
                                    const std::string& file);
    /// The XDG data folder of the installation holding `programFolder`.
    static std::string installedDataFolder(const std::string& programFolder);
    /// `path` as it was when the installation at `prefix` sat at `formerPrefix`;
    /// empty when `path` is not inside `prefix`.
    static std::string formerPath(const std::string& path, const std::string& prefix,
                                  const std::string& formerPrefix);
    /// Removes the hive files of the settings store that hold no value any
    /// more, and the settings folder when nothing else is left in it.
    static void tidySettingsFolder();
};

} // namespace hosts
