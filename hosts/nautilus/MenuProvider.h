#pragma once
// The GNOME Files menu provider of Lumetra Pro: for a selection that holds
// at least one picture (recognised by content) it offers the "Lumetra Pro"
// submenu, whose items start `quorvix invoke OFFSET -- FILE...`. It neither
// decodes pictures nor loads Qt: the commands run in their own process.

#include <glib-object.h>
#include <string>
#include <vector>

namespace hosts::nautilus {

class MenuProvider {
public:
    /// Registers the provider type with the module; call once from
    /// nautilus_module_initialize.
    static void registerType(GTypeModule* module);
    /// The registered type (0 before registerType).
    static GType type();

    /// The local paths of the selection, in its order; files without a
    /// local path are left out.
    static std::vector<std::string> localPaths(GList* files);
    /// True when one of `paths` holds a picture; stops at the first one.
    static bool anyPicture(const std::vector<std::string>& paths);
    /// The program the items start: `quorvix` beside this module (a build
    /// tree), else in the installation's program folder; empty when neither
    /// exists.
    static std::string quorvixProgram();
    /// The argument vector an item starts.
    static std::vector<std::string> commandFor(const std::string& quorvix, unsigned offset,
                                               const std::vector<std::string>& paths);
};

} // namespace hosts::nautilus
