/*
 * Converts name/value lists to form-encoded text and back; decoding splits at the raw '&' and '='
 * before resolving escapes, so "%26" and "%3D" stay data within a name or value.
 */
#include "uploader/FormEncoding.h"

#include "platform/text/HexDigit.h"
#include "uploader/QueryValue.h"

namespace tessaport {

namespace {

std::optional<std::string> decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%') {
            // The bounds checks make an escape cut off by the end of the text, such as "%4", fail
            // like a wrong digit.
            const int high = i + 1 < text.size() ? platform::hexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? platform::hexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

std::string FormEncode(const FormParams& params) {
    std::string out;
    for (const auto& [name, value] : params) {
        // Every finished pair holds at least its '=', so this is empty only before the first pair,
        // even if that pair is blank.
        if (!out.empty())
            out.push_back('&');
        out += queryValue(name);
        out.push_back('=');
        out += queryValue(value);
    }
    return out;
}

std::optional<FormParams> FormDecode(std::string_view text) {
    FormParams params;
    while (!text.empty()) {
        const auto end = text.find('&');
        const std::string_view pair = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Stray separators add no pair: "a=1&&b=2" gives two.
        if (pair.empty())
            continue;
        // Only the first '=' splits: "a=b=c" gives the value "b=c".
        const auto equals = pair.find('=');
        auto name = decode(pair.substr(0, equals));
        auto value = decode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!name || !value)
            return std::nullopt;
        params.emplace_back(std::move(*name), std::move(*value));
    }
    return params;
}

// A missing name and an empty value look the same to the caller.
std::string FormValue(const FormParams& params, std::string_view name) {
    for (const auto& [key, value] : params) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace tessaport
