/*
 * Finds the settings of an earlier version in the per-user hive and copies them into the settings
 * root. checkFull runs checkVersionKey first and then looks at the marker value; either may call
 * copyEarlierVersion, which picks one version and hands it to copyVersion. From there copyKeyTree
 * makes the whole copy inside one RegistryStore::modify call, with copyTree walking the keys and
 * copyValues taking the values of each. What was already done is remembered in the hive, not in
 * the object, so a later run or another process sees it too.
 */
#include "settings/SettingsMigration.h"

#include "platform/registry/RegistryFile.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/Utf16.h"
#include "settings/CMyRegistry.h"
#include "settings/LoadLocalizedString.h"

#include <charconv>

namespace settings {

namespace {

// Newest first, because copyEarlierVersion stops at the first version whose key exists: with keys
// 2.3 and 1.5 present, only 2.3 is copied.
constexpr double kEarlierVersions[] = {2.4, 2.3, 2.0, 1.5, 1.1};

// Changes ASCII letters only; bytes of other characters stay as they are. The result serves to
// compare paths, while the copy itself uses the caller's spelling.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return out;
}

// An empty relative path means the top of the tree; adding the backslash there too would name a
// different path.
std::string join(std::string_view base, const std::string& relative) {
    return relative.empty() ? std::string(base) : std::string(base) + "\\" + relative;
}

// Two limits with different effects: an overlong name skips one value, overlong data ends the
// loop. With values of 10, 600 and 20 bytes in that order, only the first is copied. The name is
// tested first, so a value that breaks both limits is merely skipped.
void copyValues(platform::RegistryFile& file, const std::string& source, const std::string& destination) {
    for (const auto& value : file.storedValues(source)) {
        if (platform::utf16::length(value.value.name) > SettingsMigration::kMaxNameLength)
            continue;
        // A raw value is measured like a text even if its kind says Number, so the size limit
        // holds for it.
        const bool number = !value.raw && value.value.kind == platform::ValueKind::Number;
        // A read into the fixed buffer fails for longer data, and that
        // failure ends the copy of this key's values.
        if (!number && value.dataSize() > SettingsMigration::kMaxDataSize)
            break;
        file.setStoredValue(destination, value);
    }
}

// Copies one key and then calls itself for each subkey, with `relative` growing by one name per
// level while both roots stay fixed. For the subkey "A" with a child "B", the relative paths are
// "", "A" and "A\B". An overlong subkey name leaves out everything below it as well.
bool copyTree(platform::RegistryFile& file, std::string_view source, std::string_view destination,
              const std::string& relative) {
    const std::string from = join(source, relative);
    const std::string to = join(destination, relative);
    // Comes before the test for the source, so the destination exists afterwards even when there
    // is nothing to copy.
    const bool created = file.createKey(to);
    if (!file.hasKey(from))
        return false;
    // When the key could not be created its values are passed over, but its subkeys are still
    // tried.
    if (created)
        copyValues(file, from, to);
    for (const auto& name : file.subkeys(from)) {
        if (platform::utf16::length(name) > SettingsMigration::kMaxNameLength)
            continue;
        // Only the top level's result counts.
        copyTree(file, source, destination, relative.empty() ? name : relative + "\\" + name);
    }
    return true;
}

} // namespace

// Fixed notation with one digit turns 2.0 into "2.0", not "2", which must match the stored key
// name exactly. to_chars writes no terminator, so the string is built from the returned end
// pointer.
std::string SettingsMigration::versionKey(double version) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, version, std::chars_format::fixed, 1);
    return LoadLocalizedString(strings::kProductKey) + "\\" + std::string(buffer, result.ptr);
}

// Leading blanks and a plus sign are removed by hand because from_chars accepts neither. It stops
// at the first character that doesn't fit: " 2.4 old" gives 2.4. A name without a number, or a
// number out of range, gives 0, which checkVersionKey then takes as lower than the current
// version.
double SettingsMigration::versionNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0;
    return value;
}

// Compares the paths in lower case, so that two spellings of one key count as the same key.
bool SettingsMigration::copyKeyTree(std::string_view source, std::string_view destination) {
    const std::string from = lower(source);
    const std::string to = lower(destination);
    // A destination inside the source would have the walk meet the keys it has just created. The
    // added backslash keeps siblings apart: "x\2.45" begins with "x\2.4" but does not lie inside
    // it.
    if (to == from || to.rfind(from + "\\", 0) == 0)
        return false;
    bool copied = false;
    // One locked change for the whole tree: other processes see the root
    // before or after the copy, never half of it.
    const bool written =
        platform::RegistryStore::modify(platform::Hive::CurrentUser, [&](platform::RegistryFile& file) {
            copied = copyTree(file, source, destination, "");
            // Reported as a change even when the source is missing, since copyTree has created the
            // destination key by then.
            return true;
        });
    // Without a stored change `copied` describes nothing that lasted, so the answer is only
    // whether the source is there.
    return written ? copied : platform::RegistryKey::exists(platform::Hive::CurrentUser, source);
}

// The search ends at the first key found, even if copying it fails; older versions are not tried
// after that.
void SettingsMigration::copyEarlierVersion() {
    for (const double version : kEarlierVersions) {
        if (platform::RegistryKey::exists(platform::Hive::CurrentUser, versionKey(version))) {
            if (version != kCurrentVersion)
                copyVersion(version);
            return;
        }
    }
}

// Sets the marker only after the tree is copied: the old key may hold a value of the same name,
// which would overwrite a marker written earlier. When the copy fails, the message is shown and no
// marker is set here.
void SettingsMigration::copyVersion(double version) {
    CMyRegistry root;
    if (!copyKeyTree(versionKey(version), root.keyPath())) {
        ui_.showMessage(LoadLocalizedString(strings::kCopyRegistryError),
                        LoadLocalizedString(strings::kMessageCaption), platform::MessageButtons::Ok,
                        platform::MessageIcon::Warning);
        return;
    }
    if (root.openForWriting())
        root.writeNumber(strings::kValueOldRegCopied, 1);
}

// Looks at the last subkey alone. With "2.3" and "2.4" it compares 2.4 with 2.5 and copies; once
// "2.5" is the last one, it does nothing. No product key or no subkeys means there is no earlier
// version to look for.
void SettingsMigration::checkVersionKey() {
    const auto product = platform::RegistryKey::openForReading(platform::Hive::CurrentUser,
                                                               LoadLocalizedString(strings::kProductKey));
    if (!product)
        return;
    const auto versions = product->subkeys();
    if (versions.empty())
        return;
    if (versionNumber(versions.back()) < versionNumber(LoadLocalizedString(strings::kVersionNumber)))
        copyEarlierVersion();
}

void SettingsMigration::checkFull() {
    checkVersionKey();
    // Opened after the version-key check, so a settings root or marker that check has just written
    // is seen here and the copy isn't made twice.
    CMyRegistry root;
    if (!root.openForReading())
        return;
    // Starts at 0 so that a marker that is absent, and so leaves the variable alone, counts as not
    // copied.
    std::uint32_t copied = 0;
    root.readNumber(strings::kValueOldRegCopied, copied);
    root.close();
    if (copied != 0)
        return;
    copyEarlierVersion();
    // Set whatever copyEarlierVersion found, even no earlier key at all; otherwise the search by
    // marker would be repeated at each later check.
    if (root.openForWriting())
        root.writeNumber(strings::kValueOldRegCopied, 1);
}

} // namespace settings
