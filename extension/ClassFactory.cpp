#include "extension/ClassFactory.h"

#include "extension/CResizeShellExt.h"
#include "platform/com/Module.h"

#include <exception>

namespace extension {

ClassFactory& ClassFactory::instance() {
    static ClassFactory factory;
    return factory;
}

platform::HRESULT ClassFactory::QueryInterface(const platform::IID& iid, void** object) noexcept {
    if (!object)
        return platform::E_POINTER;
    if (platform::isMissing(&iid)) {
        *object = nullptr;
        return platform::E_POINTER;
    }
    if (iid == platform::IID_IUnknown || iid == platform::IID_IClassFactory) {
        *object = static_cast<platform::IClassFactory*>(this);
        return platform::S_OK;
    }
    *object = nullptr;
    return platform::E_NOINTERFACE;
}

platform::HRESULT ClassFactory::CreateInstance(platform::IUnknown* outer, const platform::IID& iid,
                                               void** object) noexcept {
    if (!object)
        return platform::E_POINTER;
    *object = nullptr;
    if (platform::isMissing(&iid))
        return platform::E_POINTER;
    // An aggregating object asks for the inner object's own unknown only.
    if (outer && iid != platform::IID_IUnknown)
        return platform::CLASS_E_NOAGGREGATION;
    try {
        if (outer) {
            *object = CResizeShellExt::createAggregated(ShellExtServices::defaults(), outer);
            return platform::S_OK;
        }
        platform::ComPtr<platform::IShellExtInit> created(
            CResizeShellExt::create(ShellExtServices::defaults()));
        return created->QueryInterface(iid, object);
    } catch (const std::exception&) {
        return platform::E_OUTOFMEMORY;
    }
}

platform::HRESULT ClassFactory::LockServer(bool lock) noexcept {
    if (lock)
        platform::Module::instance().lock();
    else
        platform::Module::instance().unlock();
    return platform::S_OK;
}

} // namespace extension
