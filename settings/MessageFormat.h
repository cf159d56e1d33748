#pragma once
// Filling the placeholders of a message text. The texts may come from a
// language pack file, so they are never used as printf formats: each %d,
// %i, %u or %s takes the next argument as text, "%%" is a percent sign,
// and a placeholder without an argument left stays empty.

#include <initializer_list>
#include <string>
#include <string_view>

namespace settings {

std::string formatMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

/// formatMessage with numbers.
std::string formatMessage(std::string_view pattern, int first, int second);

} // namespace settings
