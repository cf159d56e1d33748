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
};

} // namespace hosts::nautilus
