#pragma once
// Name/value lists as a query string or an application/x-www-form-urlencoded
// body: the form of OAuth's parameters and of its token answers.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaport {

/// Decoded name/value pairs, in order; a name may repeat.
using FormParams = std::vector<std::pair<std::string, std::string>>;

/// "name=value&..." with every name and value percent-encoded as RFC 3986
/// says for unreserved characters (queryValue), in the given order.
std::string FormEncode(const FormParams& params);

/// The pairs of a form-encoded text ('+' is a blank, "%XX" a byte; a pair
/// without '=' has an empty value); nullopt when a '%' is not followed by
/// two hexadecimal digits.
std::optional<FormParams> FormDecode(std::string_view text);

/// The value of the first pair named `name`, or empty.
std::string FormValue(const FormParams& params, std::string_view name);

} // namespace tessaport
