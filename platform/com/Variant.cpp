/*
 * Allocates, measures and frees the strings, arrays and variants that pass through the C
 * interface. Strings and arrays keep hidden data just before the address handed out, a byte length
 * for a string and the element type for an array, so the functions that need it or free the block
 * step back from that address. Destroying an array and clearing a variant call each other, which
 * releases nested contents.
 */
#include "platform/com/Variant.h"

#include "platform/com/HResult.h"
#include "platform/com/Unknown.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// Element kinds are kept in fFeatures, as the desktop's arrays do.
constexpr std::uint16_t FADF_BSTR = 0x0100;
constexpr std::uint16_t FADF_VARIANT = 0x0800;
constexpr std::uint16_t FADF_HAVEVARTYPE = 0x0080;

// Zero marks a type that arrays cannot hold; SafeArrayCreateVector tests for it before dividing by
// the size.
std::uint32_t elementSize(VARTYPE vt) {
    switch (vt) {
    case VT_UI1:
    case VT_I1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return 4;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// The element type is kept in the 32 bits before the array header.
struct ArrayBlock {
    std::uint32_t vt;
    std::uint32_t reserved;
    SAFEARRAY array;
};

// Valid only for an array that SafeArrayCreateVector placed inside an ArrayBlock.
ArrayBlock* blockOf(SAFEARRAY* a) {
    return reinterpret_cast<ArrayBlock*>(reinterpret_cast<char*>(a) - offsetof(ArrayBlock, array));
}

} // namespace

extern "C" {

BSTR SysAllocStringLen(const char* text, std::uint32_t length) noexcept {
    if (length > std::numeric_limits<std::uint32_t>::max() - 8)
        return nullptr;
    // For "abc" this is 4 + 3 + 1 = 8 bytes: the length, the text and a NUL. The limit above keeps
    // the sum from wrapping even where size_t has 32 bits.
    auto* block = static_cast<char*>(std::malloc(sizeof(std::uint32_t) + length + 1));
    if (!block)
        return nullptr;
    std::memcpy(block, &length, sizeof length);
    char* data = block + sizeof(std::uint32_t);
    if (text)
        std::memcpy(data, text, length);
    else
        std::memset(data, 0, length);
    data[length] = '\0';
    return data;
}

BSTR SysAllocString(const char* text) noexcept {
    if (!text)
        return nullptr;
    const std::size_t n = std::strlen(text);
    // Refused here because the cast below would cut a longer length short.
    if (n > std::numeric_limits<std::uint32_t>::max() - 8)
        return nullptr;
    return SysAllocStringLen(text, static_cast<std::uint32_t>(n));
}

void SysFreeString(BSTR text) noexcept {
    // The allocation starts at the length prefix, not at the text.
    if (text)
        std::free(text - sizeof(std::uint32_t));
}

std::uint32_t SysStringLen(BSTR text) noexcept {
    if (!text)
        return 0;
    std::uint32_t n = 0;
    std::memcpy(&n, text - sizeof(std::uint32_t), sizeof n);
    return n;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, std::int32_t lowerBound, std::uint32_t count) noexcept {
    const std::uint32_t size = elementSize(vt);
    // The division keeps count * size within 32 bits: with 4-byte elements the count may reach
    // 1073741823.
    if (size == 0 || count > (std::numeric_limits<std::uint32_t>::max() / size))
        return nullptr;
    auto* block = static_cast<ArrayBlock*>(std::calloc(1, sizeof(ArrayBlock)));
    if (!block)
        return nullptr;
    // calloc may return null for zero bytes, which would look like a failure, so an empty array
    // gets room for one element. Zeroed elements are null strings or VT_EMPTY variants, so an
    // array that was only partly filled can still be destroyed.
    void* data = std::calloc(count == 0 ? 1 : count, size);
    if (!data) {
        std::free(block);
        return nullptr;
    }
    block->vt = vt;
    SAFEARRAY& a = block->array;
    a.cDims = 1;
    a.fFeatures = FADF_HAVEVARTYPE;
    if (vt == VT_BSTR)
        a.fFeatures |= FADF_BSTR;
    else if (vt == VT_VARIANT)
        a.fFeatures |= FADF_VARIANT;
    a.cbElements = size;
    a.pvData = data;
    a.rgsabound[0].cElements = count;
    a.rgsabound[0].lLbound = lowerBound;
    return &a;
}

std::int32_t SafeArrayDestroy(SAFEARRAY* array) noexcept {
    if (!array)
        return S_OK;
    if (array->cLocks != 0)
        return static_cast<HRESULT>(0x8002000Du); // DISP_E_ARRAYISLOCKED
    // Not made by SafeArrayCreateVector: its maker frees it.
    if (array->fFeatures & (FADF_AUTO | FADF_STATIC | FADF_EMBEDDED))
        return S_OK;
    const std::uint32_t n = array->rgsabound[0].cElements;
    if (array->fFeatures & FADF_BSTR)
        for (std::uint32_t i = 0; i < n; ++i)
            SysFreeString(static_cast<BSTR*>(array->pvData)[i]);
    if (array->fFeatures & FADF_VARIANT)
        for (std::uint32_t i = 0; i < n; ++i)
            VariantClear(&static_cast<VARIANT*>(array->pvData)[i]);
    std::free(array->pvData);
    std::free(blockOf(array));
    return S_OK;
}

std::int32_t SafeArrayGetLBound(SAFEARRAY* array, std::uint32_t dim, std::int32_t* bound) noexcept {
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim != 1)
        return static_cast<HRESULT>(0x8002000Bu); // DISP_E_BADINDEX
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

// The sum is made in 64 bits so that it cannot overflow before the cast. Three elements from 0
// give 2; an empty array from 0 gives -1, one below its lower bound.
std::int32_t SafeArrayGetUBound(SAFEARRAY* array, std::uint32_t dim, std::int32_t* bound) noexcept {
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim != 1)
        return static_cast<HRESULT>(0x8002000Bu);
    *bound = static_cast<std::int32_t>(static_cast<std::int64_t>(array->rgsabound[0].lLbound) +
                                       static_cast<std::int64_t>(array->rgsabound[0].cElements) - 1);
    return S_OK;
}

std::int32_t SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) noexcept {
    if (!array || !vt)
        return E_INVALIDARG;
    *vt = static_cast<VARTYPE>(blockOf(array)->vt);
    return S_OK;
}

void VariantInit(VARIANT* v) noexcept {
    if (!v)
        return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

std::int32_t VariantClear(VARIANT* v) noexcept {
    if (!v)
        return E_INVALIDARG;
    // A by-reference variant only points at data held elsewhere, so it is reset without releasing
    // anything.
    if ((v->vt & VT_BYREF) == 0) {
        // VT_ARRAY is a flag combined with the element type, so it is tested as a bit, before the
        // exact comparisons.
        if (v->vt & VT_ARRAY)
            SafeArrayDestroy(v->parray);
        else if (v->vt == VT_BSTR)
            SysFreeString(v->bstrVal);
        else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->byref)
            static_cast<IUnknown*>(v->byref)->Release();
    }
    VariantInit(v);
    return S_OK;
}

} // extern "C"

} // namespace platform
