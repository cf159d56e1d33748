/*
 * Implements keys as a hive, a path and two flags, with no handle or parsed data kept between
 * calls. Reads take a snapshot from RegistryStore::load and look the path up in it again, so two
 * reads in a row may see different files. Changes go as a lambda to RegistryStore::modify, which
 * runs it under the lock on a freshly read hive and writes the file only if the lambda returns
 * true.
 */
#include "platform/registry/RegistryKey.h"

#include "platform/registry/RegistryFile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/Utf16.h"

namespace platform {

std::optional<RegistryKey> RegistryKey::openForReading(Hive hive, std::string_view path) {
    // A hive file that cannot be read loads as an empty hive, so its keys count as absent here.
    if (!RegistryStore::load(hive)->hasKey(path))
        return std::nullopt;
    return RegistryKey(hive, std::string(path), false);
}

std::optional<RegistryKey> RegistryKey::openForWriting(Hive hive, std::string_view path) {
    if (!RegistryFile::validPath(path))
        return std::nullopt;
    // Opening an existing key changes nothing, so it need not rewrite the file.
    if (!RegistryStore::load(hive)->hasKey(path) &&
        !RegistryStore::modify(hive, [&](RegistryFile& file) { return file.createKey(path); }))
        return std::nullopt;
    return RegistryKey(hive, std::string(path), true);
}

bool RegistryKey::deleteKey(Hive hive, std::string_view path) {
    // The root path "" is valid but cannot be removed, so it is refused before the lock is taken.
    if (!RegistryFile::validPath(path) || path.empty())
        return false;
    if (!RegistryStore::load(hive)->hasKey(path))
        return true;
    return RegistryStore::modify(hive, [&](RegistryFile& file) { return file.deleteKey(path); });
}

bool RegistryKey::exists(Hive hive, std::string_view path) {
    return RegistryStore::load(hive)->hasKey(path);
}

bool RegistryKey::readNumber(std::string_view name, std::uint32_t& value) const {
    const auto v = readValue(name);
    if (!v || v->kind != ValueKind::Number)
        return false;
    value = v->number;
    return true;
}

std::string RegistryKey::readText(std::string_view name, std::size_t capacity) const {
    const auto v = readValue(name);
    if (!v || v->kind != ValueKind::Text)
        return {};
    // What a zero-filled buffer shows: the text up to its first zero.
    std::string text = v->text.substr(0, v->text.find('\0'));
    // Too long a text is dropped whole, not cut: with capacity 4, "abc" is returned but "abcd"
    // gives an empty string.
    if (utf16::length(text) >= capacity)
        return {};
    return text;
}

std::optional<RegistryValue> RegistryKey::readValue(std::string_view name) const {
    if (!open_)
        return std::nullopt;
    return RegistryStore::load(hive_)->value(path_, name);
}

bool RegistryKey::writeNumber(std::string_view name, std::uint32_t value) {
    RegistryValue v;
    v.name = std::string(name);
    v.kind = ValueKind::Number;
    v.number = value;
    return writeValue(v);
}

bool RegistryKey::writeText(std::string_view name, std::string_view text) {
    RegistryValue v;
    v.name = std::string(name);
    v.kind = ValueKind::Text;
    v.text = std::string(text);
    return writeValue(v);
}

bool RegistryKey::writeValue(const RegistryValue& value) {
    if (!open_ || !writable_ || !RegistryFile::validValueName(value.name))
        return false;
    // A key removed by another process since it was opened comes back, as
    // the writer asked for it to exist.
    return RegistryStore::modify(hive_, [&](RegistryFile& file) { return file.setValue(path_, value); });
}

bool RegistryKey::deleteValue(std::string_view name) {
    if (!open_ || !writable_)
        return false;
    bool removed = false;
    // Returning false for an absent value makes modify() skip rewriting the file.
    const bool written = RegistryStore::modify(hive_, [&](RegistryFile& file) {
        removed = file.deleteValue(path_, name);
        return removed;
    });
    // If the write fails after the lambda ran, removed is already true, so both results are
    // needed.
    return written && removed;
}

std::vector<std::string> RegistryKey::subkeys() const {
    if (!open_)
        return {};
    return RegistryStore::load(hive_)->subkeys(path_);
}

std::vector<RegistryValue> RegistryKey::values() const {
    // A closed key gives the same empty list as a key without values; isOpen() tells them apart.
    if (!open_)
        return {};
    return RegistryStore::load(hive_)->values(path_);
}

} // namespace platform
