/*
 * Plugs the submenu into GNOME Files as a GObject type that implements the menu provider
 * interface. registerType() creates the type and attaches menuProviderInit(), which puts
 * getFileItems() into the interface. For a selection, that function collects the local paths,
 * checks them for a picture, finds the program and builds the items. Each item carries its own
 * argument vector, which onActivate() reads when the user picks it.
 */
#include "hosts/nautilus/MenuProvider.h"

#include "hosts/desktop/FileManagerModule.h"
#include "hosts/desktop/MenuEntries.h"

#include <memory>
// The header declares the module entry points without C linkage.
extern "C" {
#include <nautilus-extension.h>
}

#ifndef LUMETRA_NAUTILUS_TO_BIN
#define LUMETRA_NAUTILUS_TO_BIN "../../../bin"
#endif

namespace hosts::nautilus {

using hosts::FileManagerModule;

namespace {

GType gProviderType = 0;

// For strings GLib allocated, which must go back through g_free() and not delete.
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

void onActivate(NautilusMenuItem* item, gpointer) {
    const auto* command = static_cast<const Command*>(g_object_get_data(G_OBJECT(item), "lumetra-command"));
    if (command)
        FileManagerModule::start(command->argv);
}

NautilusMenuItem* makeItem(const std::string& name, const std::string& label, const std::string& icon) {
    return nautilus_menu_item_new(name.c_str(), label.c_str(), nullptr,
                                  icon.empty() ? nullptr : icon.c_str());
}

GList* getFileItems(NautilusMenuProvider*, GList* files) {
    try {
        const std::vector<std::string> paths = MenuProvider::localPaths(files);
        // Returning null adds nothing to the menu; no object exists yet, so there is none to
        // release.
        if (paths.empty() || !FileManagerModule::anyPicture(paths))
            return nullptr;
        const std::string quorvix = FileManagerModule::quorvixProgram(LUMETRA_NAUTILUS_TO_BIN);
        if (quorvix.empty())
            return nullptr;

        NautilusMenuItem* entry =
            makeItem("LumetraPro::Menu", hosts::MenuEntries::kSubmenuText, hosts::MenuEntries::kSubmenuIcon);
        NautilusMenu* submenu = nautilus_menu_new();
        nautilus_menu_item_set_submenu(entry, submenu);
        for (const hosts::MenuEntry& e : hosts::MenuEntries::commands()) {
            NautilusMenuItem* item = makeItem("LumetraPro::" + e.key, e.text, e.icon);
            // Every item owns a full copy of the paths, because it can be activated after this
            // call has returned and its locals are gone.
            auto* command = new Command{FileManagerModule::commandFor(quorvix, e.offset, paths)};
            // GLib runs this deleter when the item is finalised or the key is set again, so the
            // vector stays valid while onActivate() can fetch it.
            g_object_set_data_full(G_OBJECT(item), "lumetra-command", command,
                                   [](gpointer p) { delete static_cast<Command*>(p); });
            g_signal_connect(item, "activate", G_CALLBACK(onActivate), nullptr);
            nautilus_menu_append_item(submenu, item);
            // The submenu took its own reference on append; dropping ours lets the item go with
            // the submenu.
            g_object_unref(item);
        }
        g_object_unref(submenu);
        // The caller takes over both the list and our reference to the entry, so the entry is not
        // unreferenced here.
        return g_list_append(nullptr, entry);
    } catch (...) {
        // Nothing may escape into the file manager.
        return nullptr;
    }
}

void menuProviderInit(gpointer iface, gpointer) {
    auto* menu = static_cast<NautilusMenuProviderInterface*>(iface);
    menu->get_file_items = getFileItems;
}

} // namespace

void MenuProvider::registerType(GTypeModule* module) {
    // The type adds no fields or class data, hence the plain GObject sizes.
    static const GTypeInfo info = {
        sizeof(GObjectClass), nullptr, nullptr, nullptr, nullptr, nullptr,
        sizeof(GObject),      0,       nullptr, nullptr,
    };
    gProviderType = g_type_module_register_type(module, G_TYPE_OBJECT, "LumetraProMenuProvider", &info,
                                                static_cast<GTypeFlags>(0));
    static const GInterfaceInfo menuInfo = {menuProviderInit, nullptr, nullptr};
    // Needs the type id from the registration above, so the order matters.
    g_type_module_add_interface(module, gProviderType, NAUTILUS_TYPE_MENU_PROVIDER, &menuInfo);
}

GType MenuProvider::type() {
    return gProviderType;
}

std::vector<std::string> MenuProvider::localPaths(GList* files) {
    std::vector<std::string> paths;
    for (GList* l = files; l; l = l->next) {
        auto* info = NAUTILUS_FILE_INFO(l->data);
        std::unique_ptr<GFile, GUnref> location(nautilus_file_info_get_location(info));
        if (!location)
            continue;
        std::unique_ptr<char, GFree> path(g_file_get_path(location.get()));
        if (path)
            paths.emplace_back(path.get());
    }
    return paths;
}

} // namespace hosts::nautilus
