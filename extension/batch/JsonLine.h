#pragma once
// One JSON object on one line, for --json: members in the order added,
// strings escaped so the line holds no raw control character or newline.
// File names are bytes, not always UTF-8: a byte that is not part of valid
// UTF-8 is written as the lone surrogate \udcXX (XX the byte), the
// convention of Python's "surrogateescape", so a reader can get the exact
// name back (os.fsencode) and every JSON parser still reads the line.

#include <optional>
#include <string>
#include <string_view>

namespace extension::batch {

class JsonLine {
public:
    JsonLine& add(std::string_view key, std::string_view value);
    /// null when `value` is empty.
    JsonLine& addOrNull(std::string_view key, std::string_view value);
    JsonLine& add(std::string_view key, std::optional<long long> value);

    /// The object with its closing brace and a newline.
    std::string finish() const;

    /// `text` as a JSON string, quotes included.
    static std::string quoted(std::string_view text);

private:
    void key(std::string_view name);
    std::string text_ = "{";
};

} // namespace extension::batch
