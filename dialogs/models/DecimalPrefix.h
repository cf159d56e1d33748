#pragma once
// Reading the number a user typed into a box the way the product always has:
// the decimal prefix of the text, 0 when there is none.

#include <cstddef>
#include <string_view>

namespace dialogs {

/// The number at the start of the first `maxChars` characters of `text`:
/// leading blanks, an optional sign, then digits; 0 when no digit follows.
/// A value beyond the int range saturates at INT_MAX or INT_MIN.
int decimalPrefix(std::string_view text, std::size_t maxChars = std::string_view::npos);

} // namespace dialogs
