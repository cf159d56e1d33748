/*
 * Converts identifiers between their 128-bit form and the 38-character braced text. Parsing checks
 * the fixed punctuation first, then reads each hex group at its known offset, so one bad digit
 * rejects the whole text. Formatting writes the same layout back in upper case.
 */
#include "platform/com/Guid.h"

#include "platform/text/HexDigit.h"

#include <cstdio>

namespace platform {

namespace {

// Reads `digits` hex digits at `pos`; false on any non-hex character.
bool readHex(std::string_view text, std::size_t pos, int digits, std::uint64_t& out) {
    out = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = platform::hexDigit(text[pos + static_cast<std::size_t>(i)]);
        if (v < 0)
            return false;
        // Each digit pushes the earlier ones up four bits: "1F" gives 1, then 0x1F.
        out = (out << 4) | static_cast<std::uint64_t>(v);
    }
    return true;
}

} // namespace

std::optional<GUID> GUID::parse(std::string_view text) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return std::nullopt;
    GUID g;
    std::uint64_t v = 0;
    if (!readHex(text, 1, 8, v))
        return std::nullopt;
    g.data1 = static_cast<std::uint32_t>(v);
    if (!readHex(text, 10, 4, v))
        return std::nullopt;
    g.data2 = static_cast<std::uint16_t>(v);
    if (!readHex(text, 15, 4, v))
        return std::nullopt;
    g.data3 = static_cast<std::uint16_t>(v);
    // Offsets of the digit pairs in the last two groups; the step from 22 to 25 jumps the dash at
    // 24.
    const std::size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(text, bytePos[i], 2, v))
            return std::nullopt;
        g.data4[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    }
    return g;
}

std::string GUID::toString() const {
    // 38 characters plus the terminating NUL.
    char buf[39];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3,
                  data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return buf;
}

} // namespace platform
