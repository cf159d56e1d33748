/*
 * Converts text between UTF-8 and UTF-16 code units around one shared decoding step: next reads a
 * single sequence and moves the position on, and valid, length and encode loop over it until the
 * input ends. Sharing that step keeps length equal to the size of what encode returns. decode goes
 * the other way, writing through append except for escaped bytes, which it emits directly.
 */
#include "platform/registry/Utf16.h"

#include <cstdint>

namespace platform::utf16 {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one well-formed UTF-8 sequence at `pos`; kInvalid (and one byte
// consumed) for anything else: stray continuation bytes, overlong forms,
// encoded surrogates, code points above U+10FFFF, cut-off sequences.
char32_t next(std::string_view s, std::size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t count = 0;
    char32_t cp = 0;
    // Smallest code point that needs this sequence length. The bytes C0 AF decode to 0x2F, which
    // is below 0x80, so they are refused as overlong.
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        count = 1;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        count = 2;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        count = 3;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++pos;
        return kInvalid;
    }
    // The last byte needed is at pos + count, so that index must lie inside the text. A final E2
    // 82 has count 2 but one byte after the lead, and stops here before the loop can read past the
    // end.
    if (pos + count >= s.size()) {
        ++pos;
        return kInvalid;
    }
    for (std::size_t i = 1; i <= count; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            // Gives up the lead byte alone, so a valid character right after a broken lead is
            // still decoded on the next call.
            ++pos;
            return kInvalid;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kInvalid;
    }
    pos += count + 1;
    return cp;
}

void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

bool valid(std::string_view utf8) {
    for (std::size_t pos = 0; pos < utf8.size();)
        if (next(utf8, pos) == kInvalid)
            return false;
    return true;
}

std::size_t length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = next(utf8, pos);
        // kInvalid is itself above 0x10000, so without the first test a bad byte would count as
        // two units.
        units += (cp != kInvalid && cp >= 0x10000) ? 2 : 1;
    }
    return units;
}

std::u16string encode(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        const char32_t cp = next(utf8, pos);
        if (cp == kInvalid) {
            out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(utf8[start]));
        } else if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here: the upper bits, 0x3D, give D83D and the lower ten,
            // 0x200, give DE00.
            const char32_t v = cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string decode(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            append(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            // Steps over the low half, which may lie in DC80..DCFF and would otherwise come out a
            // second time as a raw byte.
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - 0xDC00);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            append(out, 0xFFFD);
        } else {
            append(out, u);
        }
    }
    return out;
}

} // namespace platform::utf16
