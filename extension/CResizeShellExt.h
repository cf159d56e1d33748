#pragma once
// The context-menu object: takes the selection, keeps the pictures among it
// (recognised by content, sorted case-insensitively by path), adds the
// "Lumetra Pro" submenu and runs the command the user picks. One object per
// context menu; used on the thread that created it.

#include "extension/ShellExtServices.h"
#include "extension/automation/AutomationServer.h"
#include "extension/automation/IResizeShellExtPro.h"
#include "platform/com/Module.h"
#include "platform/com/Unknown.h"
#include "platform/shell/ContextMenu.h"
#include "platform/shell/MenuBitmap.h"
#include "platform/shell/ShellExtInit.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace extension {

// {C7BBC0FE-7D11-4e6a-8A25-F4CED305873B}
inline constexpr platform::CLSID CLSID_ResizeShellExtPro{
    0xC7BBC0FE, 0x7D11, 0x4E6A, {0x8A, 0x25, 0xF4, 0xCE, 0xD3, 0x05, 0x87, 0x3B}};

class CResizeShellExt final : public IResizeShellExtPro,
                              public platform::IShellExtInit,
                              public platform::IContextMenu3 {
public:
    /// The text of the entry in the host's menu (not translated).
    static constexpr const char* kEntryText = "Lumetra Pro";
    /// The help text GetCommandString gives for every request.
    static constexpr const char* kHelpText = "This is the simple shell extension's help";

    /// Creates an object with one reference held by the caller; it keeps a
    /// copy of `services`, whose pointers must outlive it.
    static CResizeShellExt* create(ShellExtServices services);
    /// Creates an object aggregated by `outer`: every interface of it
    /// delegates its reference counting and interface discovery to `outer`;
    /// the returned unknown (one reference, for `outer` to keep) is the
    /// object's own, which `outer` asks for the inner interfaces.
    static platform::IUnknown* createAggregated(ShellExtServices services, platform::IUnknown* outer);

    // IUnknown
    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) noexcept override;
    std::uint32_t AddRef() noexcept override;
    std::uint32_t Release() noexcept override;

    // IShellExtInit: S_OK when a picture was found, S_FALSE when none,
    // E_INVALIDARG when `data` holds no file list.
    platform::HRESULT Initialize(const std::string& folder, const platform::DataObject* data,
                                 const std::string& programKey) noexcept override;

    // IContextMenu: 13 identifiers from `firstId`, or 0 when nothing was added.
    platform::HRESULT QueryContextMenu(platform::Menu* menu, std::uint32_t index, std::uint32_t firstId,
                                       std::uint32_t lastId, std::uint32_t flags) noexcept override;
    /// E_INVALIDARG for a named verb, a separator or an unknown offset;
    /// otherwise S_OK once the command ran (also when a dialog was cancelled).
    platform::HRESULT InvokeCommand(const platform::CommandInfo& info) noexcept override;
    platform::HRESULT GetCommandString(std::uintptr_t offset, std::uint32_t kind, std::uint32_t* reserved,
                                       void* buffer, std::uint32_t capacity) noexcept override;

    // IContextMenu2/3: no item is drawn by the object, so there is nothing to do.
    platform::HRESULT HandleMenuMsg(std::uint32_t message, std::uintptr_t wParam,
                                    std::intptr_t lParam) noexcept override;
    platform::HRESULT HandleMenuMsg2(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                     std::intptr_t* result) noexcept override;

    // IDispatch: the methods below by name and dispatch id; no type
    // information is offered.
    platform::HRESULT GetTypeInfoCount(std::uint32_t* count) noexcept override;
    platform::HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale,
                                  void** typeInfo) noexcept override;
    platform::HRESULT GetIDsOfNames(const platform::IID& reserved, const char** names, std::uint32_t count,
                                    std::uint32_t locale, platform::DISPID* ids) noexcept override;
    platform::HRESULT Invoke(platform::DISPID id, const platform::IID& reserved, std::uint32_t locale,
                             std::uint16_t flags, platform::DISPPARAMS* params, platform::VARIANT* result,
                             platform::EXCEPINFO* exception, std::uint32_t* argumentError) noexcept override;

    // IResizeShellExtPro (AutomationServer does the work).
    platform::HRESULT ShowDlgItem(std::uint32_t nID, platform::VARIANT* bstr,
                                  std::int32_t* nIDOK) noexcept override;
    platform::HRESULT get_FileOptions(std::int32_t* nFileOptions, std::int32_t* nOverwrite) noexcept override;
    platform::HRESULT get_Button(platform::VARIANT* varBitmap, platform::VARIANT* varName,
                                 std::uint32_t nID) noexcept override;
    platform::HRESULT get_lenght(std::uint32_t* nLenght) noexcept override;
    platform::HRESULT ShowDlgItemEx(std::uint32_t nID, platform::VARIANT* var,
                                    std::uint32_t* nIDOK) noexcept override;

    /// The picture list Initialize kept.
    const std::vector<std::string>& pictures() const { return pictures_; }

private:
    // The object's own unknown: the real counting and discovery, which the
    // public methods forward to unless an outer object aggregates this one.
    class Inner final : public platform::IUnknown {
    public:
        explicit Inner(CResizeShellExt& self) : self_(self) {}
        platform::HRESULT QueryInterface(const platform::IID& iid, void** object) noexcept override;
        std::uint32_t AddRef() noexcept override;
        std::uint32_t Release() noexcept override;

    private:
        CResizeShellExt& self_;
    };

    CResizeShellExt(ShellExtServices services, platform::IUnknown* outer);
    ~CResizeShellExt();

    platform::ModuleObjectToken moduleToken_;
    platform::RefCount refs_;
    /// The aggregating object, or null.
    platform::IUnknown* outer_ = nullptr;
    Inner inner_{*this};
    ShellExtServices services_;
    std::vector<std::string> pictures_;
    AutomationServer automation_{services_};
    /// Entry bitmap first, then Rotate .. Upload in menu order; null when absent.
    std::array<std::shared_ptr<const platform::MenuBitmap>, 10> bitmaps_;
};

} // namespace extension
