// Loads the Thunar module the way Thunar does: through Thunar's own module
// loader (which takes a name below Thunar's module folder, so the module is
// named by a relative path from there), then asks the menu provider for the
// items of file infos made here.

#include "PictureFiles.h"
#include "TempDir.h"

#include <gtk/gtk.h>
extern "C" {
#include <thunarx/thunarx.h>
// The loader Thunar itself uses; public, though thunarx.h leaves it out.
#define THUNARX_INSIDE_THUNARX_H
#include <thunarx/thunarx-provider-module.h>
}

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// ---- a file info over a path or URI, as Thunar hands them over ----

struct FakeFileInfo {
    // Must stay the first member: the casts between GObject, ThunarxFileInfo and FakeFileInfo
    // pointers all rely on it.
    GObject parent;
    // Owned reference, handed over in fileInfo and given back in fakeFinalize.
    GFile* location;
};

// Hands out a new reference, which the caller must release; the object keeps its own.
GFile* fakeLocation(ThunarxFileInfo* info) {
    return G_FILE(g_object_ref(reinterpret_cast<FakeFileInfo*>(info)->location));
}

// Releases the location first, then chains up, because the parent's finalize ends the life of the
// object. Looking up the parent from the object's own class works as long as nothing derives from
// this type: for a subclass it would find this function again.
void fakeFinalize(GObject* object) {
    g_object_unref(reinterpret_cast<FakeFileInfo*>(object)->location);
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

// Registers the type on the first call and returns the stored id afterwards, since GObject accepts
// a type name just once per process.
GType fakeFileInfoType() {
    static GType type = 0;
    if (type == 0) {
        GTypeInfo info{};
        info.class_size = sizeof(GObjectClass);
        info.class_init = [](gpointer klass, gpointer) { G_OBJECT_CLASS(klass)->finalize = fakeFinalize; };
        info.instance_size = sizeof(FakeFileInfo);
        type = g_type_register_static(G_TYPE_OBJECT, "LumetraTestThunarFileInfo", &info,
                                      static_cast<GTypeFlags>(0));
        // The first function fills the interface table when the class is set up. These three
        // getters are the answers the fake gives; the module sees them through the ordinary
        // ThunarxFileInfo calls.
        static const GInterfaceInfo iface = {
            [](gpointer g, gpointer) {
                auto* i = static_cast<ThunarxFileInfoIface*>(g);
                i->get_location = fakeLocation;
                i->get_name = [](ThunarxFileInfo* f) { return g_file_get_basename(fakeLocation(f)); };
                // Deliberately useless: the module must judge by content.
                i->get_mime_type = [](ThunarxFileInfo*) { return g_strdup("application/octet-stream"); };
            },
            nullptr, nullptr};
        g_type_add_interface_static(type, THUNARX_TYPE_FILE_INFO, &iface);
    }
    return type;
}

// Takes over the caller's reference to `location` without adding one, so the caller must not
// release it. The object returned carries one reference, which offer drops together with its file
// list.
GObject* fileInfo(GFile* location) {
    auto* info = reinterpret_cast<FakeFileInfo*>(g_object_new(fakeFileInfoType(), nullptr));
    info->location = location;
    return G_OBJECT(info);
}

// The module in a folder of its own with a stand-in for quorvix beside it
// that writes its arguments to a file.
class ThunarModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static TempDir moduleDir;
        installDir = moduleDir.str();
        fs::copy_file(LUMETRA_THUNAR_MODULE, moduleDir.file("liblumetra-pro-thunar.so"),
                      fs::copy_options::overwrite_existing);
        // The script writes one argument per line to a temporary name and then renames it, so
        // whoever waits for quorvix.args finds it complete. The unnamed stream closes at the end
        // of its statement, before the file is made executable.
        const std::string fake = moduleDir.file("quorvix");
        std::ofstream(fake)
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
               "mv \"$0.args.tmp\" \"$0.args\"\n";
        ::chmod(fake.c_str(), 0755);

        // Worked out from the two paths as text: from /usr/lib/x to /tmp/t/m.so it gives
        // ../../../tmp/t/m.so.
        const std::string name =
            fs::path(moduleDir.file("liblumetra-pro-thunar.so")).lexically_relative(LUMETRA_THUNAR_EXTENSION_DIR);
        ThunarxProviderModule* module = thunarx_provider_module_new(name.c_str());
        // Loads the library and registers its types. The use is not given back, so the types stay
        // valid for the provider shared by the tests.
        ASSERT_TRUE(g_type_module_use(G_TYPE_MODULE(module)));
        const GType* types = nullptr;
        gint count = 0;
        thunarx_provider_module_list_types(module, &types, &count);
        ASSERT_EQ(count, 1);
        ASSERT_TRUE(g_type_is_a(types[0], THUNARX_TYPE_MENU_PROVIDER));
        provider = G_OBJECT(g_object_new(types[0], nullptr));
    }

    // Declared before `settings`, whose initializer needs it; members are destroyed in reverse
    // order, so the variable's guard goes before the folder does.
    TempDir dir;
    testing_support::ScopedEnv settings{"LUMETRA_PRO_CONFIG_DIR", dir.file("config")};

    std::string make(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        testing_support::writeBytes(dir.file(name), bytes);
        return dir.file(name);
    }

    // The items offered for `paths`; each label, and its submenu's labels.
    struct Offer {
        std::vector<std::string> entries;
        std::vector<std::string> submenu;
        // The submenu's items in the same order as `submenu`, without the top-level entry. Each
        // carries a reference of its own, so a test can activate it after offer has freed the
        // lists. Pass an Offer by reference: a copy would release the same items a second time.
        std::vector<ThunarxMenuItem*> items;
        ~Offer() {
            for (auto* item : items)
                g_object_unref(item);
        }
    };
    // Consumes the references in `locations` and adds what the provider returns to `o`. The files
    // keep their order, which the argument test relies on.
    void offer(const std::vector<GFile*>& locations, Offer& o) {
        GList* files = nullptr;
        for (GFile* l : locations)
            files = g_list_append(files, fileInfo(l));
        // The interface's own entry point wants a window; the module needs none.
        GList* items = THUNARX_MENU_PROVIDER_GET_IFACE(provider)->get_file_menu_items(
            THUNARX_MENU_PROVIDER(provider), nullptr, files);
        for (GList* i = items; i; i = i->next) {
            gchar* label = nullptr;
            ThunarxMenu* menu = nullptr;
            // g_object_get returns a copy of the label and a new reference to the menu, hence the
            // g_free and g_object_unref below. An entry without a submenu leaves `menu` null.
            g_object_get(i->data, "label", &label, "menu", &menu, nullptr);
            o.entries.emplace_back(label);
            g_free(label);
            if (menu) {
                GList* subs = thunarx_menu_get_items(menu);
                for (GList* s = subs; s; s = s->next) {
                    gchar* sub = nullptr;
                    g_object_get(s->data, "label", &sub, nullptr);
                    o.submenu.emplace_back(sub);
                    g_free(sub);
                    // The extra reference keeps the item alive when the list is freed below.
                    o.items.push_back(THUNARX_MENU_ITEM(g_object_ref(s->data)));
                }
                thunarx_menu_item_list_free(subs);
                g_object_unref(menu);
            }
        }
        thunarx_menu_item_list_free(items);
        // The test lets go of the file infos here, before an item is activated, so an item has to
        // hold on to whatever it needs to start the program.
        g_list_free_full(files, g_object_unref);
    }
    void offerPaths(const std::vector<std::string>& paths, Offer& o) {
        std::vector<GFile*> locations;
        for (const std::string& p : paths)
            locations.push_back(g_file_new_for_path(p.c_str()));
        offer(locations, o);
    }

    static std::string installDir;
    static GObject* provider;
};

std::string ThunarModuleTest::installDir;
GObject* ThunarModuleTest::provider = nullptr;

// The order is part of the check, and the index is the position the activation test uses: Crop is
// 6, "Remove personal data..." is 7.
const std::vector<std::string> kSubmenu = {"Rotate",           "Resize",
                                           "Caption & Frame",  "Effects/Filters",
                                           "Rename",           "Format conversion",
                                           "Crop",             "Remove personal data...",
                                           "Upload to Flickr", "About",
                                           "Help"};

TEST_F(ThunarModuleTest, OffersTheSubmenuWhenTheSelectionHoldsAPictureByContent) {
    const std::string photo = make("photo.jpg", testing_support::jpegBytes());
    const std::string notes = make("notes.txt", testing_support::textBytes());
    const std::string disguised = make("scan.txt", testing_support::pngBytes());
    for (const auto& selection : std::vector<std::vector<std::string>>{{photo}, {notes, photo}, {disguised}}) {
        Offer o;
        offerPaths(selection, o);
        EXPECT_EQ(o.entries, std::vector<std::string>{"Lumetra Pro"});
        EXPECT_EQ(o.submenu, kSubmenu);
    }
    // Nothing may be offered for text alone, for text named .jpg, or for a bare GIF signature, so
    // neither the name nor the extension is enough.
    for (const auto& selection : std::vector<std::vector<std::string>>{
             {notes}, {make("fake.jpg", testing_support::textBytes())}, {make("anim.gif", {'G', 'I', 'F', '8', '9', 'a'})}}) {
        Offer o;
        offerPaths(selection, o);
        EXPECT_TRUE(o.entries.empty()) << selection.front();
    }
    Offer remote;
    offer({g_file_new_for_uri("http://127.0.0.1:9/photo.jpg")}, remote);
    EXPECT_TRUE(remote.entries.empty()) << "a file without a local path cannot be handed over";
}

TEST_F(ThunarModuleTest, AnItemStartsTheProgramWithTheOffsetAndEverySelectedFile) {
    const std::string notes = make("notes.txt", testing_support::textBytes());
    // The blank in the name shows that a path arrives as one argument and is not split.
    const std::string photo = make("-photo with blank.jpg", testing_support::jpegBytes());
    Offer o;
    offerPaths({notes, photo}, o);
    // Stops the test before positions 6 and 7 are used as indexes into a shorter list.
    ASSERT_EQ(o.items.size(), kSubmenu.size());

    const std::string args = installDir + "/quorvix.args";
    // Crop, and the command added after it with the next free offset.
    for (const auto& [position, offset] : {std::pair{6, 7}, std::pair{7, 13}}) {
        // Removes the file of the round before; otherwise the wait below would end at once and
        // compare old arguments.
        fs::remove(args);
        thunarx_menu_item_activate(o.items[static_cast<std::size_t>(position)]);
        // The program runs on its own, so its output is polled for up to 500 times 10 ms, about
        // five seconds. If it does not appear, the stream reads nothing and the comparison fails.
        for (int i = 0; i < 500 && !fs::exists(args); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(args);
        std::stringstream got;
        got << in.rdbuf();
        // For Crop the lines are invoke, 7, --, then both paths in the order selected. The text
        // file is passed on too, although the picture alone brought up the menu.
        EXPECT_EQ(got.str(), "invoke\n" + std::to_string(offset) + "\n--\n" + notes + "\n" + photo + "\n");
    }
}

} // namespace
