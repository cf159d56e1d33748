#pragma once
// The context-menu handler interfaces a host calls: IContextMenu adds items
// and runs the chosen one; IContextMenu2 and IContextMenu3 add the menu
// message hooks for handlers that draw items themselves. One family of
// interfaces, each extending the one before.

#include "platform/com/Unknown.h"
#include "platform/shell/CommandInfo.h"
#include "platform/shell/Menu.h"

#include <cstddef>
#include <cstdint>

namespace platform {

// {000214E4-0000-0000-C000-000000000046}
inline constexpr IID IID_IContextMenu{
    0x000214E4, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {000214F4-0000-0000-C000-000000000046}
inline constexpr IID IID_IContextMenu2{
    0x000214F4, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {BCFCE0A0-EC17-11D0-8D10-00A0C90F2719}
inline constexpr IID IID_IContextMenu3{
    0xBCFCE0A0, 0xEC17, 0x11D0, {0x8D, 0x10, 0x00, 0xA0, 0xC9, 0x0F, 0x27, 0x19}};

// Flags of QueryContextMenu.
inline constexpr std::uint32_t CMF_NORMAL = 0x00000000;
inline constexpr std::uint32_t CMF_DEFAULTONLY = 0x00000001;
inline constexpr std::uint32_t CMF_VERBSONLY = 0x00000002;
inline constexpr std::uint32_t CMF_EXPLORE = 0x00000004;

// Kinds of GetCommandString: bit 0 asks for a help text, bit 1 a
// validation, bit 2 wide (UTF-16) characters.
inline constexpr std::uint32_t GCS_VERBA = 0x0;
inline constexpr std::uint32_t GCS_HELPTEXTA = 0x1;
inline constexpr std::uint32_t GCS_VALIDATEA = 0x2;
inline constexpr std::uint32_t GCS_VERBW = 0x4;
inline constexpr std::uint32_t GCS_HELPTEXTW = 0x5;
inline constexpr std::uint32_t GCS_VALIDATEW = 0x6;
inline constexpr std::uint32_t GCS_UNICODE = 0x4;

class IContextMenu : public IUnknown {
public:
    /// Inserts the handler's items into `menu` at `index`, with identifiers
    /// from `firstId`. Returns the number of identifiers used as a success
    /// code (0 when nothing was added), or a failure.
    virtual HRESULT QueryContextMenu(Menu* menu, std::uint32_t index, std::uint32_t firstId,
                                     std::uint32_t lastId, std::uint32_t flags) noexcept = 0;
    /// Runs the command the verb names.
    virtual HRESULT InvokeCommand(const CommandInfo& info) noexcept = 0;
    /// Copies a help text or verb of the command at `offset` into `buffer`,
    /// which holds `capacity` characters: char16_t when `kind` has
    /// GCS_UNICODE, otherwise char (UTF-8). Always terminated when
    /// `capacity` is not 0.
    virtual HRESULT GetCommandString(std::uintptr_t offset, std::uint32_t kind, std::uint32_t* reserved,
                                     void* buffer, std::uint32_t capacity) noexcept = 0;

protected:
    ~IContextMenu() = default;
};

class IContextMenu2 : public IContextMenu {
public:
    /// A menu message for items the handler draws itself.
    virtual HRESULT HandleMenuMsg(std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) noexcept = 0;

protected:
    ~IContextMenu2() = default;
};

class IContextMenu3 : public IContextMenu2 {
public:
    /// As HandleMenuMsg, with a result slot (may be null).
    virtual HRESULT HandleMenuMsg2(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                   std::intptr_t* result) noexcept = 0;

protected:
    ~IContextMenu3() = default;
};

} // namespace platform
