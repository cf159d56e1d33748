#pragma once
// Automation values as far as the automation methods of this system need
// them: strings (BSTR), one-dimensional arrays (SAFEARRAY) and the tagged
// VARIANT, with the allocation functions clients call. The layouts are
// plain C structures, the same as extension/automation/QuorvixAutomation.h
// declares for C clients, and the functions have C linkage.
//
// A BSTR here is UTF-8: a pointer to NUL-terminated bytes preceded by their
// length as a 32-bit number; it is allocated and freed only by these
// functions.

#include <cstdint>

namespace platform {

using BSTR = char*;
using VARTYPE = std::uint16_t;
using DISPID = std::int32_t;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

struct SAFEARRAYBOUND {
    std::uint32_t cElements;
    std::int32_t lLbound;
};

/// Features of an array whose memory its maker owns (on the stack, inside
/// another structure, fixed): SafeArrayDestroy and VariantClear leave such
/// an array and its elements alone.
inline constexpr std::uint16_t FADF_AUTO = 0x0001;
inline constexpr std::uint16_t FADF_STATIC = 0x0002;
inline constexpr std::uint16_t FADF_EMBEDDED = 0x0004;

/// One-dimensional arrays only.
struct SAFEARRAY {
    std::uint16_t cDims;
    std::uint16_t fFeatures;
    std::uint32_t cbElements;
    std::uint32_t cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

struct VARIANT {
    VARTYPE vt;
    std::uint16_t wReserved1;
    std::uint16_t wReserved2;
    std::uint16_t wReserved3;
    union {
        std::int32_t lVal;
        std::uint32_t ulVal;
        std::int32_t intVal;
        std::uint32_t uintVal;
        std::int16_t iVal;
        std::uint16_t uiVal;
        std::uint8_t bVal;
        std::int16_t boolVal;
        BSTR bstrVal;
        SAFEARRAY* parray;
        VARIANT* pvarVal;
        std::int32_t* plVal;
        std::int32_t* pintVal;
        std::uint32_t* pulVal;
        std::uint32_t* puintVal;
        BSTR* pbstrVal;
        SAFEARRAY** pparray;
        void* byref;
        struct {
            void* pvRecord;
            void* pRecInfo;
        } brecord;
    };
};

/// Arguments of IDispatch::Invoke: positional ones last to first.
struct DISPPARAMS {
    VARIANT* rgvarg;
    DISPID* rgdispidNamedArgs;
    std::uint32_t cArgs;
    std::uint32_t cNamedArgs;
};

extern "C" {
/// A new string holding a copy of `text` (UTF-8, NUL-terminated); null for
/// null `text` or when out of memory.
BSTR SysAllocString(const char* text) noexcept;
/// A new string of `length` bytes copied from `text` (zeros when null).
BSTR SysAllocStringLen(const char* text, std::uint32_t length) noexcept;
void SysFreeString(BSTR text) noexcept;
/// Bytes in the string, without the terminator; 0 for null.
std::uint32_t SysStringLen(BSTR text) noexcept;

/// A zeroed one-dimensional array of `count` elements of `vt` (VT_UI1,
/// VT_I4, VT_UI4, VT_BSTR or VT_VARIANT) from index `lowerBound`.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, std::int32_t lowerBound, std::uint32_t count) noexcept;
/// Frees the array and what its BSTR or VARIANT elements hold; an array
/// its maker owns (FADF_AUTO, FADF_STATIC, FADF_EMBEDDED) is left alone.
std::int32_t SafeArrayDestroy(SAFEARRAY* array) noexcept;
std::int32_t SafeArrayGetLBound(SAFEARRAY* array, std::uint32_t dim, std::int32_t* bound) noexcept;
std::int32_t SafeArrayGetUBound(SAFEARRAY* array, std::uint32_t dim, std::int32_t* bound) noexcept;
/// The element type of an array made by SafeArrayCreateVector.
std::int32_t SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) noexcept;

void VariantInit(VARIANT* v) noexcept;
/// Frees what the variant owns (a BSTR, an array, a reference of an
/// interface) and makes it VT_EMPTY.
std::int32_t VariantClear(VARIANT* v) noexcept;
}

} // namespace platform
