#pragma once
// The per-user settings store: keys with backslash-separated paths holding
// named values of two kinds, 32-bit numbers and texts, in two hives.
//
// Each hive is one text file in the registry export format under the
// settings folder (settingsFolder()). Every call sees the file as it is on
// disk (a parsed copy is reused only while the file is unchanged), and every
// change locks the file, re-reads it, applies the change, writes a temporary
// file, syncs it and renames it over the old one, so concurrent processes
// never tear the file and the last writer of a value wins. Key paths and
// value names compare case-insensitively (ASCII), as the registry does;
// texts are UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Hive { CurrentUser, ClassesRoot };

enum class ValueKind { Number, Text };

struct RegistryValue {
    std::string name; ///< "" is the key's default value
    ValueKind kind = ValueKind::Number;
    std::uint32_t number = 0;
    std::string text;
};

/// The folder holding the hive files: $LUMETRA_PRO_CONFIG_DIR when set,
/// else $XDG_CONFIG_HOME/lumetra-pro (created on first write).
std::string settingsFolder();

/// An opened key. Reading methods see the file as it is at the time of the
/// call; writing methods need a key opened for writing.
class RegistryKey {
public:
    /// Opens an existing key; nullopt when it does not exist (never creates).
    static std::optional<RegistryKey> openForReading(Hive hive, std::string_view path);
    /// Creates the key and any missing parents, or opens the existing one;
    /// nullopt only when the store cannot be written.
    static std::optional<RegistryKey> openForWriting(Hive hive, std::string_view path);
    /// Removes a key with all its values and subkeys; true when it is gone.
    static bool deleteKey(Hive hive, std::string_view path);
    /// True when the key exists.
    static bool exists(Hive hive, std::string_view path);

    /// Reads a number into `value`; an absent value, or one of the other
    /// kind, leaves `value` untouched and returns false.
    bool readNumber(std::string_view name, std::uint32_t& value) const;
    /// Reads a text whose reader holds `capacity` characters including the
    /// terminator; absent, of the other kind, or `capacity` characters or
    /// longer (no room left for the terminator): empty. Characters are
    /// counted in UTF-16 code units, as the reader's buffer would hold them.
    std::string readText(std::string_view name, std::size_t capacity) const;
    /// The value with its kind, or nullopt when absent.
    std::optional<RegistryValue> readValue(std::string_view name) const;

    bool writeNumber(std::string_view name, std::uint32_t value);
    bool writeText(std::string_view name, std::string_view text);
    bool writeValue(const RegistryValue& value);
    bool deleteValue(std::string_view name);

    /// Names of the direct subkeys, sorted case-insensitively.
    std::vector<std::string> subkeys() const;
    /// The key's values in the order the file holds them.
    std::vector<RegistryValue> values() const;

    /// Ends the use of the key; later calls fail.
    void close() { open_ = false; }
    bool isOpen() const { return open_; }
    bool writable() const { return writable_; }
    Hive hive() const { return hive_; }
    const std::string& path() const { return path_; }

private:
    RegistryKey(Hive hive, std::string path, bool writable)
        : hive_(hive), path_(std::move(path)), writable_(writable) {}

    Hive hive_;
    std::string path_;
    bool writable_ = false;
    bool open_ = true;
};

} // namespace platform
