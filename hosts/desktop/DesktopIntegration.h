#pragma once
// Puts the "Lumetra Pro" menu into the file managers, or takes it out again.
// For one user: the Dolphin service menu, the Nemo actions and the Thunar
// custom actions in the user's own folders. For the system: the Dolphin and
// Nemo files in the installation's data folder, and links to the GNOME Files
// and Thunar modules in those file managers' module folders (they load
// modules only from there). No file of another package is changed.
//
// Files and entries are told apart by what they start (the program path
// they name), never by their names alone: a file that names no program of
// ours is neither replaced nor removed, and removing takes back only what
// names the installation that removes.

#include <string>
#include <vector>

namespace hosts {

class DesktopIntegration {
public:
    enum class Scope { User, System };

    /// Where the integration goes; an empty place is left out.
    struct Places {
        /// The XDG data folder for kio/servicemenus and nemo/actions.
        std::string dataFolder;
        /// Thunar's uca.xml of the user.
        std::string thunarActions;
        /// The system's uca.xml, which Thunar starts a user's list from;
        /// read, never written.
        std::string thunarSystemActions;
        /// A uca.xml that is Thunar's own (the system's list), which earlier
        /// registrations added to: our actions are taken out of it, nothing
        /// is added.
        std::string thunarFormerActions;
        /// GNOME Files' module folder. The module is linked there only when
        /// the folder exists.
        std::string nautilusFolder;
        /// Thunar's module folder, likewise.
        std::string thunarFolder;
    };

    /// One installation: what its menus start and its modules.
    struct Installation {
        /// The program the menus start.
        std::string quorvix;
        /// The modules to link into GNOME Files and Thunar (empty: none).
        std::string nautilusModule;
        std::string thunarModule;
    };

    /// The user's places ($XDG_DATA_HOME, $XDG_CONFIG_HOME and their defaults).
    static Places forUser();
    /// The system's places: `dataFolder` of the installation and the module
    /// folders of GNOME Files and Thunar.
    static Places forSystem(const std::string& dataFolder);

    /// File names of the module links in the file managers' folders.
    static constexpr const char* kNautilusLink = "liblumetra-pro-nautilus.so";
    static constexpr const char* kThunarLink = "liblumetra-pro-thunar.so";

    /// Writes every piece for `self`. A file in the way that was not written
    /// by a registration is left as it is and reported. Problems are
    /// collected and the other pieces still written; true when there was none.
    static bool install(const Places& places, const Installation& self, std::vector<std::string>& problems);
    /// Removes the pieces that name one of `owners` (an installation and
    /// the places it was moved from); the folders they were in go when
    /// nothing else is left in them.
    static bool remove(const Places& places, const std::vector<Installation>& owners,
                       std::vector<std::string>& problems);

    static std::string dolphinFile(const Places& places);
    static std::string nemoFolder(const Places& places);
};

} // namespace hosts
