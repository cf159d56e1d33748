/*
 * Uses the library's entry points as a COM host does: fetch the class object, create and query
 * objects, release them and ask whether the library may be unloaded. The count of objects and
 * locks belongs to the whole process, so each test has to give back what it took or a later unload
 * check would fail. The C functions add calls with a null identifier, which C++ callers cannot
 * make. The last test covers registration and needs the settings fixture around it.
 */
#include "extension/ModuleEntryPoints.h"

#include "CClient.h"

#include "extension/CResizeShellExt.h"
#include "extension/automation/IResizeShellExtPro.h"
#include "platform/com/Unknown.h"
#include "platform/registry/RegistryKey.h"
#include "platform/shell/ContextMenu.h"
#include "platform/shell/ShellExtInit.h"
#include "settings/SettingsFixture.h"

#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

using platform::ComPtr;
using platform::IClassFactory;

namespace {

// A failure here is reported without stopping the test, and the pointer returned is then empty.
ComPtr<IClassFactory> factory() {
    ComPtr<IClassFactory> f;
    EXPECT_EQ(DllGetClassObject(&extension::CLSID_ResizeShellExtPro, &platform::IID_IClassFactory, f.put()),
              platform::S_OK);
    return f;
}

TEST(ModuleEntryPointsTest, ServesOnlyItsOwnClass) {
    // Differs from the served class in its last digit alone, C instead of B, so a comparison of
    // only part of the identifier would be caught.
    const auto other = platform::GUID::parse("{C7BBC0FE-7D11-4e6a-8A25-F4CED305873C}");
    ASSERT_TRUE(other);
    // Points at itself just to be non-null, so that the null after a refusal shows the call
    // cleared it.
    void* object = &object;
    EXPECT_EQ(DllGetClassObject(&*other, &platform::IID_IClassFactory, &object),
              platform::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(DllGetClassObject(&extension::CLSID_ResizeShellExtPro, &platform::IID_IClassFactory, nullptr),
              platform::E_POINTER);
    // This interface belongs to the created objects, not to the class object that makes them.
    EXPECT_EQ(DllGetClassObject(&extension::CLSID_ResizeShellExtPro, &platform::IID_IShellExtInit, &object),
              platform::E_NOINTERFACE);
    EXPECT_EQ(platform::GUID::parse("{C7BBC0FE-7D11-4e6a-8A25-F4CED305873B}"),
              extension::CLSID_ResizeShellExtPro);
}

TEST(ModuleEntryPointsTest, MayUnloadOnlyWhenNoObjectOrLockIsLeft) {
    EXPECT_EQ(DllCanUnloadNow(), platform::S_OK);
    ComPtr<IClassFactory> f = factory();
    ASSERT_TRUE(f);
    EXPECT_EQ(DllCanUnloadNow(), platform::S_OK) << "holding the class object alone does not count";

    ComPtr<platform::IContextMenu> menu;
    ASSERT_EQ(f->CreateInstance(nullptr, platform::IID_IContextMenu, menu.put()), platform::S_OK);
    // With the factory gone, the menu object alone must keep the library loaded.
    f.reset();
    EXPECT_EQ(DllCanUnloadNow(), platform::S_FALSE);
    ComPtr<platform::IShellExtInit> init;
    ASSERT_EQ(menu->QueryInterface(platform::IID_IShellExtInit, init.put()), platform::S_OK);
    // The second interface is another reference to the same object, so releasing the first must
    // not end it.
    menu.reset();
    EXPECT_EQ(DllCanUnloadNow(), platform::S_FALSE);
    init.reset();
    EXPECT_EQ(DllCanUnloadNow(), platform::S_OK);

    f = factory();
    // A lock keeps the library loaded without any object. The factory is still held at the end,
    // which again does not count.
    EXPECT_EQ(f->LockServer(true), platform::S_OK);
    EXPECT_EQ(DllCanUnloadNow(), platform::S_FALSE);
    EXPECT_EQ(f->LockServer(false), platform::S_OK);
    EXPECT_EQ(DllCanUnloadNow(), platform::S_OK);
}

// The automation interface goes through the same count: dropping one of two references changes
// nothing, and dropping the last one frees the library.
TEST(ModuleEntryPointsTest, AnAutomationObjectHoldsTheLibraryToo) {
    ComPtr<IClassFactory> f = factory();
    ComPtr<extension::IResizeShellExtPro> automation;
    ASSERT_EQ(f->CreateInstance(nullptr, extension::IID_IResizeShellExtPro, automation.put()),
              platform::S_OK);
    f.reset();
    EXPECT_EQ(DllCanUnloadNow(), platform::S_FALSE);
    ComPtr<platform::IDispatch> dispatch;
    ASSERT_EQ(automation->QueryInterface(platform::IID_IDispatch, dispatch.put()), platform::S_OK);
    automation.reset();
    EXPECT_EQ(DllCanUnloadNow(), platform::S_FALSE) << "one reference is left";
    dispatch.reset();
    EXPECT_EQ(DllCanUnloadNow(), platform::S_OK);
}

TEST(ModuleEntryPointsTest, CreateInstanceRefusesAggregationForAnInterfaceAndUnknownInterfaces) {
    ComPtr<IClassFactory> f = factory();
    ComPtr<platform::IContextMenu> first;
    ASSERT_EQ(f->CreateInstance(nullptr, platform::IID_IContextMenu3, first.put()), platform::S_OK);
    void* object = &object;
    // An aggregating object may ask for the inner object's own unknown only.
    EXPECT_EQ(f->CreateInstance(first.get(), platform::IID_IContextMenu, &object),
              platform::CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(f->CreateInstance(nullptr, platform::IID_IClassFactory, &object), platform::E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    first.reset();
    // The factory is still alive at this point, so only an object left over from the refused calls
    // could hold the library.
    EXPECT_EQ(DllCanUnloadNow(), platform::S_OK) << "a refused object is gone at once";
}

TEST(ModuleEntryPointsTest, ANullInterfaceIdFromACClientIsRefused) {
    ComPtr<IClassFactory> f = factory();
    ComPtr<extension::IResizeShellExtPro> automation;
    ASSERT_EQ(f->CreateInstance(nullptr, extension::IID_IResizeShellExtPro, automation.put()),
              platform::S_OK);
    struct Case {
        const char* label;
        // The three C functions share this signature, so one loop can run the same null check on
        // each.
        std::int32_t (*call)(void*, const void*, void**);
        void* self;
    };
    for (const Case& c : {Case{"class object QueryInterface", qv_factory_query, f.get()},
                          Case{"class object CreateInstance", qv_factory_create, f.get()},
                          Case{"object QueryInterface", qv_object_query, automation.get()}}) {
        void* object = &object;
        // The refusal must come before the identifier is read, as there is nothing behind the
        // pointer.
        EXPECT_EQ(c.call(c.self, nullptr, &object), platform::E_POINTER) << c.label;
        EXPECT_EQ(object, nullptr) << c.label;
    }
    automation.reset();
    f.reset();
    EXPECT_EQ(DllCanUnloadNow(), platform::S_OK) << "no object was made on the way";
}

// An object that aggregates the menu object, as a client's own object would.
class Aggregate final : public platform::IUnknown {
public:
    // Answers for its own identity and passes other requests to the inner object, so inner has to
    // be set before such a request is made.
    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) noexcept override {
        if (iid == platform::IID_IUnknown) {
            *object = static_cast<platform::IUnknown*>(this);
            AddRef();
            return platform::S_OK;
        }
        return inner->QueryInterface(iid, object);
    }
    std::uint32_t AddRef() noexcept override { return ++refs; }
    // Only counts and never deletes, because the object lives on the test's stack.
    std::uint32_t Release() noexcept override { return --refs; }

    // The inner object's own unknown, whose single reference the test releases by hand at the end.
    platform::IUnknown* inner = nullptr;
    // Starts at one for the test itself.
    std::uint32_t refs = 1;
};

TEST(ModuleEntryPointsTest, TheObjectCanBeAggregated) {
    Aggregate outer;
    {
        ComPtr<IClassFactory> f = factory();
        // Aggregation is allowed for IUnknown alone, and the pointer goes straight into the outer
        // object. The factory is released at the end of the block, so the unload check below
        // depends on the inner object only.
        ASSERT_EQ(f->CreateInstance(&outer, platform::IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
                  platform::S_OK);
    }
    ASSERT_NE(outer.inner, nullptr);
    EXPECT_EQ(DllCanUnloadNow(), platform::S_FALSE);

    // The inner interfaces are reached through the outer object, count on it
    // and lead back to it.
    extension::IResizeShellExtPro* automation = nullptr;
    ASSERT_EQ(outer.QueryInterface(extension::IID_IResizeShellExtPro, reinterpret_cast<void**>(&automation)),
              platform::S_OK);
    // The inner interface counts on the outer object, taking it from 1 to 2.
    EXPECT_EQ(outer.refs, 2u);
    void* identity = nullptr;
    // Asking the inner interface for its identity leads to the outer object and adds a reference,
    // from 2 to 3.
    ASSERT_EQ(automation->QueryInterface(platform::IID_IUnknown, &identity), platform::S_OK);
    EXPECT_EQ(identity, static_cast<platform::IUnknown*>(&outer));
    EXPECT_EQ(outer.refs, 3u);
    // Gives back the identity reference, 3 to 2; the release through the automation interface then
    // reaches the outer count as well, 2 to 1.
    outer.Release();
    automation->Release();
    EXPECT_EQ(outer.refs, 1u);

    // Releasing the inner object's own unknown ends it.
    outer.inner->Release();
    EXPECT_EQ(DllCanUnloadNow(), platform::S_OK);
}

class ModuleRegistrationTest : public testing_support::SettingsFixture {};

TEST_F(ModuleRegistrationTest, RegistersTheLoadedLibraryFileAndUnregistersIt) {
    ASSERT_EQ(DllRegisterServer(), platform::S_OK);
    Dl_info info{};
    // Asks the loader which file contains the registration function; zero would mean that it was
    // not found.
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info), 0);
    const auto server = platform::RegistryKey::openForReading(
        platform::Hive::ClassesRoot, "CLSID\\{C7BBC0FE-7D11-4e6a-8A25-F4CED305873B}\\InprocServer32");
    ASSERT_TRUE(server);
    // The empty name reads the key's default value. The loader's path is made canonical first, as
    // the registered one is expected to be absolute and free of symbolic links.
    EXPECT_EQ(server->readText("", 4096), std::filesystem::canonical(info.dli_fname).string());

    ASSERT_EQ(DllUnregisterServer(), platform::S_OK);
    EXPECT_FALSE(platform::RegistryKey::exists(platform::Hive::ClassesRoot,
                                               "CLSID\\{C7BBC0FE-7D11-4e6a-8A25-F4CED305873B}"));
    // The parent key is shared by other classes, so unregistering must leave it in place.
    EXPECT_TRUE(platform::RegistryKey::exists(platform::Hive::ClassesRoot, "CLSID"));
}

} // namespace
