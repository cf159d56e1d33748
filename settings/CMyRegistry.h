#pragma once
// The access layer every settings reader and writer uses: one key of the
// per-user hive, by default the settings root "Software\Norvane\Lumetra
// Pro\2.5" (string 200). Value names are passed as StringId so they come
// through LoadLocalizedString, or as plain text.
//
// Reading: openForReading() fails when the key does not exist (a first
// run); a missing value, or one of the other kind, leaves the reader's
// variable as it was. Writing: openForWriting() creates the key; a failed
// write is silent. Nothing is cached between opens.

#include "platform/registry/RegistryKey.h"
#include "settings/StringId.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

class CMyRegistry {
public:
    /// Characters a path reader holds, terminator included (259 + 1).
    static constexpr std::size_t kPathCapacity = 260;

    /// Over the settings root.
    CMyRegistry();
    /// Over another key of the per-user hive.
    explicit CMyRegistry(std::string keyPath);

    /// Opens the existing key; false when it does not exist. Never creates it.
    bool openForReading();
    /// Creates the key and missing parents, or opens it; false only when
    /// the store cannot be written.
    bool openForWriting();
    bool isOpen() const { return key_.has_value(); }
    void close() { key_.reset(); }
    const std::string& keyPath() const { return path_; }

    /// Reads a number into `value`; false, with `value` untouched, when the
    /// key is not open or the value is absent or not a number.
    bool readNumber(std::string_view name, std::uint32_t& value) const;
    bool readNumber(std::string_view name, std::int32_t& value) const;
    bool readNumber(strings::StringId name, std::uint32_t& value) const;
    bool readNumber(strings::StringId name, std::int32_t& value) const;
    /// Reads a text for a reader of `capacity` characters (terminator
    /// included); empty when absent, not a text, or too long for it.
    std::string readText(std::string_view name, std::size_t capacity) const;
    std::string readText(strings::StringId name, std::size_t capacity) const;
    /// "CustomPath", or the default output folder when it is empty or absent.
    std::string readCustomPath() const;

    /// Writes need a key opened for writing; false when nothing was stored.
    bool writeNumber(std::string_view name, std::uint32_t value);
    bool writeNumber(std::string_view name, std::int32_t value);
    bool writeNumber(strings::StringId name, std::uint32_t value);
    bool writeNumber(strings::StringId name, std::int32_t value);
    /// Stores the text without a terminator.
    bool writeText(std::string_view name, std::string_view text);
    bool writeText(strings::StringId name, std::string_view text);

private:
    std::string path_;
    std::optional<platform::RegistryKey> key_;
};

} // namespace settings
