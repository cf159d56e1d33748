/*
 * Writes and removes the registry keys through which COM finds the menu object, its type library
 * and its interface. registerServer clears the owned keys and writes them again within a single
 * RegistryStore::modify call; unregisterServer first looks whether there is anything to clear.
 * Both rely on removeOwnKeys, so a key added to writeKeys must also be covered there and in the
 * check in unregisterServer, or it would stay behind. Failures and standard exceptions come back
 * as SELFREG_E_CLASS.
 */
#include "extension/registration/ServerRegistration.h"

#include "platform/registry/RegistryFile.h"
#include "platform/registry/RegistryStore.h"

#include <exception>
#include <string_view>

namespace extension {

namespace {

using platform::RegistryFile;
using platform::RegistryValue;
using platform::ValueKind;

RegistryValue text(std::string_view name, std::string_view value) {
    RegistryValue v;
    v.name = std::string(name);
    v.kind = ValueKind::Text;
    v.text = std::string(value);
    return v;
}

bool setDefault(RegistryFile& hive, const std::string& key, std::string_view value) {
    return hive.setValue(key, text("", value));
}

std::string typeLibKey() {
    return std::string("TypeLib\\") + ServerRegistration::kLibidText;
}

std::string interfaceKey() {
    return std::string("Interface\\") + ServerRegistration::kIidText;
}

// Removes the keys this server owns; the shared parents stay.
void removeOwnKeys(RegistryFile& hive) {
    hive.deleteKey(ServerRegistration::kProgId);
    hive.deleteKey(ServerRegistration::kVersionIndependentProgId);
    hive.deleteKey(ServerRegistration::classKey());
    hive.deleteKey(ServerRegistration::handlerKey());
    // Only this version goes at first. The library's own key follows when it has neither subkeys
    // nor values left.
    hive.deleteKey(typeLibKey() + "\\" + ServerRegistration::kTypeLibVersion);
    // Another version of the type library may still be registered.
    if (hive.subkeys(typeLibKey()).empty() && hive.values(typeLibKey()).empty())
        hive.deleteKey(typeLibKey());
    hive.deleteKey(interfaceKey());
}

bool writeKeys(RegistryFile& hive, const std::string& modulePath) {
    using R = ServerRegistration;
    // Keeps the closing slash: "/opt/lib/menu.so" gives "/opt/lib/". registerServer has already
    // made sure that the path starts with a slash, so one is always found.
    const std::string folder = modulePath.substr(0, modulePath.find_last_of('/') + 1);
    const std::string classKey = R::classKey();
    const std::string version = typeLibKey() + "\\" + R::kTypeLibVersion;
    // The chain stops at the first key that fails and hands false back to modify. The keys refer
    // to each other: a program identifier leads to the class identifier, whose InprocServer32 key
    // names the library to load, and the handler key holds the same class identifier. "Apartment"
    // tells COM to run the object in a single-threaded apartment.
    return setDefault(hive, R::kProgId, R::kClassDescription) &&
           setDefault(hive, std::string(R::kProgId) + "\\CLSID", R::kClsidText) &&
           setDefault(hive, R::kVersionIndependentProgId, R::kClassDescription) &&
           setDefault(hive, std::string(R::kVersionIndependentProgId) + "\\CLSID", R::kClsidText) &&
           setDefault(hive, std::string(R::kVersionIndependentProgId) + "\\CurVer", R::kProgId) &&
           setDefault(hive, classKey, R::kClassDescription) &&
           setDefault(hive, classKey + "\\ProgID", R::kProgId) &&
           setDefault(hive, classKey + "\\VersionIndependentProgID", R::kVersionIndependentProgId) &&
           hive.createKey(classKey + "\\Programmable") &&
           setDefault(hive, classKey + "\\InprocServer32", modulePath) &&
           hive.setValue(classKey + "\\InprocServer32", text("ThreadingModel", "Apartment")) &&
           setDefault(hive, classKey + "\\TypeLib", R::kLibidText) &&
           setDefault(hive, R::handlerKey(), R::kClsidText) &&
           // The type library lives in the library itself.
           setDefault(hive, version, R::kTypeLibDescription) && setDefault(hive, version + "\\FLAGS", "0") &&
           setDefault(hive, version + "\\0\\linux", modulePath) &&
           setDefault(hive, version + "\\HELPDIR", folder) &&
           setDefault(hive, interfaceKey(), "IResizeShellExtPro") &&
           setDefault(hive, interfaceKey() + "\\TypeLib", R::kLibidText) &&
           hive.setValue(interfaceKey() + "\\TypeLib", text("Version", R::kTypeLibVersion));
}

} // namespace

std::string ServerRegistration::classKey() {
    return std::string("CLSID\\") + kClsidText;
}

std::string ServerRegistration::handlerKey() {
    return std::string("*\\ShellEx\\ContextMenuHandlers\\") + kHandlerName;
}

platform::HRESULT ServerRegistration::registerServer(const std::string& modulePath) {
    // The empty test must come first, because front() on an empty string is undefined. A relative
    // path is refused, as its meaning would change with the working folder of the process that
    // reads it.
    if (modulePath.empty() || modulePath.front() != '/')
        return platform::SELFREG_E_CLASS;
    try {
        const bool written =
            platform::RegistryStore::modify(platform::Hive::ClassesRoot, [&](RegistryFile& hive) {
                // The class and handler keys are made afresh, so nothing of an
                // earlier registration lingers in them.
                removeOwnKeys(hive);
                return writeKeys(hive, modulePath);
            });
        return written ? platform::S_OK : platform::SELFREG_E_CLASS;
    } catch (const std::exception&) {
        // The caller gets a result code in this case too, so a standard exception from the store
        // doesn't leave this function.
        return platform::SELFREG_E_CLASS;
    }
}

platform::HRESULT ServerRegistration::unregisterServer() {
    try {
        // Nothing to take back: the hive file is left as it is (or absent).
        const auto current = platform::RegistryStore::load(platform::Hive::ClassesRoot);
        // These are the six keys removeOwnKeys deletes outright. A type library key without this
        // version below it doesn't count, since it may belong to another version.
        const bool any = current->hasKey(kProgId) || current->hasKey(kVersionIndependentProgId) ||
                         current->hasKey(classKey()) || current->hasKey(handlerKey()) ||
                         current->hasKey(typeLibKey() + "\\" + kTypeLibVersion) ||
                         current->hasKey(interfaceKey());
        if (!any)
            return platform::S_OK;
        const bool written =
            platform::RegistryStore::modify(platform::Hive::ClassesRoot, [](RegistryFile& hive) {
                removeOwnKeys(hive);
                // The results of the single deletions aren't looked at, so a registration that is
                // only partly there can still be taken back.
                return true;
            });
        return written ? platform::S_OK : platform::SELFREG_E_CLASS;
    } catch (const std::exception&) {
        return platform::SELFREG_E_CLASS;
    }
}

} // namespace extension
