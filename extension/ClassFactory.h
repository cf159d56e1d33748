#pragma once
// The class object of ResizeShellExtPro: creates CResizeShellExt objects
// with the process-wide services. Lives as long as the library; its
// references do not count as live objects, LockServer holds the library.

#include "platform/com/Unknown.h"

namespace extension {

class ClassFactory final : public platform::IClassFactory {
public:
    /// The one class object of the library.
    static ClassFactory& instance();

    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) noexcept override;
    std::uint32_t AddRef() noexcept override { return 2; }
    std::uint32_t Release() noexcept override { return 1; }

    /// With `outer`, an aggregated object, asked for IID_IUnknown only
    /// (CLASS_E_NOAGGREGATION for anything else).
    platform::HRESULT CreateInstance(platform::IUnknown* outer, const platform::IID& iid,
                                     void** object) noexcept override;
    platform::HRESULT LockServer(bool lock) noexcept override;

private:
    ClassFactory() = default;
};

} // namespace extension
