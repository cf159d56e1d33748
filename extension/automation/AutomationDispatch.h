#pragma once
// Late binding for IResizeShellExtPro: the methods by name (any case) and
// by dispatch id 2 to 6, their arguments taken from variants the way an
// automation client passes them (numbers by value or by reference, the
// in-out variants by reference).

#include "extension/automation/IResizeShellExtPro.h"

namespace extension {

class AutomationDispatch {
public:
    static platform::HRESULT getIDsOfNames(const char** names, std::uint32_t count, platform::DISPID* ids);
    /// Calls the method `id` of `object`; DISP_E_MEMBERNOTFOUND for an
    /// unknown id or a call that is not a method call, DISP_E_BADPARAMCOUNT,
    /// DISP_E_NONAMEDARGS and DISP_E_TYPEMISMATCH (with the argument's
    /// position, counted from the last, in *argumentError) for arguments that
    /// do not fit. Otherwise the method's own result.
    static platform::HRESULT invoke(IResizeShellExtPro& object, platform::DISPID id, std::uint16_t flags,
                                    platform::DISPPARAMS* params, std::uint32_t* argumentError);
};

} // namespace extension
