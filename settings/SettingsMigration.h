#pragma once
// Copies the settings of an earlier version into the settings root, once.
// Each version keeps its settings in a key named by its number under the
// product key "Software\Norvane\Lumetra Pro"; the settings root is the key of
// version 2.5, marked with "OLD Reg Copied 2.0" = 1 after the copy.

#include "platform/ui/UserInterface.h"

#include <string>
#include <string_view>

namespace settings {

class SettingsMigration {
public:
    /// The version whose settings root this is.
    static constexpr double kCurrentVersion = 2.5;
    /// Longest key or value name the copy takes, in UTF-16 code units.
    static constexpr std::size_t kMaxNameLength = 255;
    /// Longest data of a value other than a number the copy takes.
    static constexpr std::size_t kMaxDataSize = 512;

    /// `ui` shows the message of a failed copy; it must outlive the object.
    explicit SettingsMigration(platform::UserInterface& ui) : ui_(ui) {}

    /// The version-key check, run before the About dialog: when the last
    /// subkey of the product key in sorted order names a version lower than
    /// the current one, copy.
    void checkVersionKey();
    /// The full check, run before every picture command, upload and
    /// automation operation: the version-key check; then, when the settings
    /// root exists without the marker, copy and set the marker.
    void checkFull();
    /// Copies the newest earlier version's key (2.4, 2.3, 2.0, 1.5, 1.1)
    /// into the settings root and sets the marker; shows "Error during
    /// copying of reg entries!" when the copy fails. Nothing to copy is not
    /// a failure.
    void copyEarlierVersion();
    /// Copies the key of `version` into the settings root and sets the
    /// marker; shows the message when that key cannot be read. A settings
    /// root that cannot be written fails silently.
    void copyVersion(double version);

    /// The key of a version: the product key, a backslash and the version
    /// with one decimal ("2.4"), whatever the locale.
    static std::string versionKey(double version);
    /// Copies a key tree of the per-user hive: values (numbers, texts and
    /// kinds the store keeps uninterpreted) and subkeys; a value of the same
    /// name is overwritten, other destination values stay. A value with data
    /// over 512 bytes ends the copy of its key's values (not of its subkeys).
    /// False when the source key does not exist (the destination is still
    /// created), and when the destination is the source or lies inside it
    /// (nothing is changed). A store that cannot be written changes nothing
    /// and is not a failure of the copy: the source could be read.
    static bool copyKeyTree(std::string_view source, std::string_view destination);
    /// A key name read as a decimal number the way the C library reads it:
    /// leading blanks skipped, the longest number prefix taken, 0 if none.
    static double versionNumber(std::string_view text);

private:
    platform::UserInterface& ui_;
};

} // namespace settings
