/*
 * Wraps one optional open key: until an open succeeds, reads and writes report false or an empty
 * text. The StringId overloads turn the number into a name through LoadLocalizedString and then
 * join the plain-name ones. Signed numbers travel through the unsigned form, so the store sees a
 * single number type.
 */
#include "settings/CMyRegistry.h"

#include "settings/DefaultOutputFolder.h"
#include "settings/LoadLocalizedString.h"

namespace settings {

// The root's path is looked up once here and kept, so a language pack change does not move an
// existing object to another key.
CMyRegistry::CMyRegistry() : CMyRegistry(LoadLocalizedString(strings::kSettingsRoot)) {}

CMyRegistry::CMyRegistry(std::string keyPath) : path_(std::move(keyPath)) {}

bool CMyRegistry::openForReading() {
    // The assignment replaces a key held from an earlier open, so a failed open leaves the object
    // closed.
    key_ = platform::RegistryKey::openForReading(platform::Hive::CurrentUser, path_);
    return key_.has_value();
}

bool CMyRegistry::openForWriting() {
    key_ = platform::RegistryKey::openForWriting(platform::Hive::CurrentUser, path_);
    return key_.has_value();
}

bool CMyRegistry::readNumber(std::string_view name, std::uint32_t& value) const {
    return key_ && key_->readNumber(name, value);
}

bool CMyRegistry::readNumber(std::string_view name, std::int32_t& value) const {
    // The local takes the result so that a failed read leaves the caller's value alone. A stored
    // 4294967295 comes back as -1, the reverse of what the signed writeNumber does.
    std::uint32_t n = 0;
    if (!readNumber(name, n))
        return false;
    value = static_cast<std::int32_t>(n);
    return true;
}

bool CMyRegistry::readNumber(strings::StringId name, std::uint32_t& value) const {
    return readNumber(LoadLocalizedString(name), value);
}

bool CMyRegistry::readNumber(strings::StringId name, std::int32_t& value) const {
    return readNumber(LoadLocalizedString(name), value);
}

std::string CMyRegistry::readText(std::string_view name, std::size_t capacity) const {
    return key_ ? key_->readText(name, capacity) : std::string();
}

std::string CMyRegistry::readText(strings::StringId name, std::size_t capacity) const {
    return readText(LoadLocalizedString(name), capacity);
}

std::string CMyRegistry::readCustomPath() const {
    // An absent value, one of another kind and a path too long for the capacity all arrive as
    // empty text, so each leads to the default folder, which that call also tries to create on
    // disk.
    std::string path = readText(strings::kValueCustomPath, kPathCapacity);
    return path.empty() ? GetDefaultOutputFolder() : path;
}

bool CMyRegistry::writeNumber(std::string_view name, std::uint32_t value) {
    return key_ && key_->writeNumber(name, value);
}

bool CMyRegistry::writeNumber(std::string_view name, std::int32_t value) {
    return writeNumber(name, static_cast<std::uint32_t>(value));
}

bool CMyRegistry::writeNumber(strings::StringId name, std::uint32_t value) {
    return writeNumber(LoadLocalizedString(name), value);
}

bool CMyRegistry::writeNumber(strings::StringId name, std::int32_t value) {
    return writeNumber(LoadLocalizedString(name), static_cast<std::uint32_t>(value));
}

bool CMyRegistry::writeText(std::string_view name, std::string_view text) {
    return key_ && key_->writeText(name, text);
}

bool CMyRegistry::writeText(strings::StringId name, std::string_view text) {
    return writeText(LoadLocalizedString(name), text);
}

} // namespace settings
