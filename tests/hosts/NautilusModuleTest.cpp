// Loads the GNOME Files module the way the file manager does: through a
// type module whose load step calls nautilus_module_initialize, then asks
// the menu provider for the items of file infos made here.

#include "PictureFiles.h"
#include "TempDir.h"

extern "C" {
#include <nautilus-extension.h>
}

#include <chrono>
#include <dlfcn.h>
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

// ---- a file info over a path or URI, as GNOME Files hands them over ----

struct FakeFileInfo {
    // Must stay the first member: GObject treats the start of the instance as its parent, and the
    // casts from NautilusFileInfo below rely on the same address. The location is a reference
    // owned by the instance and given up in fakeFinalize().
    GObject parent;
    GFile* location;
};

// The caller receives a reference of its own and releases it, so the one held by the instance must
// not be handed out.
GFile* fakeGetLocation(NautilusFileInfo* info) {
    return G_FILE(g_object_ref(reinterpret_cast<FakeFileInfo*>(info)->location));
}
// Returns a newly allocated string that the caller frees, as do the name and the MIME type below.
char* fakeGetUri(NautilusFileInfo* info) {
    return g_file_get_uri(reinterpret_cast<FakeFileInfo*>(info)->location);
}
char* fakeGetName(NautilusFileInfo* info) {
    return g_file_get_basename(reinterpret_cast<FakeFileInfo*>(info)->location);
}
// Asks the file system, so a folder called album.jpg counts as a directory whatever its name
// suggests. A path that does not exist has an unknown type and gives FALSE.
gboolean fakeIsDirectory(NautilusFileInfo* info) {
    return g_file_query_file_type(reinterpret_cast<FakeFileInfo*>(info)->location, G_FILE_QUERY_INFO_NONE,
                                  nullptr) == G_FILE_TYPE_DIRECTORY;
}
char* fakeGetMimeType(NautilusFileInfo*) {
    // Deliberately useless: the module must judge by content.
    return g_strdup("application/octet-stream");
}

// Gives up the location first and then passes on to the parent class, which GObject requires of
// every finalize so that the base object is cleaned up too.
void fakeFinalize(GObject* object) {
    g_object_unref(reinterpret_cast<FakeFileInfo*>(object)->location);
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

// Registers the type on the first call and returns the stored id afterwards. A type name can be
// registered only once in a process, so a second registration would fail.
GType fakeFileInfoType() {
    static GType type = 0;
    if (type == 0) {
        GTypeInfo info{};
        info.class_size = sizeof(GObjectClass);
        info.class_init = [](gpointer klass, gpointer) { G_OBJECT_CLASS(klass)->finalize = fakeFinalize; };
        info.instance_size = sizeof(FakeFileInfo);
        type =
            g_type_register_static(G_TYPE_OBJECT, "LumetraTestFileInfo", &info, static_cast<GTypeFlags>(0));
        // Fills in the interface's function table. These functions are what the module reaches
        // when it asks a file info for its location, URI, name or type.
        static const GInterfaceInfo iface = {[](gpointer g, gpointer) {
                                                 auto* i = static_cast<NautilusFileInfoInterface*>(g);
                                                 i->get_location = fakeGetLocation;
                                                 i->get_uri = fakeGetUri;
                                                 i->get_name = fakeGetName;
                                                 i->is_directory = fakeIsDirectory;
                                                 i->get_mime_type = fakeGetMimeType;
                                             },
                                             nullptr, nullptr};
        g_type_add_interface_static(type, NAUTILUS_TYPE_FILE_INFO, &iface);
    }
    return type;
}

// Takes over the caller's reference to the location without adding one. The caller must not
// release it afterwards, since fakeFinalize() does.
GObject* fileInfo(GFile* location) {
    auto* info = reinterpret_cast<FakeFileInfo*>(g_object_new(fakeFileInfoType(), nullptr));
    info->location = location;
    return G_OBJECT(info);
}

// ---- the type module that plays GNOME Files' loader ----

std::string gModulePath;
// Set by harnessLoad() and kept open, because the fixture looks up nautilus_module_list_types
// through it later.
void* gModuleHandle = nullptr;

// Called by g_type_module_use(). The library is opened once and the handle reused on a later load;
// RTLD_NOW makes unresolved symbols fail here and not in the middle of a test. Returning FALSE
// makes g_type_module_use() fail, which stops the suite's setup.
gboolean harnessLoad(GTypeModule* module) {
    if (!gModuleHandle)
        gModuleHandle = dlopen(gModulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!gModuleHandle)
        return FALSE;
    auto init = reinterpret_cast<void (*)(GTypeModule*)>(dlsym(gModuleHandle, "nautilus_module_initialize"));
    if (!init)
        return FALSE;
    // The module registers its types against this type module, so it must run inside the load
    // step, while GObject is loading it.
    init(module);
    return TRUE;
}

GType harnessModuleType() {
    static GType type = 0;
    if (type == 0) {
        GTypeInfo info{};
        info.class_size = sizeof(GTypeModuleClass);
        info.class_init = [](gpointer klass, gpointer) {
            auto* c = static_cast<GTypeModuleClass*>(klass);
            c->load = harnessLoad;
            // Does nothing on purpose of the design here: the library stays mapped, so the handle,
            // the module's types and the provider made from them remain usable.
            c->unload = [](GTypeModule*) {};
        };
        info.instance_size = sizeof(GTypeModule);
        type = g_type_register_static(G_TYPE_TYPE_MODULE, "LumetraTestTypeModule", &info,
                                      static_cast<GTypeFlags>(0));
    }
    return type;
}

// The module, copied into a folder of its own with a stand-in for quorvix
// beside it that writes its arguments to a file.
class NautilusModuleTest : public ::testing::Test {
protected:
    // Runs once for all tests, in a fixed order: copy the module, write the script, load, list the
    // types, create the provider. The gModuleHandle used for the lookup is set only by the load
    // step, so g_type_module_use() has to come first.
    static void SetUpTestSuite() {
        // Static, so the folder outlives this function; the tests start the script in it and read
        // the arguments it leaves there.
        static TempDir moduleDir;
        installDir = moduleDir.str();
        gModulePath = moduleDir.file("liblumetra-pro-nautilus.so");
        fs::copy_file(LUMETRA_NAUTILUS_MODULE, gModulePath, fs::copy_options::overwrite_existing);
        const std::string fake = moduleDir.file("quorvix");
        // The script writes one argument per line to a temporary name and then renames it. A test
        // that waits for quorvix.args thus finds the complete list and not a half-written file.
        std::ofstream(fake)
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
               "mv \"$0.args.tmp\" \"$0.args\"\n";
        ::chmod(fake.c_str(), 0755);

        GTypeModule* module = G_TYPE_MODULE(g_object_new(harnessModuleType(), nullptr));
        ASSERT_TRUE(g_type_module_use(module));
        auto list = reinterpret_cast<void (*)(const GType**, int*)>(
            dlsym(gModuleHandle, "nautilus_module_list_types"));
        ASSERT_NE(list, nullptr);
        const GType* types = nullptr;
        int count = 0;
        list(&types, &count);
        // The module is expected to offer exactly one type, the menu provider that all tests
        // share.
        ASSERT_EQ(count, 1);
        ASSERT_TRUE(g_type_is_a(types[0], NAUTILUS_TYPE_MENU_PROVIDER));
        provider = G_OBJECT(g_object_new(types[0], nullptr));
    }

    // Each test gets a new folder. It is declared before settings because the initializer of
    // settings calls dir.file(), and members are built in order of declaration.
    TempDir dir;
    // Points the settings into the test's folder, so the language of the machine's real account
    // does not change the labels.
    testing_support::ScopedEnv settings{"LUMETRA_PRO_CONFIG_DIR", dir.file("config")};

    std::string make(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        testing_support::writeBytes(dir.file(name), bytes);
        return dir.file(name);
    }

    // The items offered for `locations`; each label, and its submenu's labels.
    struct Offer {
        std::vector<std::string> entries;
        std::vector<std::string> submenu;
        // Each pointer carries a reference that the receiver of the Offer must release; the struct
        // does not do it.
        std::vector<NautilusMenuItem*> items;
    };
    // Takes over the given locations: fileInfo() adopts each one, and freeing the file list at the
    // end destroys the infos together with them.
    Offer offer(const std::vector<GFile*>& locations) {
        GList* files = nullptr;
        for (GFile* l : locations)
            files = g_list_append(files, fileInfo(l));
        GList* items = nautilus_menu_provider_get_file_items(NAUTILUS_MENU_PROVIDER(provider), files);
        Offer o;
        for (GList* i = items; i; i = i->next) {
            gchar* label = nullptr;
            NautilusMenu* menu = nullptr;
            // g_object_get() returns a copy of the label and a new reference to the menu, so both
            // are released below. The menu stays null for an item without a submenu.
            g_object_get(i->data, "label", &label, "menu", &menu, nullptr);
            o.entries.emplace_back(label);
            g_free(label);
            if (menu) {
                GList* subs = nautilus_menu_get_items(menu);
                for (GList* s = subs; s; s = s->next) {
                    gchar* sub = nullptr;
                    g_object_get(s->data, "label", &sub, nullptr);
                    o.submenu.emplace_back(sub);
                    g_free(sub);
                    // The added reference keeps the item alive when the list is freed just below,
                    // so that a test can still activate it.
                    o.items.push_back(NAUTILUS_MENU_ITEM(g_object_ref(s->data)));
                }
                nautilus_menu_item_list_free(subs);
                g_object_unref(menu);
            }
        }
        nautilus_menu_item_list_free(items);
        g_list_free_full(files, g_object_unref);
        return o;
    }
    Offer offerPaths(const std::vector<std::string>& paths) {
        std::vector<GFile*> locations;
        for (const std::string& p : paths)
            locations.push_back(g_file_new_for_path(p.c_str()));
        return offer(locations);
    }

    static std::string installDir;
    static GObject* provider;
};

std::string NautilusModuleTest::installDir;
GObject* NautilusModuleTest::provider = nullptr;

// Labels in menu order. An index here is a position in the menu, not a command offset: "Remove
// personal data..." is at index 7 but starts offset 13.
const std::vector<std::string> kSubmenu = {"Rotate",
                                           "Resize",
                                           "Caption & Frame",
                                           "Effects/Filters",
                                           "Rename",
                                           "Format conversion",
                                           "Crop",
                                           "Remove personal data...",
                                           "Upload to Flickr",
                                           "About",
                                           "Help"};

// One picture is enough, even behind a text file in the selection. The item count does not depend
// on how many files are selected.
TEST_F(NautilusModuleTest, OffersTheSubmenuWhenTheSelectionHoldsAPicture) {
    const std::string photo = make("photo.jpg", testing_support::jpegBytes());
    const std::string notes = make("notes.txt", testing_support::textBytes());
    // Judged by content, whatever the name says.
    const std::string disguised = make("scan.txt", testing_support::pngBytes());

    for (const auto& selection :
         std::vector<std::vector<std::string>>{{photo}, {notes, photo}, {disguised}}) {
        const Offer o = offerPaths(selection);
        EXPECT_EQ(o.entries, std::vector<std::string>{"Lumetra Pro"});
        EXPECT_EQ(o.submenu, kSubmenu);
        for (auto* item : o.items)
            g_object_unref(item);
    }
}

TEST_F(NautilusModuleTest, OffersNothingWithoutAPicture) {
    const std::string notes = make("notes.txt", testing_support::textBytes());
    // Has a picture's name but text inside, the reverse of scan.txt in the test above.
    const std::string fake = make("fake.jpg", testing_support::textBytes());
    fs::create_directory(dir.file("album.jpg"));
    EXPECT_TRUE(offerPaths({notes}).entries.empty());
    EXPECT_TRUE(offerPaths({notes, fake, dir.file("album.jpg")}).entries.empty());
    EXPECT_TRUE(offerPaths({dir.file("missing.jpg")}).entries.empty());
    // A file without a local path cannot be handed to the program.
    EXPECT_TRUE(offer({g_file_new_for_uri("http://127.0.0.1:9/photo.jpg")}).entries.empty());
}

// The selection is passed on whole and in order, including notes.txt, which is no picture. The
// photo's name begins with a dash and contains blanks, so its path must arrive as a single
// argument after "--".
TEST_F(NautilusModuleTest, AnItemStartsTheProgramWithTheOffsetAndEverySelectedFile) {
    const std::string notes = make("notes.txt", testing_support::textBytes());
    const std::string photo = make("-photo with blank.jpg", testing_support::jpegBytes());
    const Offer o = offerPaths({notes, photo});
    ASSERT_EQ(o.items.size(), kSubmenu.size());

    const std::string args = installDir + "/quorvix.args";
    // Resize, and the command added after Crop with the next free offset.
    for (const auto& [position, offset] : {std::pair{1, 1}, std::pair{7, 13}}) {
        // Removes the result of the previous round; otherwise the wait below would end at once on
        // the old file.
        fs::remove(args);
        nautilus_menu_item_activate(o.items[static_cast<std::size_t>(position)]);
        // The program runs as a separate process, so its output is awaited for up to 500 times 10
        // ms, about five seconds. If it never appears, the stream below reads nothing and the
        // comparison fails.
        for (int i = 0; i < 500 && !fs::exists(args); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(args);
        std::stringstream got;
        got << in.rdbuf();
        EXPECT_EQ(got.str(), "invoke\n" + std::to_string(offset) + "\n--\n" + notes + "\n" + photo + "\n");
    }
    for (auto* item : o.items)
        g_object_unref(item);
}

// The settings name the pack file, and both have to exist before the menu is requested. The pack
// holds a single text, yet the submenu must keep its full number of entries.
TEST_F(NautilusModuleTest, TakesTheTextsFromTheLanguagePack) {
    const std::string pack = dir.file("de.lang");
    std::ofstream(pack) << "391= Größe ändern\n";
    fs::create_directories(dir.file("config"));
    std::ofstream(dir.file("config/HKEY_CURRENT_USER.reg"))
        << "Windows Registry Editor Version "
           "5.00\n\n[HKEY_CURRENT_USER\\Software\\Norvane\\Language]\n\"lang\"=\""
        << pack << "\"\n";
    const Offer o = offerPaths({make("a.png", testing_support::pngBytes())});
    ASSERT_EQ(o.submenu.size(), kSubmenu.size());
    // The blank after "391=" in the pack is not part of the label. Index 1 is the place of Resize
    // in kSubmenu.
    EXPECT_EQ(o.submenu[1], "Größe ändern");
    for (auto* item : o.items)
        g_object_unref(item);
}

} // namespace
