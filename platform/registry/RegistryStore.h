#pragma once
// The hive files in the settings folder: "HKEY_CURRENT_USER.reg" and
// "HKEY_CLASSES_ROOT.reg", in the registry export format (RegistryFile).
//
// Readers take no lock: writers replace a file only by renaming a complete,
// synced temporary file over it, so a reader sees the old or the new file,
// never a torn one. A parsed hive is reused while the file on disk is still
// the same one (same inode, size, modification and change time; every write
// makes a new file) and had not changed for two seconds when it was read.
//
// Writers serialise on an advisory lock (flock) on ".registry.lock" in the
// same folder: lock, read the file again, change, write ".NAME.tmp-XXXXXX",
// fsync, rename over the hive, fsync the folder, unlock. The kernel drops the
// lock of a process that dies, and temporary files such a process left are
// removed by the next writer. Files and folder are private to the user.

#include "platform/registry/RegistryFile.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class RegistryStore {
public:
    /// Hive files larger than this are not read (and so never overwritten).
    static constexpr std::size_t kMaxFileSize = 16u << 20;
    /// How long a writer waits for another writer before giving up.
    static constexpr std::chrono::milliseconds kLockTimeout{10000};

    /// The full path of a hive's file in settingsFolder().
    static std::string hivePath(Hive hive);

    /// The hive as it is on disk now: empty when there is no file yet, or
    /// when the file cannot be read (too large, an I/O error). Never null.
    static std::shared_ptr<const RegistryFile> load(Hive hive);

    /// Applies `change` to the current hive under the writers' lock and
    /// replaces the file with the result. False, with the file unchanged,
    /// when `change` returns false, the folder cannot be written, the lock
    /// is not granted in time, or the existing file cannot be read.
    static bool modify(Hive hive, const std::function<bool(RegistryFile&)>& change);
};

} // namespace platform
