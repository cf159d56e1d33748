/*
 * Drives one menu object through its COM-style interfaces. The calls build on each other: create()
 * obtains the object, initialize() gives it the files, queryMenu() collects its items and invoke()
 * runs one by offset. Before a successful create() the last three return E_UNEXPECTED. The static
 * helpers only read a menu that was already filled.
 */
#include "hosts/quorvix/ShellSession.h"

#include "extension/CResizeShellExt.h"
#include "extension/ModuleEntryPoints.h"
#include "platform/shell/FileListDataObject.h"

namespace hosts {

// The factory is needed just for creation. `menu_` is queried from `init_`, so both refer to the
// same object and the files given through one are there for the other.
bool ShellSession::create(std::string& error) {
    platform::ComPtr<platform::IClassFactory> factory;
    platform::HRESULT hr =
        DllGetClassObject(&extension::CLSID_ResizeShellExtPro, &platform::IID_IClassFactory, factory.put());
    if (platform::FAILED(hr) || !factory) {
        error = "the library serves no Lumetra Pro menu object";
        return false;
    }
    hr = factory->CreateInstance(nullptr, platform::IID_IShellExtInit, init_.put());
    if (platform::FAILED(hr) || !init_) {
        error = "the Lumetra Pro menu object could not be created";
        return false;
    }
    hr = init_->QueryInterface(platform::IID_IContextMenu, menu_.put());
    if (platform::FAILED(hr) || !menu_) {
        error = "the Lumetra Pro object has no context menu";
        // Dropping the half-made object leaves both pointers null, so later calls are refused.
        init_.reset();
        return false;
    }
    return true;
}

platform::HRESULT ShellSession::initialize(const std::vector<std::string>& files) {
    if (!init_)
        return platform::E_UNEXPECTED;
    const auto data = platform::FileListDataObject::fromArguments(files);
    return init_->Initialize(std::string(), &data, std::string());
}

platform::HRESULT ShellSession::queryMenu(platform::Menu& menu) {
    if (!menu_)
        return platform::E_UNEXPECTED;
    // The host has no identifiers of its own, so any range will do.
    return menu_->QueryContextMenu(&menu, 0, kFirstId, 0x7FFF, platform::CMF_NORMAL);
}

// Takes an offset, not an identifier: callers subtract kFirstId from a chosen identifier first.
platform::HRESULT ShellSession::invoke(std::uint32_t offset) {
    if (!menu_)
        return platform::E_UNEXPECTED;
    return menu_->InvokeCommand(platform::CommandInfo::fromOffset(offset));
}

const platform::MenuItem* ShellSession::findEntry(const platform::Menu& menu, const std::string& entryText) {
    // The text must match exactly, mnemonic marks included. Requiring a submenu lets callers
    // dereference it without another check.
    for (const platform::MenuItem& item : menu.items())
        if (item.kind == platform::MenuItemKind::Popup && item.text == entryText && item.submenu)
            return &item;
    return nullptr;
}

const platform::Menu* ShellSession::findSubmenu(const platform::Menu& menu, const std::string& entryText) {
    const platform::MenuItem* entry = findEntry(menu, entryText);
    return entry ? entry->submenu.get() : nullptr;
}

std::string ShellSession::listing(const platform::Menu& submenu, const std::string& entryText) {
    std::string out = platform::Menu::displayText(entryText) + "\n";
    for (const platform::MenuItem& item : submenu.items()) {
        // Turns the identifier back into the offset that `quorvix invoke` takes: with kFirstId 1,
        // identifier 13 prints as 12. Separators print theirs too.
        out += std::to_string(item.id - kFirstId) + "\t";
        if (item.kind == platform::MenuItemKind::Separator) {
            out += "-";
        } else {
            std::string shown = platform::Menu::displayText(item.text);
            const auto start = shown.find_first_not_of(' ');
            // A text made only of blanks gives an empty column rather than an out-of-range
            // substr().
            out += start == std::string::npos ? std::string() : shown.substr(start);
        }
        out += "\n";
    }
    return out;
}

} // namespace hosts
