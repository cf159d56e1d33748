// The four entry points a host uses to create objects of this library and
// to know when it may unload it.

#include "extension/CResizeShellExt.h"
#include "extension/ClassFactory.h"
#include "extension/ModuleLocation.h"
#include "extension/registration/ServerRegistration.h"
#include "platform/com/Module.h"
#include "platform/com/Unknown.h"

using platform::CLSID;
using platform::HRESULT;
using platform::IID;

extern "C" {

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() noexcept {
    // S_FALSE is also a success code, so a host has to compare with S_OK to learn that it may
    // unload.
    return platform::Module::instance().canUnload() ? platform::S_OK : platform::S_FALSE;
}

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid,
                                                                 void** object) noexcept {
    // `object` is checked and cleared before the other arguments, so a caller that gets one of the
    // errors below finds null there and not a stale pointer.
    if (!object)
        return platform::E_POINTER;
    *object = nullptr;
    if (!clsid || !iid)
        return platform::E_INVALIDARG;
    if (*clsid != extension::CLSID_ResizeShellExtPro)
        return platform::CLASS_E_CLASSNOTAVAILABLE;
    return extension::ClassFactory::instance().QueryInterface(*iid, object);
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer() noexcept {
    // Finding the file builds strings and paths, which can throw. An exception leaving this
    // noexcept function would end the host process, so it becomes an error code.
    try {
        return extension::ServerRegistration::registerServer(extension::ModuleLocation::file());
    } catch (...) {
        return platform::SELFREG_E_CLASS;
    }
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() noexcept {
    return extension::ServerRegistration::unregisterServer();
}

} // extern "C"
