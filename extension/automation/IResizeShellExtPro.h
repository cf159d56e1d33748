#pragma once
// The automation interface of the menu object: other programs run the
// operations on files they name and read the button descriptions of
// "Schema.xml". Dual: callable through this table of methods or, by name
// and dispatch id, through IDispatch.

#include "platform/com/Dispatch.h"

namespace extension {

// {AE642A8B-276B-4CC2-881E-55178FA07FEF}
inline constexpr platform::IID IID_IResizeShellExtPro{
    0xAE642A8B, 0x276B, 0x4CC2, {0x88, 0x1E, 0x55, 0x17, 0x8F, 0xA0, 0x7F, 0xEF}};
// {7DBC96DC-45B0-4BA2-8406-3C98EDAB53BF}
inline constexpr platform::GUID LIBID_QUORVIXProLib{
    0x7DBC96DC, 0x45B0, 0x4BA2, {0x84, 0x06, 0x3C, 0x98, 0xED, 0xAB, 0x53, 0xBF}};

class IResizeShellExtPro : public platform::IDispatch {
public:
    /// Dispatch ids of the methods.
    static constexpr platform::DISPID kShowDlgItem = 2;
    static constexpr platform::DISPID kGetFileOptions = 3;
    static constexpr platform::DISPID kGetButton = 4;
    static constexpr platform::DISPID kGetLenght = 5;
    static constexpr platform::DISPID kShowDlgItemEx = 6;

    /// Runs operation `nID` (0 Rotate .. 6 Crop) on the file named by the
    /// string of `bstr`. *nIDOK is 1 when a run left results, and `bstr`
    /// then names the first result.
    virtual platform::HRESULT ShowDlgItem(std::uint32_t nID, platform::VARIANT* bstr,
                                          std::int32_t* nIDOK) noexcept = 0;
    /// The settings' file naming and overwrite choices; untouched when unset.
    virtual platform::HRESULT get_FileOptions(std::int32_t* nFileOptions,
                                              std::int32_t* nOverwrite) noexcept = 0;
    /// Button `nID` of "Schema.xml": its picture bytes and its name.
    virtual platform::HRESULT get_Button(platform::VARIANT* varBitmap, platform::VARIANT* varName,
                                         std::uint32_t nID) noexcept = 0;
    /// The number of buttons in "Schema.xml".
    virtual platform::HRESULT get_lenght(std::uint32_t* nLenght) noexcept = 0;
    /// Runs operation `nID` on the files of the array in `var`, last one first.
    virtual platform::HRESULT ShowDlgItemEx(std::uint32_t nID, platform::VARIANT* var,
                                            std::uint32_t* nIDOK) noexcept = 0;

protected:
    ~IResizeShellExtPro() = default;
};

} // namespace extension
