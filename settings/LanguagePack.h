#pragma once
// A language pack: a UTF-8 text file that replaces numbered strings of the
// built-in table. Format:
//
//   # Lumetra Pro language pack: German
//   391= Größe ändern
//   411=Über Lumetra Pro\s
//   414=(Mögliche Gründe:\r\n  ...
//
// One entry per line: the string number (decimal, 0-65535), "=", the text.
// The text runs to the end of the line exactly as written, blanks included;
// escapes: \n line feed, \r carriage return, \t tab, \s blank (to make a
// trailing blank visible), \\ backslash. Lines starting with "#" and empty
// lines are ignored; so are lines that are not a valid entry (bad number,
// unknown escape) and entries with an empty text: those numbers keep the
// built-in text. A later entry for the same number wins. Line ends may be
// LF or CR LF; a UTF-8 byte-order mark is allowed.
//
// A file does not load when it is missing or unreadable, larger than
// kMaxFileSize, not UTF-8 text (invalid UTF-8 or a zero byte), or holds no
// valid entry.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

class LanguagePack {
public:
    static constexpr std::size_t kMaxFileSize = 4u << 20;

    /// Reads a pack from the file's bytes; nullopt when it does not load.
    static std::optional<LanguagePack> parse(std::string_view bytes);
    /// Reads a pack from an ordinary file (a FIFO, device or folder is
    /// refused at once); nullopt when it does not load, with the reason in
    /// `whyNot` when given.
    static std::optional<LanguagePack> load(const std::string& path, std::string* whyNot = nullptr);

    /// The pack's text for a number, or nullptr when it has none.
    const std::string* find(int id) const;
    std::size_t size() const { return texts_.size(); }
    /// Lines that looked like entries but could not be read.
    std::size_t skippedLines() const { return skipped_; }

private:
    std::map<int, std::string> texts_;
    std::size_t skipped_ = 0;
};

} // namespace settings
