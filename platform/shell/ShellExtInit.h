#pragma once
// The interface through which a host hands a context-menu handler the
// selection before it asks for menu items.

#include "platform/com/Unknown.h"
#include "platform/shell/DataObject.h"

namespace platform {

// {000214E8-0000-0000-C000-000000000046}
inline constexpr IID IID_IShellExtInit{
    0x000214E8, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IShellExtInit : public IUnknown {
public:
    /// `folder` and `programKey` describe where the selection was made and
    /// may be empty; `data` holds the selection (may be null).
    virtual HRESULT Initialize(const std::string& folder, const DataObject* data,
                               const std::string& programKey) noexcept = 0;

protected:
    ~IShellExtInit() = default;
};

} // namespace platform
