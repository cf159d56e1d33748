#include "extension/ModuleEntryPoints.h"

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

ComPtr<IClassFactory> factory() {
    ComPtr<IClassFactory> f;
    EXPECT_EQ(DllGetClassObject(&extension::CLSID_ResizeShellExtPro, &platform::IID_IClassFactory, f.put()),
              platform::S_OK);
    return f;
}

TEST(ModuleEntryPointsTest, ServesOnlyItsOwnClass) {
    const auto other = platform::GUID::parse("{C7BBC0FE-7D11-4e6a-8A25-F4CED305873C}");
    ASSERT_TRUE(other);
    void* object = &object;
    EXPECT_EQ(DllGetClassObject(&*other, &platform::IID_IClassFactory, &object),
              platform::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(DllGetClassObject(&extension::CLSID_ResizeShellExtPro, &platform::IID_IClassFactory, nullptr),
              platform::E_POINTER);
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
    f.reset();
    EXPECT_EQ(DllCanUnloadNow(), platform::S_FALSE);
    ComPtr<platform::IShellExtInit> init;
    ASSERT_EQ(menu->QueryInterface(platform::IID_IShellExtInit, init.put()), platform::S_OK);
    menu.reset();
    EXPECT_EQ(DllCanUnloadNow(), platform::S_FALSE);
    init.reset();
    EXPECT_EQ(DllCanUnloadNow(), platform::S_OK);

    f = factory();
    EXPECT_EQ(f->LockServer(true), platform::S_OK);
    EXPECT_EQ(DllCanUnloadNow(), platform::S_FALSE);
    EXPECT_EQ(f->LockServer(false), platform::S_OK);
    EXPECT_EQ(DllCanUnloadNow(), platform::S_OK);
}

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

TEST(ModuleEntryPointsTest, CreateInstanceRefusesAggregationAndUnknownInterfaces) {
    ComPtr<IClassFactory> f = factory();
    ComPtr<platform::IContextMenu> first;
    ASSERT_EQ(f->CreateInstance(nullptr, platform::IID_IContextMenu3, first.put()), platform::S_OK);
    void* object = &object;
    EXPECT_EQ(f->CreateInstance(first.get(), platform::IID_IUnknown, &object),
              platform::CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(f->CreateInstance(nullptr, platform::IID_IClassFactory, &object), platform::E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    first.reset();
    EXPECT_EQ(DllCanUnloadNow(), platform::S_OK) << "a refused object is gone at once";
}

class ModuleRegistrationTest : public testing_support::SettingsFixture {};

TEST_F(ModuleRegistrationTest, RegistersTheLoadedLibraryFileAndUnregistersIt) {
    ASSERT_EQ(DllRegisterServer(), platform::S_OK);
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info), 0);
    const auto server = platform::RegistryKey::openForReading(
        platform::Hive::ClassesRoot, "CLSID\\{C7BBC0FE-7D11-4e6a-8A25-F4CED305873B}\\InprocServer32");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->readText("", 4096), std::filesystem::canonical(info.dli_fname).string());

    ASSERT_EQ(DllUnregisterServer(), platform::S_OK);
    EXPECT_FALSE(platform::RegistryKey::exists(platform::Hive::ClassesRoot,
                                               "CLSID\\{C7BBC0FE-7D11-4e6a-8A25-F4CED305873B}"));
    EXPECT_TRUE(platform::RegistryKey::exists(platform::Hive::ClassesRoot, "CLSID"));
}

} // namespace
