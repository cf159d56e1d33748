#pragma once
// A 128-bit class or interface identifier with its registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;

    /// Parses the braced text form, case-insensitively; nullopt when malformed.
    static std::optional<GUID> parse(std::string_view text);
    /// The braced upper-case text form used in registry keys.
    std::string toString() const;
};

using IID = GUID;
using CLSID = GUID;

inline constexpr GUID GUID_NULL{};

/// True when a caller passed no identifier at all: call with the address of
/// the identifier reference (`isMissing(&iid)`). Across the C interface that
/// reference is a pointer, which a C client may leave null; the address goes
/// through an empty asm so that the compiler cannot assume the reference is
/// bound and drop the test, and no reference is bound to it on the way.
inline bool isMissing(const GUID* address) noexcept {
    asm("" : "+r"(address));
    return address == nullptr;
}

} // namespace platform
