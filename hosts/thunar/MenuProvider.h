#pragma once
// The Thunar menu provider of Lumetra Pro: for a selection that holds at
// least one picture (recognised by content) it offers the "Lumetra Pro"
// submenu, whose items start `quorvix invoke OFFSET -- FILE...`. Thunar
// loads it from its module folder for every user, so a system installation
// needs nothing in the users' own files. It neither decodes pictures nor
// loads Qt.

#include <glib-object.h>
#include <string>
#include <vector>

typedef struct _ThunarxProviderPlugin ThunarxProviderPlugin;

namespace hosts::thunar {

class MenuProvider {
public:
    /// Registers the provider type with Thunar's plugin; call once from
    /// thunar_extension_initialize.
    static void registerType(ThunarxProviderPlugin* plugin);
    /// The registered type (0 before registerType).
    static GType type();

    /// The local paths of the selection, in its order; files without a
    /// local path are left out.
    static std::vector<std::string> localPaths(GList* files);
};

} // namespace hosts::thunar
