#pragma once
// Percent-encoding of values put into a query string.

#include <string>
#include <string_view>

namespace tessaport {

/// `value` with every byte outside A-Z a-z 0-9 - . _ ~ written as %XX, so a
/// value never adds or ends a parameter. Values made of those characters
/// only (keys, frobs, tokens, signatures) come out unchanged.
std::string queryValue(std::string_view value);

} // namespace tessaport
