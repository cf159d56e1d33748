#pragma once
// The built-in string table: every numbered text of the product, the
// settings value names and key paths, compiled into the library. Numbers are
// in StringId.h. Texts are UTF-8, kept exactly as the product shows or
// stores them (leading and trailing blanks, "&&" for a shown "&").

#include <optional>
#include <span>
#include <string_view>

namespace settings {

class StringTable {
public:
    struct Entry {
        int id;
        std::string_view text;
    };

    /// The built-in text with that number; nullopt when there is none.
    static std::optional<std::string_view> find(int id);
    /// All entries, sorted by number.
    static std::span<const Entry> entries();
};

} // namespace settings
