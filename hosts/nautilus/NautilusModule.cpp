// The entry points GNOME Files calls when it loads the module.

#include "hosts/nautilus/MenuProvider.h"

// The header declares the module entry points without C linkage.
extern "C" {
#include <nautilus-extension.h>
}

extern "C" {

__attribute__((visibility("default"))) void nautilus_module_initialize(GTypeModule* module) {
    hosts::nautilus::MenuProvider::registerType(module);
}

__attribute__((visibility("default"))) void nautilus_module_shutdown() {}

__attribute__((visibility("default"))) void nautilus_module_list_types(const GType** types, int* count) {
    static GType list[1];
    list[0] = hosts::nautilus::MenuProvider::type();
    *types = list;
    *count = 1;
}

} // extern "C"
