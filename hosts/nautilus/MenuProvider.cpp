/*
 * Adds a submenu to GNOME Files' context menu through a GObject type that implements the menu
 * provider interface. Registration hooks getFileItems() into that interface, and GNOME Files then
 * calls it with the selection. It collects local paths, checks them for a picture, finds the
 * program and gives each item its own complete argument vector. A click later runs onActivate(),
 * which needs nothing but the vector stored on its item.
 */
#include "hosts/nautilus/MenuProvider.h"

#include "hosts/desktop/MenuEntries.h"
#include "imaging/io/FileProbe.h"

#include <dlfcn.h>
#include <filesystem>
#include <memory>
// The header declares the module entry points without C linkage.
extern "C" {
#include <nautilus-extension.h>
}
#include <system_error>
#include <unistd.h>

#ifndef LUMETRA_NAUTILUS_TO_BIN
// Relative to the module's real folder, not to the link GNOME Files loads; a build can define
// another value.
#define LUMETRA_NAUTILUS_TO_BIN "../../../bin"
#endif

namespace hosts::nautilus {

namespace {

// Written by registerType() and read by type(), so registration has to come first.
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

void onActivate(NautilusMenuItem* item, gpointer) {
    // The key must be the same string that getFileItems() stores the command under.
    const auto* command = static_cast<const Command*>(g_object_get_data(G_OBJECT(item), "lumetra-command"));
    if (!command || command->argv.empty())
        return;
    // These pointers borrow the strings of `command`, which lives as long as the item. The list
    // ends with a null pointer, as g_spawn_async expects.
    std::vector<char*> argv;
    for (const std::string& arg : command->argv)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // An argument vector, never a shell; the program reports its own problems.
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
        g_warning("Lumetra Pro: %s", error->message);
        g_error_free(error);
    }
}

NautilusMenuItem* makeItem(const std::string& name, const std::string& label, const std::string& icon) {
    return nautilus_menu_item_new(name.c_str(), label.c_str(), nullptr,
                                  icon.empty() ? nullptr : icon.c_str());
}

// Returning null means no entry in the menu. The checks run before any object is created, so those
// early returns have nothing to release.
GList* getFileItems(NautilusMenuProvider*, GList* files) {
    try {
        const std::vector<std::string> paths = MenuProvider::localPaths(files);
        if (paths.empty() || !MenuProvider::anyPicture(paths))
            return nullptr;
        const std::string quorvix = MenuProvider::quorvixProgram();
        if (quorvix.empty())
            return nullptr;

        NautilusMenuItem* entry =
            makeItem("LumetraPro::Menu", hosts::MenuEntries::kSubmenuText, hosts::MenuEntries::kSubmenuIcon);
        NautilusMenu* submenu = nautilus_menu_new();
        nautilus_menu_item_set_submenu(entry, submenu);
        for (const hosts::MenuEntry& e : hosts::MenuEntries::commands()) {
            NautilusMenuItem* item = makeItem("LumetraPro::" + e.key, e.text, e.icon);
            // The paths are copied into every command, so an item does not depend on the selection
            // list after this call returns.
            auto* command = new Command{MenuProvider::commandFor(quorvix, e.offset, paths)};
            // The item now owns the command, and GObject calls the deleter when the item is
            // destroyed.
            g_object_set_data_full(G_OBJECT(item), "lumetra-command", command,
                                   [](gpointer p) { delete static_cast<Command*>(p); });
            g_signal_connect(item, "activate", G_CALLBACK(onActivate), nullptr);
            nautilus_menu_append_item(submenu, item);
            // The submenu holds its own reference to the item, so the one from creation is dropped
            // here; the same goes for `submenu` and `entry` below.
            g_object_unref(item);
        }
        g_object_unref(submenu);
        // The list and the reference to `entry` pass to the caller, which is why `entry` is not
        // released here.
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

std::string moduleFolder() {
    Dl_info info{};
    // The address of a function in this module makes dladdr name the module's file and not the
    // file manager's program.
    if (::dladdr(reinterpret_cast<void*>(&moduleFolder), &info) == 0 || !info.dli_fname)
        return {};
    // GNOME Files loads the module through a link in its own folder.
    std::error_code ec;
    // Resolving links matters because the program is looked for relative to the module's real
    // place.
    const auto real = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string() : real.parent_path().string();
}

} // namespace

void MenuProvider::registerType(GTypeModule* module) {
    static const GTypeInfo info = {
        sizeof(GObjectClass), nullptr, nullptr, nullptr, nullptr, nullptr,
        sizeof(GObject),      0,       nullptr, nullptr,
    };
    gProviderType = g_type_module_register_type(module, G_TYPE_OBJECT, "LumetraProMenuProvider", &info,
                                                static_cast<GTypeFlags>(0));
    // The type has to be registered before the interface can be added to it; GObject runs
    // menuProviderInit() to fill in the interface.
    static const GInterfaceInfo menuInfo = {menuProviderInit, nullptr, nullptr};
    g_type_module_add_interface(module, gProviderType, NAUTILUS_TYPE_MENU_PROVIDER, &menuInfo);
}

GType MenuProvider::type() {
    return gProviderType;
}

// Both the location and the path are handed over by the calls that return them, so the smart
// pointers release them on each pass, also when a file is skipped.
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

bool MenuProvider::anyPicture(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (imaging::FileProbe::detectFormat(path) != 0)
            return true;
    return false;
}

std::string MenuProvider::quorvixProgram() {
    const std::string folder = moduleFolder();
    if (folder.empty())
        return {};
    std::error_code ec;
    // The order decides: a program beside the module wins over the installed one. With the default
    // value, folder "/a/b/c/d" gives "/a/bin/quorvix" as the second candidate once the ".." parts
    // are folded away.
    for (const auto& candidate : {std::filesystem::path(folder) / "quorvix",
                                  std::filesystem::path(folder) / LUMETRA_NAUTILUS_TO_BIN / "quorvix"}) {
        // A file without execute permission for this process is passed over, and the next
        // candidate is tried.
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.lexically_normal().string();
    }
    return {};
}

// Each path stays a separate element, so blanks and quotes in names need no quoting. Offset 3 with
// two files gives six elements: the program, "invoke", "3", "--" and the two paths.
std::vector<std::string> MenuProvider::commandFor(const std::string& quorvix, unsigned offset,
                                                  const std::vector<std::string>& paths) {
    std::vector<std::string> argv = {quorvix, "invoke", std::to_string(offset), "--"};
    argv.insert(argv.end(), paths.begin(), paths.end());
    return argv;
}

} // namespace hosts::nautilus
