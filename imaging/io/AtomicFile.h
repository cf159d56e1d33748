#pragma once
// Writes a file so that a failure never damages what was at the path: the
// bytes go to a uniquely named temporary file in the same folder, which is
// synced and renamed over the target only when everything was written.

#include "imaging/Error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace imaging {

class AtomicFile {
public:
    /// Creates the temporary file beside `path`; check ok() afterwards.
    explicit AtomicFile(std::string path);
    /// Removes the temporary file unless commit() succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool ok() const { return fd_ >= 0 && !failed_; }
    /// Appends bytes; false (and the file is failed) on any write error.
    bool write(std::span<const std::uint8_t> bytes);
    bool write(const void* data, std::size_t size) {
        return write(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size));
    }
    /// The open descriptor of the temporary file, for libraries that write
    /// through their own stdio or fd; call markFailed() when they fail.
    int fd() const { return fd_; }
    void markFailed() { failed_ = true; }
    /// Syncs, gives the file the target's permissions (or the default ones for
    /// a new file) and renames it over the target. False leaves the target as
    /// it was; lastError() is then WriteFailed.
    bool commit();
    /// Bytes written so far.
    std::uint64_t size() const { return written_; }

    /// Writes all of `bytes` to `path` in one go.
    static bool writeAll(const std::string& path, std::span<const std::uint8_t> bytes);

private:
    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    bool failed_ = false;
    bool committed_ = false;
    std::uint64_t written_ = 0;
};

} // namespace imaging
