#pragma once
// Late-bound calls: methods found by name (GetIDsOfNames) and called by
// dispatch id with their arguments in variants (Invoke). Names are UTF-8.

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

#include <cstdint>

namespace platform {

// {00020400-0000-0000-C000-000000000046}
inline constexpr IID IID_IDispatch{
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);

/// Filled by Invoke when a method fails with an exception; unused here but
/// part of the call's shape.
struct EXCEPINFO {
    std::uint16_t wCode;
    std::uint16_t wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    std::uint32_t dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    HRESULT scode;
};

class IDispatch : public IUnknown {
public:
    /// 0 or 1: whether GetTypeInfo gives a description of the methods.
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) noexcept = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale, void** typeInfo) noexcept = 0;
    /// The dispatch ids of `count` names (the method's name first);
    /// DISP_E_UNKNOWNNAME with DISPID_UNKNOWN for a name not known.
    virtual HRESULT GetIDsOfNames(const IID& reserved, const char** names, std::uint32_t count,
                                  std::uint32_t locale, DISPID* ids) noexcept = 0;
    virtual HRESULT Invoke(DISPID id, const IID& reserved, std::uint32_t locale, std::uint16_t flags,
                           DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           std::uint32_t* argumentError) noexcept = 0;

protected:
    ~IDispatch() = default;
};

} // namespace platform
