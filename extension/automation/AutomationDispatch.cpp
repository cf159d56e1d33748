/*
 * Turns calls made by name or number into direct calls on an IResizeShellExtPro object. A client
 * first has a method name looked up in kMethods, then passes the resulting id to invoke with an
 * array of variants. invoke checks the id, flags and argument count against the same table before
 * it unpacks anything. Arguments converts each variant and remembers the first one that does not
 * fit, and the object is called only if all of them did. No state is kept between calls.
 */
#include "extension/automation/AutomationDispatch.h"

#include <cstring>
#include <strings.h>

namespace extension {

namespace {

using platform::DISPID;
using platform::HRESULT;
using platform::VARIANT;

struct Method {
    const char* name;
    DISPID id;
    std::uint32_t arguments;
};

// Each row has to agree with the case for its id in invoke, which reads positions 0 to arguments -
// 1 without checking the count again.
constexpr Method kMethods[] = {
    {"ShowDlgItem", IResizeShellExtPro::kShowDlgItem, 3},
    {"get_FileOptions", IResizeShellExtPro::kGetFileOptions, 2},
    {"get_Button", IResizeShellExtPro::kGetButton, 3},
    {"get_lenght", IResizeShellExtPro::kGetLenght, 1},
    {"ShowDlgItemEx", IResizeShellExtPro::kShowDlgItemEx, 3},
};

// The arguments of one call, first to last, with the first that does not
// fit: of another type (DISP_E_TYPEMISMATCH, with its position) or a
// reference to nothing (E_INVALIDARG).
class Arguments {
public:
    Arguments(platform::DISPPARAMS& params) : params_(params) {}

    bool failed() const { return failure_ != platform::S_OK; }
    HRESULT failure() const { return failure_; }
    std::uint32_t failedAt() const { return failedAt_; }

    // A number passed by value (or, leniently, by reference).
    std::uint32_t number(std::uint32_t position) {
        const VARIANT& v = at(position);
        switch (v.vt) {
        case platform::VT_I2:
            // Widened with its sign first, so an iVal of -1 becomes 0xFFFFFFFF, the same as a
            // VT_I4 of -1.
            return static_cast<std::uint32_t>(static_cast<std::int32_t>(v.iVal));
        case platform::VT_UI2:
            return v.uiVal;
        case platform::VT_UI1:
            return v.bVal;
        case platform::VT_I4:
        case platform::VT_INT:
            return static_cast<std::uint32_t>(v.lVal);
        case platform::VT_UI4:
        case platform::VT_UINT:
            return v.ulVal;
        case platform::VT_BYREF | platform::VT_I4:
        case platform::VT_BYREF | platform::VT_INT:
        case platform::VT_BYREF | platform::VT_UI4:
        case platform::VT_BYREF | platform::VT_UINT:
            if (v.pulVal)
                return *v.pulVal;
            refersToNothing();
            return 0;
        default:
            break;
        }
        // A reference to another variant also ends here, since numbers are not looked up through
        // it. The 0 returned is a placeholder that never reaches the method.
        fail(position);
        return 0;
    }

    // A 32-bit number the method writes to.
    std::int32_t* signedOut(std::uint32_t position) {
        VARIANT& v = at(position);
        if (v.vt == (platform::VT_BYREF | platform::VT_I4) || v.vt == (platform::VT_BYREF | platform::VT_INT))
        {
            if (!v.plVal)
                refersToNothing();
            return v.plVal;
        }
        fail(position);
        return nullptr;
    }
    // References to signed numbers are accepted too: both kinds are 32 bits wide and the method
    // writes through the same address.
    std::uint32_t* unsignedOut(std::uint32_t position) {
        VARIANT& v = at(position);
        if (v.vt == (platform::VT_BYREF | platform::VT_UI4) || v.vt == (platform::VT_BYREF | platform::VT_UINT) ||
            v.vt == (platform::VT_BYREF | platform::VT_I4) || v.vt == (platform::VT_BYREF | platform::VT_INT))
        {
            if (!v.pulVal)
                refersToNothing();
            return v.pulVal;
        }
        fail(position);
        return nullptr;
    }

    // A variant the method reads and may change; the method itself follows
    // a reference to another variant and checks what it holds.
    VARIANT* variant(std::uint32_t position) { return &at(position); }
    // Where a variant argument sits in rgvarg.
    std::uint32_t slotOf(std::uint32_t position) const { return params_.cArgs - 1 - position; }

private:
    // Positional arguments arrive last to first.
    VARIANT& at(std::uint32_t position) { return params_.rgvarg[slotOf(position)]; }
    // The first failure wins, so later ones change neither the code nor the slot. With three
    // arguments, a misfit at position 0 is recorded as slot 2.
    void fail(std::uint32_t position) {
        if (!failed()) {
            failure_ = platform::DISP_E_TYPEMISMATCH;
            failedAt_ = slotOf(position);
        }
    }
    // Leaves failedAt_ alone, because invoke reports a slot only for a type mismatch.
    void refersToNothing() {
        if (!failed())
            failure_ = platform::E_INVALIDARG;
    }

    platform::DISPPARAMS& params_;
    HRESULT failure_ = platform::S_OK;
    std::uint32_t failedAt_ = 0;
};

} // namespace

// Only names[0] is looked up. Asking for further names gives DISP_E_UNKNOWNNAME even when the
// first is known, but ids[0] then still holds its id.
HRESULT AutomationDispatch::getIDsOfNames(const char** names, std::uint32_t count, DISPID* ids) {
    if (!names || !ids || count == 0)
        return platform::E_INVALIDARG;
    DISPID found = platform::DISPID_UNKNOWN;
    for (const Method& m : kMethods)
        if (names[0] && ::strcasecmp(names[0], m.name) == 0)
            found = m.id;
    ids[0] = found;
    // The methods take no named arguments.
    for (std::uint32_t i = 1; i < count; ++i)
        ids[i] = platform::DISPID_UNKNOWN;
    return found == platform::DISPID_UNKNOWN || count > 1 ? platform::DISP_E_UNKNOWNNAME : platform::S_OK;
}

HRESULT AutomationDispatch::invoke(IResizeShellExtPro& object, DISPID id, std::uint16_t flags,
                                   platform::DISPPARAMS* params, std::uint32_t* argumentError) {
    const Method* method = nullptr;
    for (const Method& m : kMethods)
        if (m.id == id)
            method = &m;
    // Tests the one bit, so flags that combine a method call with a property read are accepted.
    if (!method || (flags & platform::DISPATCH_METHOD) == 0)
        return platform::DISP_E_MEMBERNOTFOUND;
    if (!params)
        return platform::E_INVALIDARG;
    if (params->cNamedArgs != 0)
        return platform::DISP_E_NONAMEDARGS;
    // The count must match exactly, as no argument is optional. This also keeps the unsigned
    // subtraction in slotOf from wrapping and its result inside rgvarg.
    if (params->cArgs != method->arguments || !params->rgvarg)
        return platform::DISP_E_BADPARAMCOUNT;

    Arguments args(*params);
    HRESULT hr = platform::S_OK;
    // A method that finds its variant argument of the wrong type says so
    // as Invoke does, and the caller learns which argument it was.
    auto call = [&](auto&& f, std::uint32_t variantPosition = 0) {
        // Stops before the method runs, so a null output pointer from a failed conversion is not
        // passed on.
        if (args.failed()) {
            if (argumentError && args.failure() == platform::DISP_E_TYPEMISMATCH)
                *argumentError = args.failedAt();
            return args.failure();
        }
        const HRESULT result = f();
        // For ShowDlgItem the variant is at position 1 of 3, so the slot reported is 3 - 1 - 1 =
        // 1.
        if (result == platform::DISP_E_TYPEMISMATCH && argumentError)
            *argumentError = args.slotOf(variantPosition);
        return result;
    };
    switch (id) {
    case IResizeShellExtPro::kShowDlgItem: {
        // Arguments are read in separate statements because C++ leaves the evaluation order within
        // a call's argument list open, and that order decides which misfit is reported.
        const std::uint32_t nID = args.number(0);
        VARIANT* bstr = args.variant(1);
        std::int32_t* ok = args.signedOut(2);
        hr = call([&] { return object.ShowDlgItem(nID, bstr, ok); }, 1);
        break;
    }
    case IResizeShellExtPro::kGetFileOptions: {
        std::int32_t* options = args.signedOut(0);
        std::int32_t* overwrite = args.signedOut(1);
        hr = call([&] { return object.get_FileOptions(options, overwrite); });
        break;
    }
    case IResizeShellExtPro::kGetButton: {
        VARIANT* bitmap = args.variant(0);
        VARIANT* name = args.variant(1);
        // The only argument here that can fail while unpacking; the two variants go to the method
        // as they are.
        const std::uint32_t nID = args.number(2);
        hr = call([&] { return object.get_Button(bitmap, name, nID); });
        break;
    }
    case IResizeShellExtPro::kGetLenght: {
        std::uint32_t* length = args.unsignedOut(0);
        hr = call([&] { return object.get_lenght(length); });
        break;
    }
    case IResizeShellExtPro::kShowDlgItemEx: {
        const std::uint32_t nID = args.number(0);
        VARIANT* var = args.variant(1);
        // This method's flag is unsigned, unlike ShowDlgItem's, so a VT_UI4 reference fits here
        // but is a mismatch there.
        std::uint32_t* ok = args.unsignedOut(2);
        hr = call([&] { return object.ShowDlgItemEx(nID, var, ok); }, 1);
        break;
    }
    // Reached only if kMethods gains an id that has no case here.
    default:
        return platform::DISP_E_MEMBERNOTFOUND;
    }
    return hr;
}

} // namespace extension
