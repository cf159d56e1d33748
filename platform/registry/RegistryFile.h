#pragma once
// One hive of the settings store as a tree of keys and values, read from and
// written to the registry export format. Pure: no files, no locking.
//
// The format, as written:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Norvane\Lumetra Pro\2.5]
//   "Overwrite"=dword:00000001
//   "CustomPath"="/home/ann/Pictures/Out \"new\""
//   @="the default value"
//   "Note"=hex(1):4c,00,0a,00,32,00,00,00
//
// Names and texts are UTF-8 inside quotes, with \\ and \" escapes; a
// backslash before any other character stands for itself, so a hand-written
// "C:\Pictures" reads as typed. A text holding a line break or another control
// character is written in the hex(1) form: its UTF-16LE code units with a
// terminating zero, as lists of hexadecimal bytes that may continue on the
// next line after a trailing backslash. Reading also accepts "REGEDIT4" files,
// files in UTF-16 with a byte-order mark (what the registry editor exports),
// ";" comments, hex(4) numbers and any other hex(N) kind; values of kinds the
// store does not interpret are kept and written back unchanged but are
// invisible to readers. A line that cannot be read is left out and counted,
// and so is a number or hex list on a last line without a line break: it may
// have been cut short.

#include "platform/registry/RegistryKey.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class RegistryFile {
public:
    /// A value as the file holds it: numbers and texts in `value`; any other
    /// kind (`raw` set) as its type token ("hex(2)", "hex") and its bytes.
    struct StoredValue {
        RegistryValue value;
        bool raw = false;
        std::string rawType;
        std::vector<std::uint8_t> rawBytes;

        /// Bytes the data takes in the registry: 4 for a number, two per
        /// UTF-16 code unit for a text (stored without terminator), else the
        /// raw bytes.
        std::size_t dataSize() const;
    };

    /// Longest key or value name, in UTF-16 code units, and deepest key.
    static constexpr std::size_t kMaxKeyNameLength = 255;
    static constexpr std::size_t kMaxValueNameLength = 16383;
    static constexpr std::size_t kMaxDepth = 512;

    /// An empty hive.
    explicit RegistryFile(Hive hive);
    ~RegistryFile();
    RegistryFile(RegistryFile&&) noexcept;
    RegistryFile& operator=(RegistryFile&&) noexcept;
    RegistryFile(const RegistryFile&) = delete;
    RegistryFile& operator=(const RegistryFile&) = delete;

    /// Reads a hive from the bytes of a file; never fails. Keys of other
    /// hives and lines that cannot be read are left out (skippedLines()).
    static RegistryFile parse(Hive hive, std::string_view bytes);
    /// The whole hive in the registry export format, UTF-8, keys sorted.
    std::string serialize() const;

    Hive hive() const { return hive_; }
    /// Lines parse() could not take.
    std::size_t skippedLines() const { return skipped_; }
    /// The hive's name in key headers: "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT".
    static std::string_view hiveName(Hive hive);
    /// True for "" (the hive's root) and for backslash-separated key names,
    /// none empty, longer than 255 characters or holding a control character,
    /// at most 512 levels deep.
    static bool validPath(std::string_view path);
    /// True for names the file can hold (no line break or zero character).
    static bool validValueName(std::string_view name);

    bool hasKey(std::string_view path) const;
    /// Creates the key and missing parents; false for an invalid path.
    bool createKey(std::string_view path);
    /// Removes a key with everything below it; true when it is gone. The
    /// hive's root cannot be removed.
    bool deleteKey(std::string_view path);
    /// Direct subkeys in case-insensitive order, each as first created.
    std::vector<std::string> subkeys(std::string_view path) const;

    /// All values of a key in file order, raw ones included.
    std::vector<StoredValue> storedValues(std::string_view path) const;
    /// The numbers and texts of a key in file order.
    std::vector<RegistryValue> values(std::string_view path) const;
    /// A number or text; nullopt when absent or of another kind.
    std::optional<RegistryValue> value(std::string_view path, std::string_view name) const;
    /// Sets a value, creating the key; a value of the same name (any case,
    /// any kind) is replaced in place and keeps its spelling. False for an
    /// invalid path or name.
    bool setValue(std::string_view path, const RegistryValue& value);
    bool setStoredValue(std::string_view path, const StoredValue& value);
    /// True when the value was there and is gone.
    bool deleteValue(std::string_view path, std::string_view name);

    struct Node;

private:
    Node* find(std::string_view path) const;
    Node* ensure(std::string_view path);

    Hive hive_;
    std::unique_ptr<Node> root_;
    std::size_t skipped_ = 0;
};

} // namespace platform
