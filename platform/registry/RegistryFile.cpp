/*
 * Holds one registry hive in memory as a tree of keys and converts it to and from the text format
 * of .reg files. Reading goes from bytes to UTF-8 to lines; a section line picks the current node,
 * and the value lines after it are put into that node, with unusable lines counted in `skipped_`.
 * Editing and lookup calls check the path, then walk from `root_` one backslash-separated part at
 * a time, ignoring ASCII case. Data that is neither a text nor a number is kept as raw bytes with
 * its type token, so that writing gives it back. Writing walks the same tree recursively, parents
 * before children.
 */
#include "platform/registry/RegistryFile.h"

#include "platform/registry/Utf16.h"
#include "platform/text/HexDigit.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace platform {

namespace {

// The registry folds case to upper case when it compares names, which puts
// "_" after the letters; do the same so enumeration order matches.
char upper(char c) {
    // Folds ASCII letters and leaves other bytes alone, so the bytes of a UTF-8 sequence are not
    // altered; names differing in the case of a non-ASCII letter stay different.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The name as value lookups compare it.
std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        c = upper(c);
    return out;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// Orders the children of a key. It must fold exactly as equalNoCase() and folded() do, or one name
// could be found by one lookup and missed by another. `is_transparent` lets the map be searched
// with a string_view without building a string.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            // Compared as unsigned so that non-ASCII bytes sort after ASCII ones even where char
            // is signed. When one name is a prefix of the other, the shorter comes first.
            const auto ca = static_cast<unsigned char>(upper(a[i]));
            const auto cb = static_cast<unsigned char>(upper(b[i]));
            if (ca != cb)
                return ca < cb;
        }
        return a.size() < b.size();
    }
};

bool isControl(char c) {
    // Without the cast, a UTF-8 byte of 0x80 or more would be negative where char is signed and
    // count as a control character.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// A carriage return is dropped at the end only, which is what remains of a CRLF line break after
// splitting at '\n'.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// An empty path gives no parts and so means the hive's root. Empty parts are kept: "a\\b" with a
// doubled separator gives "a", "", "b", which validPath() then refuses. The parts are views into
// `path` and must not outlive it.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    if (path.empty())
        return parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('\\', start);
        parts.push_back(
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// The file as UTF-8: a UTF-8 byte-order mark is dropped, UTF-16 in either
// byte order (the registry editor's own export) is converted.
std::string toUtf8(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return std::string(bytes.substr(3));
    if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
        const bool little = at(0) == 0xFF;
        std::u16string units;
        units.reserve(bytes.size() / 2);
        // Starts behind the two bytes of the byte-order mark; an odd byte at the end is left out.
        // Little-endian 41 00 gives 0x0041, as does big-endian 00 41.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            units += static_cast<char16_t>(little ? (at(i) | (at(i + 1) << 8)) : ((at(i) << 8) | at(i + 1)));
        return utf16::decode(units);
    }
    return std::string(bytes);
}

// A quoted name or text starting at s[0] == '"'. Returns the unescaped text
// and leaves `s` after the closing quote; nullopt when it is not closed.
std::optional<std::string> readQuoted(std::string_view& s) {
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        // Only a backslash before a backslash or a quote is an escape. Before another character it
        // is kept, so \n in the file stays two characters.
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out += s[++i];
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

// The inverse of readQuoted(). Line breaks are not escaped here, so callers must keep them out:
// validValueName() refuses them in names, and serializeNode() writes texts with control characters
// as hex.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// "hex:..." or "hex(N):..." with the bytes; the token comes back normalised
// ("hex" or "hex(N)" with N in lower-case hexadecimal without leading zeros).
struct HexData {
    std::string token;
    // Stays at this value for a plain "hex:", which names no type of its own.
    unsigned type = 3;
    std::vector<std::uint8_t> bytes;
};

// Expects `s` to begin with "hex", which the caller has checked. Nullopt for a malformed type, a
// missing colon or a bad list item; nothing is returned for the part read up to there.
std::optional<HexData> readHex(std::string_view s) {
    HexData out;
    s.remove_prefix(3);
    if (!s.empty() && s.front() == '(') {
        const std::size_t close = s.find(')');
        // The parenthesis must hold one to eight digits, so that the type fits into 32 bits.
        if (close == std::string_view::npos || close == 1 || close > 9)
            return std::nullopt;
        unsigned type = 0;
        for (std::size_t i = 1; i < close; ++i) {
            const int d = platform::hexDigit(s[i]);
            if (d < 0)
                return std::nullopt;
            type = type * 16 + static_cast<unsigned>(d);
        }
        out.type = type;
        static const char digits[] = "0123456789abcdef";
        std::string n;
        // Rebuilds the number from its lowest digit up: "hex(00B)" has type 11 and gives the token
        // "hex(b)". The body runs once even for zero, giving "hex(0)" rather than empty
        // parentheses.
        do {
            n.insert(n.begin(), digits[type % 16]);
            type /= 16;
        } while (type);
        out.token = "hex(" + n + ")";
        s.remove_prefix(close + 1);
    } else {
        out.token = "hex";
    }
    if (s.empty() || s.front() != ':')
        return std::nullopt;
    s.remove_prefix(1);
    s = trim(s);
    // A list without items is a valid value of no bytes.
    if (s.empty())
        return out;
    std::size_t pos = 0;
    while (true) {
        // Without a further comma the length runs past the end and substr() cuts it there. For
        // "01,ff" the first item is "01" with `next` at 2, the second starts at 3. A trailing
        // comma leaves an empty item, which refuses the whole list.
        std::string_view item = s.substr(pos, s.find(',', pos) - pos);
        const std::size_t next = pos + item.size();
        item = trim(item);
        if (item.empty() || item.size() > 2)
            return std::nullopt;
        int v = 0;
        for (const char c : item) {
            const int d = platform::hexDigit(c);
            if (d < 0)
                return std::nullopt;
            v = v * 16 + d;
        }
        out.bytes.push_back(static_cast<std::uint8_t>(v));
        if (next >= s.size())
            break;
        pos = next + 1;
    }
    return out;
}

// Expects the six characters "dword:" in front. One to eight digits are taken, so the number
// cannot overflow: "dword:1f" gives 31.
std::optional<std::uint32_t> readDword(std::string_view s) {
    s = s.substr(6);
    if (s.empty() || s.size() > 8)
        return std::nullopt;
    std::uint32_t v = 0;
    for (const char c : s) {
        const int d = platform::hexDigit(c);
        if (d < 0)
            return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

// Interprets hex data as the store's kinds where it can: hex(4) of four
// bytes is a number, hex(1) of whole code units a text (up to its first zero
// unit, as a reader of the terminated string sees it).
RegistryFile::StoredValue fromHex(std::string name, HexData hex) {
    RegistryFile::StoredValue v;
    v.value.name = std::move(name);
    if (hex.type == 4 && hex.token != "hex" && hex.bytes.size() == 4) {
        v.value.kind = ValueKind::Number;
        // The bytes come lowest first: 10,00,00,00 is 16. Such a value is written back as a dword,
        // while hex(4) of another length stays raw.
        v.value.number = static_cast<std::uint32_t>(hex.bytes[0]) |
                         (static_cast<std::uint32_t>(hex.bytes[1]) << 8) |
                         (static_cast<std::uint32_t>(hex.bytes[2]) << 16) |
                         (static_cast<std::uint32_t>(hex.bytes[3]) << 24);
        return v;
    }
    if (hex.type == 1 && hex.token != "hex" && hex.bytes.size() % 2 == 0) {
        std::u16string units;
        for (std::size_t i = 0; i + 1 < hex.bytes.size(); i += 2) {
            const auto u = static_cast<char16_t>(hex.bytes[i] | (hex.bytes[i + 1] << 8));
            if (u == 0)
                break;
            units += u;
        }
        v.value.kind = ValueKind::Text;
        v.value.text = utf16::decode(units);
        return v;
    }
    v.raw = true;
    v.rawType = std::move(hex.token);
    v.rawBytes = std::move(hex.bytes);
    return v;
}

// `lineStart` is the offset in `out` where the current output line begins, so the name and type
// already written count towards the width.
void appendHex(std::string& out, std::size_t lineStart, const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        if (i + 1 < bytes.size()) {
            out += ',';
            // Wrap like the registry editor, keeping lines under 80 columns.
            if (out.size() - lineStart > 75) {
                // The break follows a comma, so parse() can drop the backslash, trim the next line
                // and join the two into an unbroken list. `lineStart` then points at the two
                // spaces, which count as part of the new line.
                out += "\\\n  ";
                lineStart = out.size() - 2;
            }
        }
    }
}

} // namespace

// One key with its values and subkeys. `index` holds one entry for each element of `values`, under
// the folded name, and must change together with it. A pointer from findValue() holds only until
// the next put() or erase().
struct RegistryFile::Node {
    std::string name;
    std::vector<StoredValue> values;                    // file order, which writing keeps
    std::unordered_map<std::string, std::size_t> index; // folded name to position in `values`
    std::map<std::string, std::unique_ptr<Node>, NoCaseLess> children;

    StoredValue* findValue(std::string_view valueName) {
        const auto it = index.find(folded(valueName));
        return it == index.end() ? nullptr : &values[it->second];
    }

    // Adds the value at the end or replaces the one of that name. A replaced value keeps its place
    // and its first spelling: putting "SIZE" over "Size" changes the data, but the name stays
    // "Size".
    void put(const StoredValue& v) {
        const auto [it, added] = index.try_emplace(folded(v.value.name), values.size());
        if (added) {
            values.push_back(v);
            return;
        }
        StoredValue& old = values[it->second];
        const std::string keep = old.value.name;
        old = v;
        old.value.name = keep;
    }

    bool erase(std::string_view valueName) {
        const auto it = index.find(folded(valueName));
        if (it == index.end())
            return false;
        const std::size_t at = it->second;
        index.erase(it);
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
        // The values behind the removed one have moved down by one place, so their positions must
        // follow; otherwise lookups would return a neighbour or read past the end.
        for (auto& [key, position] : index)
            if (position > at)
                --position;
        return true;
    }
};

namespace {

// Appends the section of `node` and then those of its subkeys, in the map's order. A key without
// values still gets its header, or it would be lost on reading; the root's header is left out when
// it has no values. The recursion is bounded because ensure() creates no path deeper than
// kMaxDepth.
void serializeNode(const RegistryFile::Node& node, const std::string& path, bool isRoot, std::string& out) {
    if (!isRoot || !node.values.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const auto& v : node.values) {
            const std::size_t lineStart = out.size();
            out += v.value.name.empty() ? std::string("@") : quoted(v.value.name);
            out += '=';
            if (v.raw) {
                out += v.rawType;
                out += ':';
                appendHex(out, lineStart, v.rawBytes);
            } else if (v.value.kind == ValueKind::Number) {
                static const char digits[] = "0123456789abcdef";
                out += "dword:";
                // Takes four bits at a time from the top, which always gives eight digits: 31
                // becomes 0000001f.
                for (int shift = 28; shift >= 0; shift -= 4)
                    out += digits[(v.value.number >> shift) & 15];
            } else if (std::any_of(v.value.text.begin(), v.value.text.end(), isControl)) {
                // A line break inside quotes would split the value over two lines, so such a text
                // goes out as UTF-16 code units, low byte first, with a zero unit at the end.
                // "a\nb" becomes hex(1):61,00,0a,00,62,00,00,00, which fromHex() turns back into
                // the text.
                const std::u16string units = utf16::encode(v.value.text);
                std::vector<std::uint8_t> bytes;
                bytes.reserve(units.size() * 2 + 2);
                for (const char16_t u : units) {
                    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
                    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
                }
                bytes.push_back(0);
                bytes.push_back(0);
                out += "hex(1):";
                appendHex(out, lineStart, bytes);
            } else {
                out += quoted(v.value.text);
            }
            out += '\n';
        }
        out += '\n';
    }
    for (const auto& [name, child] : node.children)
        serializeNode(*child, path + "\\" + child->name, false, out);
}

} // namespace

// The size of the data in bytes. A text counts two bytes per UTF-16 unit without the terminating
// zero that the hex(1) form adds: "abc" gives 6.
std::size_t RegistryFile::StoredValue::dataSize() const {
    if (raw)
        return rawBytes.size();
    if (value.kind == ValueKind::Number)
        return 4;
    return utf16::length(value.text) * 2;
}

// The root node exists from the start, and find() and ensure() rely on it. Moving takes it away,
// so a moved-from object may only be assigned to or destroyed.
RegistryFile::RegistryFile(Hive hive) : hive_(hive), root_(std::make_unique<Node>()) {}
RegistryFile::~RegistryFile() = default;
RegistryFile::RegistryFile(RegistryFile&&) noexcept = default;
RegistryFile& RegistryFile::operator=(RegistryFile&&) noexcept = default;

std::string_view RegistryFile::hiveName(Hive hive) {
    return hive == Hive::ClassesRoot ? "HKEY_CLASSES_ROOT" : "HKEY_CURRENT_USER";
}

// True for the empty path, the root. A leading, trailing or doubled backslash gives an empty part
// and is refused. Control characters are refused because the path is written unescaped into a
// section line.
bool RegistryFile::validPath(std::string_view path) {
    const auto parts = splitPath(path);
    if (parts.size() > kMaxDepth)
        return false;
    for (const auto part : parts) {
        if (part.empty() || utf16::length(part) > kMaxKeyNameLength ||
            std::any_of(part.begin(), part.end(), isControl))
            return false;
    }
    return true;
}

bool RegistryFile::validValueName(std::string_view name) {
    // The explicit length 3 is needed for the zero byte to be part of the searched set. An empty
    // name passes: it is the default value, written as "@".
    return name.find_first_of(std::string_view("\n\r\0", 3)) == std::string_view::npos &&
           utf16::length(name) <= kMaxValueNameLength;
}

// Returns null both for an invalid path and for a key that does not exist. The node stays owned by
// the tree and is gone once its key or an ancestor is deleted.
RegistryFile::Node* RegistryFile::find(std::string_view path) const {
    if (!validPath(path))
        return nullptr;
    Node* node = root_.get();
    for (const auto part : splitPath(path)) {
        const auto it = node->children.find(part);
        if (it == node->children.end())
            return nullptr;
        node = it->second.get();
    }
    return node;
}

// Like find(), but creates each missing key on the way. The path is checked as a whole first, so a
// refused path leaves no half-made branch. Existing keys keep the spelling they were created with.
RegistryFile::Node* RegistryFile::ensure(std::string_view path) {
    if (!validPath(path))
        return nullptr;
    Node* node = root_.get();
    for (const auto part : splitPath(path)) {
        auto it = node->children.find(part);
        if (it == node->children.end()) {
            auto child = std::make_unique<Node>();
            child->name = std::string(part);
            it = node->children.emplace(std::string(part), std::move(child)).first;
        }
        node = it->second.get();
    }
    return node;
}

bool RegistryFile::hasKey(std::string_view path) const {
    return find(path) != nullptr;
}

bool RegistryFile::createKey(std::string_view path) {
    return ensure(path) != nullptr;
}

// False only for an invalid path or the root, which cannot be deleted. A key that is not there
// counts as deleted. Erasing the node destroys its whole subtree with it.
bool RegistryFile::deleteKey(std::string_view path) {
    if (!validPath(path) || path.empty())
        return false;
    const std::size_t slash = path.rfind('\\');
    Node* parent = slash == std::string_view::npos ? root_.get() : find(path.substr(0, slash));
    if (!parent)
        return true;
    const auto it = parent->children.find(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (it != parent->children.end())
        parent->children.erase(it);
    return true;
}

// Gives the names as spelled at creation, in the order of NoCaseLess. An empty list does not tell
// a missing key from one without subkeys.
std::vector<std::string> RegistryFile::subkeys(std::string_view path) const {
    std::vector<std::string> names;
    if (const Node* node = find(path))
        for (const auto& [key, child] : node->children)
            names.push_back(child->name);
    return names;
}

std::vector<RegistryFile::StoredValue> RegistryFile::storedValues(std::string_view path) const {
    const Node* node = find(path);
    return node ? node->values : std::vector<StoredValue>{};
}

// Leaves out raw values, as value() does; storedValues() returns those too.
std::vector<RegistryValue> RegistryFile::values(std::string_view path) const {
    std::vector<RegistryValue> out;
    if (const Node* node = find(path))
        for (const auto& v : node->values)
            if (!v.raw)
                out.push_back(v.value);
    return out;
}

std::optional<RegistryValue> RegistryFile::value(std::string_view path, std::string_view name) const {
    Node* node = find(path);
    const StoredValue* v = node ? node->findValue(name) : nullptr;
    if (!v || v->raw)
        return std::nullopt;
    return v->value;
}

bool RegistryFile::setValue(std::string_view path, const RegistryValue& value) {
    StoredValue v;
    v.value = value;
    return setStoredValue(path, v);
}

// The value is checked before ensure() runs, so a refused one does not create the key as a side
// effect.
bool RegistryFile::setStoredValue(std::string_view path, const StoredValue& value) {
    if (!validValueName(value.value.name))
        return false;
    // The type token is written to the file as it stands, so the permitted characters keep quotes,
    // colons and line breaks out of it.
    if (value.raw && (value.rawType.empty() ||
                      value.rawType.find_first_not_of("hex()0123456789abcdef") != std::string::npos))
        return false;
    Node* node = ensure(path);
    if (!node)
        return false;
    node->put(value);
    return true;
}

bool RegistryFile::deleteValue(std::string_view path, std::string_view name) {
    Node* node = find(path);
    return node && node->erase(name);
}

// Never fails as a whole: a line that cannot be used is counted and reading goes on. Values go
// straight to Node::put(), so the name check of setStoredValue() is repeated here. When a name
// occurs twice in a key, the later data wins.
RegistryFile RegistryFile::parse(Hive hive, std::string_view bytes) {
    RegistryFile file(hive);
    const std::string text = toUtf8(bytes);
    std::vector<std::string_view> lines;
    // `pos <= text.size()` makes a text ending in a line break yield a last, empty line, so a
    // complete value line is not the last element. The views point into `text`, which must live
    // until the loop below is done.
    for (std::size_t pos = 0; pos <= text.size();) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        lines.push_back(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
    }
    // A file cut short ends without a line break. Numbers and hex lists
    // cannot show that they were cut (quoted texts can: the quote is
    // missing), so such a last line is not taken.
    const bool lastLineCut = !text.empty() && text.back() != '\n';

    const std::string_view root = hiveName(hive);
    Node* current = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = trim(lines[i]);
        if (line.empty() || line.front() == ';' || line == "Windows Registry Editor Version 5.00" ||
            line == "REGEDIT4")
            continue;

        if (line.front() == '[') {
            // Cleared before the checks, so that values under a refused section are skipped
            // instead of landing in the key before it.
            current = nullptr;
            const std::size_t close = line.rfind(']');
            if (close != line.size() - 1) {
                ++file.skipped_;
                continue;
            }
            const std::string_view inner = line.substr(1, close - 1);
            // "[-key]" asks an importer to delete the key; such a section
            // holds nothing to keep.
            const std::string_view head = inner.substr(0, inner.find('\\'));
            // A minus sign at the front becomes part of `head`, so a deleting section fails this
            // comparison just as one of another hive does.
            if (!equalNoCase(head, root)) {
                ++file.skipped_;
                continue;
            }
            // The hive name alone gives the empty path and selects the root; a hive name followed
            // by a bare backslash is refused.
            const std::string_view path = inner.size() > head.size() ? inner.substr(head.size() + 1) : "";
            if (inner.size() > head.size() && path.empty()) {
                ++file.skipped_;
                continue;
            }
            current = file.ensure(path);
            if (!current)
                ++file.skipped_;
            continue;
        }

        if (!current || (line.front() != '"' && line.front() != '@')) {
            ++file.skipped_;
            continue;
        }
        std::string name;
        std::string_view rest = line;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else if (auto q = readQuoted(rest)) {
            name = std::move(*q);
        } else {
            ++file.skipped_;
            continue;
        }
        rest = trim(rest);
        if (rest.empty() || rest.front() != '=' || !validValueName(name)) {
            ++file.skipped_;
            continue;
        }
        rest = trim(rest.substr(1));

        std::optional<StoredValue> parsed;
        if (!rest.empty() && rest.front() == '"') {
            if (auto q = readQuoted(rest); q && trim(rest).empty()) {
                parsed.emplace();
                parsed->value.name = name;
                parsed->value.kind = ValueKind::Text;
                // A text ends at its first zero byte, as it does in hex(1)
                // and for every reader of the terminated string.
                parsed->value.text = std::move(*q);
                // Without a zero byte find() gives npos, the minimum is the size, and nothing is
                // erased.
                parsed->value.text.erase(std::min(parsed->value.text.find('\0'), parsed->value.text.size()));
            }
        } else if (rest.size() >= 6 && equalNoCase(rest.substr(0, 6), "dword:")) {
            if (const auto n = readDword(rest)) {
                parsed.emplace();
                parsed->value.name = name;
                parsed->value.kind = ValueKind::Number;
                parsed->value.number = *n;
            }
        } else if (rest.size() >= 3 && equalNoCase(rest.substr(0, 3), "hex")) {
            std::string joined(rest);
            // Long hex lists continue on the following lines after a
            // trailing backslash.
            while (!joined.empty() && joined.back() == '\\' && i + 1 < lines.size()) {
                // Advancing `i` consumes the continuation line, so the outer loop does not read it
                // as a value, and a bad list counts as one skipped line however many it spans.
                joined.pop_back();
                joined += trim(lines[++i]);
            }
            for (char& c : joined)
                c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
            // A list whose promised continuation is missing was cut short.
            if (joined.back() != '\\')
                if (auto hex = readHex(joined))
                    parsed = fromHex(name, std::move(*hex));
        }
        // `i` stands on the last line consumed, so a hex list cut in a continuation is caught too.
        // "dword:0000001" cut from "dword:0000001f" would otherwise read as 1 instead of 31.
        if (parsed && i + 1 == lines.size() && lastLineCut && rest.front() != '"')
            parsed.reset();
        if (parsed)
            current->put(*parsed);
        else
            ++file.skipped_;
    }
    return file;
}

// The result is UTF-8 without a byte-order mark and with plain '\n' line breaks. It ends with a
// line break, so parse() does not take its last value for a cut one.
std::string RegistryFile::serialize() const {
    std::string out = "Windows Registry Editor Version 5.00\n\n";
    serializeNode(*root_, std::string(hiveName(hive_)), true, out);
    return out;
}

} // namespace platform
