#include "extension/automation/AutomationServer.h"

#include "engine/BatchJob.h"
#include "engine/OperationKind.h"
#include "extension/OperationRunner.h"
#include "extension/automation/SchemaFile.h"
#include "settings/CMyRegistry.h"
#include "settings/SettingsMigration.h"

#include <exception>
#include <filesystem>

namespace extension {

namespace {

using platform::HRESULT;
using platform::VARIANT;

// The highest operation number accepted. Both running calls compare nID with it, because
// runOperation casts the number to OperationKind unchecked; nID is unsigned, so no lower test is
// needed.
constexpr std::uint32_t kLastOperation = 6;

// Empties the automation list when a call ends, however it ends.
struct ListReset {
    // A reference, so the guard must not outlive the list it clears.
    std::vector<std::string>& list;
    ~ListReset() { list.clear(); }
};

// The variant an argument refers to: itself, or the one it points at.
VARIANT* target(VARIANT* v) {
    // The test is for equality, not for a single bit: 0x4000 | 12 = 0x400C matches, while a
    // by-reference array does not and is returned as it is. One level is followed, and pvarVal may
    // be null, so callers test the result again.
    if (v && v->vt == (platform::VT_BYREF | platform::VT_VARIANT))
        return v->pvarVal;
    return v;
}

// Where a string argument's text lives, or why there is none: another type
// (DISP_E_TYPEMISMATCH) or a reference to nothing (E_INVALIDARG). A string,
// a string by reference, or a variant by reference holding either.
struct StringSlot {
    platform::BSTR* text = nullptr;
    HRESULT error = platform::S_OK;
};

StringSlot stringSlot(VARIANT* v, bool followVariant = true) {
    switch (v->vt) {
    case platform::VT_BSTR:
        return {&v->bstrVal};
    case platform::VT_BYREF | platform::VT_BSTR:
        return v->pbstrVal ? StringSlot{v->pbstrVal} : StringSlot{nullptr, platform::E_INVALIDARG};
    case platform::VT_BYREF | platform::VT_VARIANT:
        if (!followVariant)
            break;
        return v->pvarVal ? stringSlot(v->pvarVal, false) : StringSlot{nullptr, platform::E_INVALIDARG};
    default:
        break;
    }
    return {nullptr, platform::DISP_E_TYPEMISMATCH};
}

std::string textOf(platform::BSTR text) {
    return text ? std::string(text, platform::SysStringLen(text)) : std::string();
}

// The paths of a ShowDlgItemEx array, last element first, or why there are
// none: an argument that is no array of strings or variants, or elements
// that are no strings (DISP_E_TYPEMISMATCH); an array that is not there or
// does not describe its elements (E_INVALIDARG). Only the array's own
// fields are read, so an array made by the caller itself works too.
HRESULT arrayPaths(VARIANT* v, std::vector<std::string>& paths) {
    v = target(v);
    if (!v)
        return platform::E_INVALIDARG;
    const platform::VARTYPE element = v->vt & ~(platform::VT_ARRAY | platform::VT_BYREF);
    if ((v->vt & platform::VT_ARRAY) == 0 || (element != platform::VT_VARIANT && element != platform::VT_BSTR))
        return platform::DISP_E_TYPEMISMATCH;
    platform::SAFEARRAY* array = nullptr;
    if (v->vt & platform::VT_BYREF) {
        if (!v->pparray)
            return platform::E_INVALIDARG;
        array = *v->pparray;
    } else {
        array = v->parray;
    }
    const std::uint32_t size = element == platform::VT_VARIANT ? sizeof(VARIANT) : sizeof(platform::BSTR);
    if (!array || array->cDims != 1 || array->cbElements != size ||
        (array->rgsabound[0].cElements > 0 && !array->pvData))
        return platform::E_INVALIDARG;

    std::vector<std::string> found;
    for (std::uint32_t i = 0; i < array->rgsabound[0].cElements; ++i) {
        platform::BSTR text = nullptr;
        if (element == platform::VT_BSTR) {
            text = static_cast<platform::BSTR*>(array->pvData)[i];
        } else {
            const StringSlot slot = stringSlot(&static_cast<VARIANT*>(array->pvData)[i]);
            if (!slot.text)
                return slot.error;
            text = *slot.text;
        }
        // Each one goes to the front: the last element is handled first.
        if (text)
            found.insert(found.begin(), textOf(text));
    }
    paths = std::move(found);
    return platform::S_OK;
}

} // namespace

// Without an automationServices function the services given at construction are copied; otherwise
// that function fills them, and its result decides whether the call goes on.
bool AutomationServer::callServices(ShellExtServices& services) const {
    if (!services_.automationServices) {
        services = services_;
        return true;
    }
    return services_.automationServices(services);
}

bool AutomationServer::runOperation(const ShellExtServices& services, std::uint32_t nID,
                                    engine::BatchJob& job) {
    // An empty list ends here, before the settings check or a dialog can appear.
    if (!services.operations || pictures_.empty())
        return false;
    if (services.ui)
        settings::SettingsMigration(*services.ui).checkFull();
    job.operation = static_cast<engine::OperationKind>(nID);
    job.pictures = pictures_;
    // The list is tested again after the dialog, so a job left without pictures starts no batch.
    if (!services.operations->showOptions(job) || job.pictures.empty())
        return false;
    services.operations->runBatchAndReport(job);
    return true;
}

HRESULT AutomationServer::ShowDlgItem(std::uint32_t nID, VARIANT* bstr, std::int32_t* nIDOK) {
    if (!bstr || !nIDOK)
        return platform::E_POINTER;
    // A file argument that is no string is refused before anything changes.
    const StringSlot file = stringSlot(bstr);
    if (!file.text)
        return file.error;
    ListReset reset{pictures_};
    try {
        // The path stays UTF-8 all the way, so every name reaches the file it names.
        pictures_.assign(1, textOf(*file.text));
        *nIDOK = 0;
        if (nID > kLastOperation)
            return platform::E_INVALIDARG;
        ShellExtServices services;
        if (!callServices(services))
            return platform::E_FAIL;
        engine::BatchJob job;
        if (!runOperation(services, nID, job) || job.leaveUnchanged || job.pictures.empty())
            return platform::S_OK;

        // The first result; for Rename the first new name, without folder.
        std::string result = job.pictures.front();
        if (job.operation == engine::OperationKind::Rename && !job.newNames.empty())
            result = std::filesystem::path(job.newNames.front()).filename().string();
        platform::BSTR fresh = platform::SysAllocString(result.c_str());
        if (!fresh)
            return platform::E_OUTOFMEMORY;
        // The caller's string is replaced, its kind kept.
        platform::SysFreeString(*file.text);
        *file.text = fresh;
        *nIDOK = 1;
        return platform::S_OK;
    } catch (const std::exception&) {
        return platform::E_FAIL;
    }
}

HRESULT AutomationServer::ShowDlgItemEx(std::uint32_t nID, VARIANT* var, std::uint32_t* nIDOK) {
    if (!var || !nIDOK)
        return platform::E_POINTER;
    ListReset reset{pictures_};
    try {
        // An argument that holds no usable array is refused before anything
        // changes; otherwise the call succeeds whatever becomes of it.
        const HRESULT read = arrayPaths(var, pictures_);
        if (platform::FAILED(read))
            return read;
        *nIDOK = 0;
        if (nID > kLastOperation)
            return platform::S_OK;
        ShellExtServices services;
        if (!callServices(services))
            return platform::S_OK;
        engine::BatchJob job;
        if (runOperation(services, nID, job))
            *nIDOK = 1;
        return platform::S_OK;
    } catch (const std::exception&) {
        return platform::S_OK;
    }
}

HRESULT AutomationServer::get_FileOptions(std::int32_t* nFileOptions, std::int32_t* nOverwrite) {
    if (!nFileOptions || !nOverwrite)
        return platform::E_POINTER;
    try {
        settings::CMyRegistry root;
        // Settings that cannot be opened are no error: both numbers keep what the caller put there
        // and the result is S_OK.
        if (root.openForReading()) {
            root.readNumber(settings::strings::kValueFileName, *nFileOptions);
            root.readNumber(settings::strings::kValueOverwrite, *nOverwrite);
        }
        return platform::S_OK;
    } catch (const std::exception&) {
        return platform::E_FAIL;
    }
}

std::string AutomationServer::schemaPath() const {
    std::string folder = services_.moduleFolder;
    // Adds the slash only when it is missing. An empty folder would give a bare relative name,
    // which is why get_lenght and get_Button refuse one first.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + SchemaFile::kFileName;
}

HRESULT AutomationServer::get_lenght(std::uint32_t* nLenght) {
    if (!nLenght)
        return platform::E_POINTER;
    try {
        if (services_.moduleFolder.empty())
            return platform::E_FAIL;
        const auto schema = SchemaFile::load(schemaPath());
        if (!schema)
            return platform::E_FAIL;
        *nLenght = schema->buttonCount();
        return platform::S_OK;
    } catch (const std::exception&) {
        return platform::E_FAIL;
    }
}

HRESULT AutomationServer::get_Button(VARIANT* varBitmap, VARIANT* varName, std::uint32_t nID) {
    if (!varBitmap || !varName)
        return platform::E_POINTER;
    VARIANT* bitmapOut = target(varBitmap);
    VARIANT* nameOut = target(varName);
    if (!bitmapOut || !nameOut)
        return platform::E_INVALIDARG;
    try {
        if (services_.moduleFolder.empty())
            return platform::E_FAIL;
        const auto schema = SchemaFile::load(schemaPath());
        if (!schema)
            return platform::E_FAIL;
        if (nID >= schema->buttonCount())
            return platform::E_INVALIDARG;
        const auto button = schema->button(nID);
        if (!button)
            return platform::DISP_E_TYPEMISMATCH;

        // Both results are made before either output changes.
        platform::BSTR name = platform::SysAllocString(button->name.c_str());
        platform::SAFEARRAY* bytes = platform::SafeArrayCreateVector(
            platform::VT_UI1, 0, static_cast<std::uint32_t>(button->picture.size()));
        if (!name || !bytes) {
            platform::SysFreeString(name);
            platform::SafeArrayDestroy(bytes);
            return platform::E_OUTOFMEMORY;
        }
        if (!button->picture.empty())
            std::copy(button->picture.begin(), button->picture.end(),
                      static_cast<std::uint8_t*>(bytes->pvData));
        // Typed as what they hold, so VariantClear frees them.
        platform::VariantClear(nameOut);
        nameOut->vt = platform::VT_BSTR;
        nameOut->bstrVal = name;
        platform::VariantClear(bitmapOut);
        bitmapOut->vt = platform::VT_ARRAY | platform::VT_UI1;
        bitmapOut->parray = bytes;
        return platform::S_OK;
    } catch (const std::exception&) {
        return platform::E_FAIL;
    }
}

} // namespace extension
