/*
 * Checks what ServerRegistration writes to and removes from the classes hive, reading it back
 * through RegistryKey rather than through the class under test. The tests run on the fixture's
 * settings, plant extra keys with put() where needed, and then compare single values or ask
 * whether keys exist. Together they cover the full set of keys, a repeated registration, an
 * unregistration beside keys of others, and the cases that must fail or write nothing.
 */
#include "extension/registration/ServerRegistration.h"

#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryStore.h"
#include "settings/SettingsFixture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using extension::ServerRegistration;
using platform::Hive;
using platform::RegistryKey;

class ServerRegistrationTest : public testing_support::SettingsFixture {
protected:
    // Reads the unnamed value. A missing key gives a text naming that key, so a failed comparison
    // tells a missing key from an empty value.
    static std::string defaultValue(const std::string& key) {
        const auto k = RegistryKey::openForReading(Hive::ClassesRoot, key);
        return k ? k->readText("", 4096) : "<no key " + key + ">";
    }
    static bool has(const std::string& key) { return RegistryKey::exists(Hive::ClassesRoot, key); }
    // An ASSERT in here ends only put() and marks the test as failed; the calling test runs on.
    static void put(const std::string& key, const std::string& name, const std::string& value) {
        auto k = RegistryKey::openForWriting(Hive::ClassesRoot, key);
        ASSERT_TRUE(k);
        ASSERT_TRUE(k->writeText(name, value));
    }
};

TEST_F(ServerRegistrationTest, WritesTheClassProgramIdsTypeLibraryAndTheHandlerForEveryFile) {
    // The space in the path shows that it is stored whole and without quotes.
    ASSERT_EQ(ServerRegistration::registerServer("/opt/lumetra pro/lib/libquorvix.so.2.5"), platform::S_OK);

    // Registry key names ignore case, so 4E6A here and 4e6a in the unregistering test name one
    // key. Values are compared as exact text, so those below must hold 4e6a.
    const std::string cls = "CLSID\\{C7BBC0FE-7D11-4E6A-8A25-F4CED305873B}";
    EXPECT_EQ(defaultValue(cls), "ResizeShellExtPro Class");
    EXPECT_EQ(defaultValue(cls + "\\ProgID"), "Quorvix.ResizeShellExtPro.1");
    EXPECT_EQ(defaultValue(cls + "\\VersionIndependentProgID"), "Quorvix.ResizeShellExtPro");
    EXPECT_TRUE(has(cls + "\\Programmable"));
    EXPECT_EQ(defaultValue(cls + "\\InprocServer32"), "/opt/lumetra pro/lib/libquorvix.so.2.5");
    EXPECT_EQ(RegistryKey::openForReading(Hive::ClassesRoot, cls + "\\InprocServer32")
                  ->readText("ThreadingModel", 64),
              "Apartment");
    EXPECT_EQ(defaultValue(cls + "\\TypeLib"), "{7DBC96DC-45B0-4BA2-8406-3C98EDAB53BF}");

    EXPECT_EQ(defaultValue("Quorvix.ResizeShellExtPro.1"), "ResizeShellExtPro Class");
    EXPECT_EQ(defaultValue("Quorvix.ResizeShellExtPro.1\\CLSID"), "{C7BBC0FE-7D11-4e6a-8A25-F4CED305873B}");
    EXPECT_EQ(defaultValue("Quorvix.ResizeShellExtPro\\CLSID"), "{C7BBC0FE-7D11-4e6a-8A25-F4CED305873B}");
    // CurVer leads from the name without a version to the numbered one; both names carry the same
    // class id.
    EXPECT_EQ(defaultValue("Quorvix.ResizeShellExtPro\\CurVer"), "Quorvix.ResizeShellExtPro.1");
    EXPECT_EQ(defaultValue("*\\ShellEx\\ContextMenuHandlers\\ResizeShellExtPro"),
              "{C7BBC0FE-7D11-4e6a-8A25-F4CED305873B}");

    // The type library the class key names is registered, with the interface.
    const std::string lib = "TypeLib\\{7DBC96DC-45B0-4BA2-8406-3C98EDAB53BF}\\2.0";
    EXPECT_EQ(defaultValue(lib), "QuorvixExtPro 2.0 Type Library");
    EXPECT_EQ(defaultValue(lib + "\\0\\linux"), "/opt/lumetra pro/lib/libquorvix.so.2.5");
    EXPECT_EQ(defaultValue("Interface\\{AE642A8B-276B-4CC2-881E-55178FA07FEF}\\TypeLib"),
              "{7DBC96DC-45B0-4BA2-8406-3C98EDAB53BF}");
}

TEST_F(ServerRegistrationTest, RegisteringAgainRemakesTheClassAndHandlerKeys) {
    ASSERT_EQ(ServerRegistration::registerServer("/old/libquorvix.so.2"), platform::S_OK);
    // Registration writes neither of these two, so they would survive if the old keys were only
    // written over instead of being removed first.
    put(ServerRegistration::classKey() + "\\LocalServer32", "", "/old/leftover");
    put(ServerRegistration::handlerKey(), "Stale", "x");

    ASSERT_EQ(ServerRegistration::registerServer("/new/libquorvix.so.2"), platform::S_OK);
    EXPECT_EQ(defaultValue(ServerRegistration::classKey() + "\\InprocServer32"), "/new/libquorvix.so.2");
    EXPECT_FALSE(has(ServerRegistration::classKey() + "\\LocalServer32"));
    EXPECT_EQ(RegistryKey::openForReading(Hive::ClassesRoot, ServerRegistration::handlerKey())
                  ->readText("Stale", 8),
              "");
}

TEST_F(ServerRegistrationTest, UnregisteringRemovesOnlyItsOwnKeys) {
    // Neighbours under the same parents: another class, another handler and another version of the
    // same type library. Removing a parent key instead of the server's own subkey would take them
    // along.
    put("CLSID\\{00000000-1111-2222-3333-444444444444}", "", "Another class");
    put("*\\ShellEx\\ContextMenuHandlers\\Another", "", "{00000000-1111-2222-3333-444444444444}");
    put("TypeLib\\{7DBC96DC-45B0-4BA2-8406-3C98EDAB53BF}\\1.0", "", "An earlier version");
    ASSERT_EQ(ServerRegistration::registerServer("/opt/lib/libquorvix.so.2"), platform::S_OK);

    ASSERT_EQ(ServerRegistration::unregisterServer(), platform::S_OK);
    for (const char* gone : {"Quorvix.ResizeShellExtPro.1", "Quorvix.ResizeShellExtPro",
                             "CLSID\\{C7BBC0FE-7D11-4e6a-8A25-F4CED305873B}",
                             "*\\ShellEx\\ContextMenuHandlers\\ResizeShellExtPro",
                             "TypeLib\\{7DBC96DC-45B0-4BA2-8406-3C98EDAB53BF}\\2.0",
                             "Interface\\{AE642A8B-276B-4CC2-881E-55178FA07FEF}"})
        EXPECT_FALSE(has(gone)) << gone;
    for (const char* kept :
         {"CLSID", "*", "*\\ShellEx", "*\\ShellEx\\ContextMenuHandlers",
          "CLSID\\{00000000-1111-2222-3333-444444444444}", "*\\ShellEx\\ContextMenuHandlers\\Another",
          "TypeLib\\{7DBC96DC-45B0-4BA2-8406-3C98EDAB53BF}\\1.0"})
        EXPECT_TRUE(has(kept)) << kept;
}

TEST_F(ServerRegistrationTest, UnregisteringWhatWasNeverRegisteredWritesNothing) {
    EXPECT_EQ(ServerRegistration::unregisterServer(), platform::S_OK);
    // Not even an empty hive file may appear, so looking for keys to remove must not create the
    // store.
    EXPECT_FALSE(std::filesystem::exists(platform::RegistryStore::hivePath(Hive::ClassesRoot)));
}

TEST_F(ServerRegistrationTest, FailsWithoutAnAbsoluteLibraryPathOrAWritableStore) {
    EXPECT_EQ(ServerRegistration::registerServer(""), platform::SELFREG_E_CLASS);
    EXPECT_EQ(ServerRegistration::registerServer("libquorvix.so.2"), platform::SELFREG_E_CLASS);
    // A refused path must leave no half-made class key behind.
    EXPECT_FALSE(has(ServerRegistration::classKey()));

    // The settings folder's place is taken by a file.
    writeFile(dir.file("blocked"), "x");
    // The settings folder would have to be made below a regular file, which the file system
    // refuses even to root, so the write has to fail.
    testing_support::ScopedEnv blocked("LUMETRA_PRO_CONFIG_DIR", dir.file("blocked") + "/lumetra-pro");
    EXPECT_EQ(ServerRegistration::registerServer("/opt/lib/libquorvix.so.2"), platform::SELFREG_E_CLASS);
}

} // namespace
