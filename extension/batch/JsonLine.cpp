/*
 * Builds a JSON object as text, member by member. text_ starts as the opening brace, each add
 * appends a key and its value, and finish returns a closed copy without changing text_. Names and
 * string values alike pass through quoted, which copies valid UTF-8 unchanged and escapes stray
 * bytes one at a time.
 */
#include "extension/batch/JsonLine.h"

#include <cstdio>

namespace extension::batch {

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there
// does not start one (overlong forms, surrogates and values past U+10FFFF
// are not valid).
std::size_t utf8Length(std::string_view s, std::size_t at) {
    const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(at);
    std::size_t n = 0;
    unsigned long cp = 0;
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so no range
    // takes them.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below within
    // bounds.
    if (at + n > s.size())
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    // The lead byte does not rule these out: E0 80 80 decodes to 0, and ED A0 80 to U+D800.
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}

void appendEscape(std::string& out, unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", value);
    out += buf;
}

} // namespace

std::string JsonLine::quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F)
                    appendEscape(out, c);
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        if (const std::size_t n = utf8Length(text, i)) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            appendEscape(out, 0xDC00u + c);
            ++i;
        }
    }
    return out + "\"";
}

void JsonLine::key(std::string_view name) {
    // More than the opening brace means a member is already there.
    if (text_.size() > 1)
        text_ += ',';
    text_ += quoted(name) + ':';
}

JsonLine& JsonLine::add(std::string_view name, std::string_view value) {
    key(name);
    text_ += quoted(value);
    return *this;
}

JsonLine& JsonLine::addOrNull(std::string_view name, std::string_view value) {
    if (value.empty()) {
        key(name);
        text_ += "null";
        return *this;
    }
    return add(name, value);
}

JsonLine& JsonLine::add(std::string_view name, std::optional<long long> value) {
    key(name);
    text_ += value ? std::to_string(*value) : std::string("null");
    return *this;
}

std::string JsonLine::finish() const {
    return text_ + "}\n";
}

} // namespace extension::batch
