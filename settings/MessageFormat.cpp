/*
 * Copies the pattern character by character and puts arguments in strictly by order, whatever the
 * conversion letter; inserted text is not scanned again, so a "%s" inside an argument stays as it
 * is.
 */
#include "settings/MessageFormat.h"

#include <string>

namespace settings {

std::string formatMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 32);
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A percent sign at the very end is ordinary text: "50%" stays "50%".
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        const char conversion = pattern[i + 1];
        if (conversion == '%') {
            out += '%';
            ++i;
        } else if (conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 's') {
            if (next != args.end())
                out += *next++;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string formatMessage(std::string_view pattern, int first, int second) {
    // The list holds views, so these strings need names to outlive the call.
    const std::string a = std::to_string(first);
    const std::string b = std::to_string(second);
    return formatMessage(pattern, {a, b});
}

} // namespace settings
