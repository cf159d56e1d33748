#pragma once
// The keys that make the menu object known in the HKEY_CLASSES_ROOT hive:
// its program identifiers, its class key with the library path and
// threading model, the type library and interface it serves, and the
// context-menu handler entry for every file type ("*"). Registration
// replaces the keys it owns; unregistration removes only those, never the
// shared parents ("CLSID", "*", "ShellEx", "ContextMenuHandlers",
// "TypeLib", "Interface"). Each is one atomic change of the hive file.

#include "platform/com/HResult.h"

#include <string>

namespace extension {

class ServerRegistration {
public:
    static constexpr const char* kProgId = "Quorvix.ResizeShellExtPro.1";
    static constexpr const char* kVersionIndependentProgId = "Quorvix.ResizeShellExtPro";
    static constexpr const char* kClassDescription = "ResizeShellExtPro Class";
    /// The class identifier as the registration writes it.
    static constexpr const char* kClsidText = "{C7BBC0FE-7D11-4e6a-8A25-F4CED305873B}";
    static constexpr const char* kLibidText = "{7DBC96DC-45B0-4BA2-8406-3C98EDAB53BF}";
    static constexpr const char* kTypeLibVersion = "2.0";
    static constexpr const char* kTypeLibDescription = "QuorvixExtPro 2.0 Type Library";
    static constexpr const char* kIidText = "{AE642A8B-276B-4CC2-881E-55178FA07FEF}";
    static constexpr const char* kHandlerName = "ResizeShellExtPro";

    /// The class key, "CLSID\{...}".
    static std::string classKey();
    /// The handler key below "*\ShellEx\ContextMenuHandlers".
    static std::string handlerKey();

    /// Writes every key with `modulePath` (absolute) as the server;
    /// SELFREG_E_CLASS when the path is not absolute or the hive cannot be
    /// written.
    static platform::HRESULT registerServer(const std::string& modulePath);
    /// Removes the keys registerServer owns; S_OK also when none was there,
    /// SELFREG_E_CLASS when the hive cannot be written.
    static platform::HRESULT unregisterServer();
};

} // namespace extension
