#pragma once
// Writes a file so that a failure never damages what was at the path, through
// platform::AtomicReplace: the bytes go to a temporary file in the target's
// folder that replaces the target only when everything was written. A
// write-protected target is refused, a symbolic link is written through and
// the replaced file keeps its mode.

#include "imaging/Error.h"
#include "platform/fs/AtomicReplace.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace imaging {

class AtomicFile {
public:
    /// Prepares the write to `path`; check ok() afterwards (last error
    /// WriteFailed when it cannot be written).
    explicit AtomicFile(const std::string& path);
    /// Removes the temporary file unless commit() succeeded.
    ~AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool ok() const { return replace_.ok(); }
    /// Why the write cannot go on or failed.
    platform::ReplaceError error() const { return replace_.error(); }
    /// Appends bytes; false (and the file is failed) on any write error.
    bool write(std::span<const std::uint8_t> bytes);
    bool write(const void* data, std::size_t size) {
        return write(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size));
    }
    /// The open descriptor of the temporary file, for libraries that write
    /// through their own stdio or fd; call markFailed() when they fail.
    int fd() const { return replace_.fd(); }
    void markFailed() { replace_.fail(); }
    /// Puts the file in place with the old file's mode and owner. False
    /// leaves the target as it was; lastError() is then WriteFailed.
    bool commit();
    /// Bytes written so far.
    std::uint64_t size() const { return replace_.size(); }
    /// Records WriteFailed, with the system's reason, as the last error.
    void noteFailure() const;

    /// Writes all of `bytes` to `path` in one go.
    static bool writeAll(const std::string& path, std::span<const std::uint8_t> bytes);

private:
    platform::AtomicReplace replace_;
};

} // namespace imaging
