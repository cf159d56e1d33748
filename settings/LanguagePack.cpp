/*
 * Turns the bytes of a pack file into a map from string number to text. load reads the file under
 * the size limit and hands the bytes to parse, which first judges the input as a whole and then
 * goes line by line. A bad line only raises the skipped count, but input that yields no text gives
 * nullopt.
 */
#include "settings/LanguagePack.h"

#include "platform/fs/RegularFile.h"
#include "platform/registry/Utf16.h"

namespace settings {

namespace {

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    // An escape shrinks two characters to one, so the result cannot outgrow this reserve.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Moves on to the escape letter, so a doubled backslash followed by n gives a backslash
        // and an n, not a line feed. A backslash at the very end has nothing to escape and refuses
        // the whole text.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 's':
            out += ' ';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

std::optional<LanguagePack> LanguagePack::parse(std::string_view bytes) {
    if (bytes.size() > kMaxFileSize || bytes.find('\0') != std::string_view::npos ||
        !platform::utf16::valid(bytes))
        return std::nullopt;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);

    LanguagePack pack;
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t end = bytes.find('\n', pos);
        // A last line without a line feed runs to the end; pos then becomes size + 1, which ends
        // the loop.
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;

        const std::size_t eq = line.find('=');
        int id = 0;
        // eq is also the count of characters before the first "=", so at most five digits are read
        // and id stays within 99999, with no overflow; the 65535 limit is checked afterwards. For
        // "391=a=b", eq is 3, id grows 3, 39, 391, and the text is "a=b". A blank before the
        // number makes the line bad.
        bool good = eq != std::string_view::npos && eq > 0 && eq <= 5;
        for (std::size_t i = 0; good && i < eq; ++i) {
            if (line[i] < '0' || line[i] > '9')
                good = false;
            else
                id = id * 10 + (line[i] - '0');
        }
        std::optional<std::string> text;
        if (good && id <= 65535)
            text = unescape(line.substr(eq + 1));
        if (!text) {
            ++pack.skipped_;
            continue;
        }
        // An empty text is neither stored nor counted as skipped, so "5=a" followed by "5=" keeps
        // "a".
        if (!text->empty())
            pack.texts_[id] = std::move(*text);
    }
    if (pack.texts_.empty())
        return std::nullopt;
    return pack;
}

std::optional<LanguagePack> LanguagePack::load(const std::string& path, std::string* whyNot) {
    std::string bytes;
    const platform::FileError error = platform::readRegularFile(path, kMaxFileSize, bytes);
    if (error != platform::FileError::None) {
        if (whyNot)
            *whyNot = platform::describe(error);
        return std::nullopt;
    }
    auto pack = parse(bytes);
    if (!pack && whyNot)
        *whyNot = "not a language pack (no valid entry, or not UTF-8 text)";
    return pack;
}

const std::string* LanguagePack::find(int id) const {
    // The returned pointer leads into the map, so the caller must keep the pack alive while using
    // it.
    const auto it = texts_.find(id);
    return it == texts_.end() ? nullptr : &it->second;
}

} // namespace settings
