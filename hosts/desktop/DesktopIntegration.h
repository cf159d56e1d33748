#pragma once
// Puts the "Lumetra Pro" menu into the file managers, or takes it out again:
// the Dolphin service menu, the Nemo actions and the Thunar custom actions
// for one user or for the system, and for the system also the GNOME Files
// module (GNOME Files loads modules only from its own system folder).
// Only the files named here are written or removed.

#include <string>
#include <vector>

namespace hosts {

class DesktopIntegration {
public:
    enum class Scope { User, System };

    /// Where the integration goes.
    struct Places {
        /// The XDG data folder for kio/servicemenus and nemo/actions.
        std::string dataFolder;
        /// Thunar's uca.xml.
        std::string thunarActions;
        /// GNOME Files' module folder; empty where no module can be added.
        /// The module is linked there only when the folder exists.
        std::string nautilusFolder;
    };

    /// The user's places ($XDG_DATA_HOME, $XDG_CONFIG_HOME and their defaults).
    static Places forUser();
    /// The system's places: `dataFolder` of the installation, the first
    /// $XDG_CONFIG_DIRS folder (/etc/xdg) and GNOME Files' module folder.
    static Places forSystem(const std::string& dataFolder);

    /// File name of the module link in GNOME Files' folder.
    static constexpr const char* kNautilusLink = "liblumetra-pro-nautilus.so";

    /// Writes every piece; `quorvix` is the program the menus start and
    /// `nautilusModule` the module to link (empty: none). Problems are
    /// collected and the other pieces still written; true when there was none.
    static bool install(const Places& places, const std::string& quorvix, const std::string& nautilusModule,
                        std::vector<std::string>& problems);
    /// Removes every piece install writes; the folders they were in are
    /// removed when nothing else is left in them.
    static bool remove(const Places& places, std::vector<std::string>& problems);

    static std::string dolphinFile(const Places& places);
    static std::string nemoFolder(const Places& places);
};

} // namespace hosts
