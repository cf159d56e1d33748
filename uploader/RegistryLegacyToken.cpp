/*
 * Gives access to one plain-text value below a per-version key of the current user's settings,
 * opening the key anew for each read or deletion.
 */
#include "uploader/RegistryLegacyToken.h"

#include "platform/registry/RegistryKey.h"

namespace tessaport {

namespace {

constexpr const char* kValueName = "token";

} // namespace

RegistryLegacyToken::RegistryLegacyToken(const std::string& version)
    : keyPath_("Software\\Norvane\\Lumetra Pro\\" + version) {}

std::optional<std::string> RegistryLegacyToken::Read() const {
    const auto key = platform::RegistryKey::openForReading(platform::Hive::CurrentUser, keyPath_);
    if (!key)
        return std::nullopt;
    const auto value = key->readValue(kValueName);
    // A value of another kind counts as no token, just like an empty one.
    if (!value || value->kind != platform::ValueKind::Text || value->text.empty())
        return std::nullopt;
    return value->text;
}

bool RegistryLegacyToken::Delete() const {
    // A missing key or value counts as deleted, so the call can be repeated without harm.
    if (!platform::RegistryKey::exists(platform::Hive::CurrentUser, keyPath_))
        return true;
    auto key = platform::RegistryKey::openForWriting(platform::Hive::CurrentUser, keyPath_);
    if (!key)
        return false;
    if (!key->readValue(kValueName))
        return true;
    return key->deleteValue(kValueName);
}

} // namespace tessaport
