#pragma once
// Conversions between the UTF-8 texts of the settings store and the UTF-16
// code units the registry export format and the readers' buffers count in.
// Bytes that are not valid UTF-8 survive a round trip: each becomes a lone
// low surrogate U+DC80..U+DCFF and turns back into the same byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf16 {

/// True when `utf8` is well-formed UTF-8.
bool valid(std::string_view utf8);
/// The number of UTF-16 code units `utf8` takes (an invalid byte counts one).
std::size_t length(std::string_view utf8);
/// UTF-8 to UTF-16 code units.
std::u16string encode(std::string_view utf8);
/// UTF-16 code units to UTF-8; a lone surrogate outside U+DC80..U+DCFF gives U+FFFD.
std::string decode(std::u16string_view units);

} // namespace platform::utf16
