// The entry points Thunar calls when it loads the module.

#include "hosts/thunar/MenuProvider.h"

// GTK first, so its own C++ guards apply; some thunarx headers declare
// their functions without C linkage.
#include <gtk/gtk.h>
extern "C" {
#include <thunarx/thunarx.h>
}

extern "C" {

__attribute__((visibility("default"))) void thunar_extension_initialize(ThunarxProviderPlugin* plugin) {
    // A Thunar of another major version would misread the types.
    if (const gchar* mismatch =
            thunarx_check_version(THUNARX_MAJOR_VERSION, THUNARX_MINOR_VERSION, THUNARX_MICRO_VERSION)) {
        g_warning("Lumetra Pro: version mismatch: %s", mismatch);
        return;
    }
    hosts::thunar::MenuProvider::registerType(plugin);
}

__attribute__((visibility("default"))) void thunar_extension_shutdown() {}

__attribute__((visibility("default"))) void thunar_extension_list_types(const GType** types, gint* count) {
    static GType list[1];
    list[0] = hosts::thunar::MenuProvider::type();
    *types = list;
    *count = list[0] ? 1 : 0;
}

} // extern "C"
