/*
 * Percent-encodes text byte by byte, so a multi-byte UTF-8 character becomes several %XX groups.
 */
#include "uploader/QueryValue.h"

namespace tessaport {

std::string queryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        // Unsigned, so that the shift below stays within kHex: 0xE9 gives "%E9", while a negative
        // char would index before the table.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                           byte == '~';
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0f]);
        }
    }
    return out;
}

} // namespace tessaport
