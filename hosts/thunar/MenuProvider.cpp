/*
 * Adds a submenu to Thunar's context menu through one callback. registerType creates the provider
 * type and attaches menuProviderInit, which puts getFileMenuItems into the interface table for
 * Thunar to call with the selection. That callback reduces the selection to local paths, builds
 * the items and hangs on each one the command it starts, so onActivate needs nothing but the item
 * itself.
 */
#include "hosts/thunar/MenuProvider.h"

#include "hosts/desktop/FileManagerModule.h"
#include "hosts/desktop/MenuEntries.h"

#include <memory>
// GTK first, so its own C++ guards apply; some thunarx headers declare
// their functions without C linkage.
#include <gtk/gtk.h>
extern "C" {
#include <thunarx/thunarx.h>
}

#ifndef LUMETRA_THUNAR_TO_BIN
// Used unless the build defines its own value; a layout with another folder depth has to define
// one.
#define LUMETRA_THUNAR_TO_BIN "../../../bin"
#endif

namespace hosts::thunar {

using hosts::FileManagerModule;

namespace {

GType gProviderType = 0;

struct GFree {
    void operator()(void* p) const { g_free(p); }
};
struct GUnref {
    void operator()(void* p) const { g_object_unref(p); }
};

// What an item starts, kept on the item until it goes.
struct Command {
    std::vector<std::string> argv;
};

// Finds the command under the same key getFileMenuItems stored it with; the two strings must stay
// equal, or a click does nothing.
void onActivate(ThunarxMenuItem* item, gpointer) {
    const auto* command = static_cast<const Command*>(g_object_get_data(G_OBJECT(item), "lumetra-command"));
    if (command)
        FileManagerModule::start(command->argv);
}

ThunarxMenuItem* makeItem(const std::string& name, const std::string& label, const std::string& icon) {
    return thunarx_menu_item_new(name.c_str(), label.c_str(), nullptr, icon.empty() ? nullptr : icon.c_str());
}

// Returns a new one-element list that passes to the caller together with the entry in it, or null
// when the menu should stay as it is.
GList* getFileMenuItems(ThunarxMenuProvider*, GtkWidget*, GList* files) {
    try {
        const std::vector<std::string> paths = MenuProvider::localPaths(files);
        if (paths.empty() || !FileManagerModule::anyPicture(paths))
            return nullptr;
        const std::string quorvix = FileManagerModule::quorvixProgram(LUMETRA_THUNAR_TO_BIN);
        if (quorvix.empty())
            return nullptr;

        ThunarxMenuItem* entry =
            makeItem("LumetraPro::Menu", hosts::MenuEntries::kSubmenuText, hosts::MenuEntries::kSubmenuIcon);
        ThunarxMenu* submenu = thunarx_menu_new();
        thunarx_menu_item_set_menu(entry, submenu);
        for (const hosts::MenuEntry& e : hosts::MenuEntries::commands()) {
            ThunarxMenuItem* item = makeItem("LumetraPro::" + e.key, e.text, e.icon);
            // Each item owns a full argument vector with its own offset and the paths, so a click
            // does not depend on `files` still existing.
            auto* command = new Command{FileManagerModule::commandFor(quorvix, e.offset, paths)};
            // The destroy callback deletes the Command when the item is finalised, so its lifetime
            // needs no other tracking.
            g_object_set_data_full(G_OBJECT(item), "lumetra-command", command,
                                   [](gpointer p) { delete static_cast<Command*>(p); });
            g_signal_connect(item, "activate", G_CALLBACK(onActivate), nullptr);
            thunarx_menu_append_item(submenu, item);
            // The submenu took its own reference in the append, so the one from creation is
            // dropped here; otherwise the item and its Command would leak.
            g_object_unref(item);
        }
        g_object_unref(submenu);
        return g_list_append(nullptr, entry);
    } catch (...) {
        // Nothing may escape into the file manager.
        return nullptr;
    }
}

void menuProviderInit(gpointer iface, gpointer) {
    auto* menu = static_cast<ThunarxMenuProviderIface*>(iface);
    menu->get_file_menu_items = getFileMenuItems;
}

} // namespace

void MenuProvider::registerType(ThunarxProviderPlugin* plugin) {
    static const GTypeInfo info = {
        sizeof(GObjectClass), nullptr, nullptr, nullptr, nullptr, nullptr,
        sizeof(GObject),      0,       nullptr, nullptr,
    };
    // The type must exist before the interface is added, since the call below needs its id.
    gProviderType = thunarx_provider_plugin_register_type(plugin, G_TYPE_OBJECT, "LumetraProThunarMenuProvider",
                                                          &info, static_cast<GTypeFlags>(0));
    static const GInterfaceInfo menuInfo = {menuProviderInit, nullptr, nullptr};
    thunarx_provider_plugin_add_interface(plugin, gProviderType, THUNARX_TYPE_MENU_PROVIDER, &menuInfo);
}

GType MenuProvider::type() {
    return gProviderType;
}

std::vector<std::string> MenuProvider::localPaths(GList* files) {
    std::vector<std::string> paths;
    for (GList* l = files; l; l = l->next) {
        // The location comes with a reference and the path as a g_malloc'd string; the two
        // deleters release them on each way out of the loop body, including `continue`.
        std::unique_ptr<GFile, GUnref> location(thunarx_file_info_get_location(THUNARX_FILE_INFO(l->data)));
        if (!location)
            continue;
        std::unique_ptr<char, GFree> path(g_file_get_path(location.get()));
        if (path)
            paths.emplace_back(path.get());
    }
    return paths;
}

} // namespace hosts::thunar
