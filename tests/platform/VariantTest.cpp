/*
 * Checks the layout and the ownership rules of strings, arrays and variants. The static assertions
 * fix sizes and offsets at compile time; the tests then follow memory from its allocation to its
 * release, either by a direct free or by clearing the variant that owns it.
 */
#include "platform/com/Variant.h"

#include "platform/com/HResult.h"

#include <cstddef>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// C clients declare the same structures (QuorvixAutomation.h); their
// layout is the one of the desktop's automation types on 64-bit systems.
static_assert(sizeof(VARIANT) == 24 && offsetof(VARIANT, bstrVal) == 8);
static_assert(sizeof(SAFEARRAY) == 32 && offsetof(SAFEARRAY, pvData) == 16 &&
              offsetof(SAFEARRAY, rgsabound) == 24);
static_assert(sizeof(DISPPARAMS) == 24);

TEST(VariantTest, StringsKeepTheirLengthAndEveryByte) {
    BSTR s = SysAllocStringLen("a\0b", 3);
    ASSERT_NE(s, nullptr);
    // The length is stored, not searched for: strlen would stop at the inner zero and give 1.
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(s[1], '\0');
    EXPECT_EQ(s[3], '\0') << "terminated for C readers";
    SysFreeString(s);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(VariantTest, ArraysReportTheirBoundsAndFreeWhatTheyHold) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 1, 2);
    ASSERT_NE(a, nullptr);
    std::int32_t lower = 0;
    std::int32_t upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(a, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a, 1, &upper), S_OK);
    // Lower bound 1 and 2 elements give the upper bound 1 + 2 - 1 = 2.
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 2);
    // Dimensions count from 1 and a vector has just one, so 2 is refused.
    EXPECT_TRUE(FAILED(SafeArrayGetLBound(a, 2, &lower)));
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(a, &vt), S_OK);
    EXPECT_EQ(vt, VT_VARIANT);
    auto* items = static_cast<VARIANT*>(a->pvData);
    items[0].vt = VT_BSTR;
    // The array owns this string from here on; freeing it separately would free it twice.
    items[0].bstrVal = SysAllocString("x");

    // A variant owning the array frees it, and the string in it, on clear
    // (the sanitizer build reports anything left).
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_VARIANT;
    v.parray = a;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);

    SAFEARRAY* empty = SafeArrayCreateVector(VT_UI1, 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SafeArrayGetUBound(empty, 1, &upper), S_OK);
    // No elements from 0 on give 0 + 0 - 1 = -1, so the bounds must be signed.
    EXPECT_EQ(upper, -1);
    SafeArrayDestroy(empty);
    EXPECT_EQ(SafeArrayCreateVector(VT_DISPATCH, 0, 1), nullptr) << "element kinds the methods never use";
}

TEST(VariantTest, ClearingAReferenceFreesNothingItPointsAt) {
    VARIANT inner;
    VariantInit(&inner);
    inner.vt = VT_BSTR;
    inner.bstrVal = SysAllocString("kept");
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &inner;
    // Only the reference is cleared; inner still owns its string and must be cleared itself below.
    VariantClear(&ref);
    EXPECT_STREQ(inner.bstrVal, "kept");
    VariantClear(&inner);
}

} // namespace
