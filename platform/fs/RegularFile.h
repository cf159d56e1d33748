#pragma once
// Opening and reading files that must be ordinary files: a FIFO, a device or a
// folder named where a file is expected is refused at once instead of blocking
// or streaming without end, and every read has a size limit.

#include "platform/fs/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace platform {

enum class FileError {
    None,
    NotFound,         ///< no such file (or a dangling link)
    IsFolder,         ///< a folder where a file was expected
    NotRegularFile,   ///< a FIFO, socket or device
    PermissionDenied, ///< the user may not read it
    TooLarge,         ///< larger than the caller's limit
    ReadFailed,       ///< an I/O error while reading
};

/// A short English description for diagnostics ("No such file", "is a folder", ...).
const char* describe(FileError error);

/// Maps an errno value of open(2) or read(2) to a FileError.
FileError fileErrorFromErrno(int err);

/// Opens `path` read-only for an ordinary file. The open does not block on a
/// FIFO (O_NONBLOCK) and the type is checked on the descriptor itself, so the
/// file cannot be swapped between check and use. `info` receives its stat.
/// Follows symbolic links. Reading through it does not change the file's
/// access time where the user may ask so (owner). Returns an invalid
/// descriptor with `error` set on failure.
UniqueFd openRegularFile(const std::string& path, FileError& error, struct stat* info = nullptr);

/// Reads from `fd` until `size` bytes or end of file; returns the bytes read,
/// or -1 on an I/O error. Retries interrupted reads.
long long readFully(int fd, void* buffer, std::size_t size);

/// Reads the whole ordinary file at `path` into `out`, refusing with TooLarge
/// a file of more than `maxBytes` (checked before anything is allocated, and
/// again while reading, for a file that grows). `info`, when given, receives
/// the file's stat as it was opened.
FileError readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                          struct stat* info = nullptr);
FileError readRegularFile(const std::string& path, std::size_t maxBytes, std::string& out,
                          struct stat* info = nullptr);

/// Reads at most the first `maxBytes` of the ordinary file at `path`;
/// `complete` tells whether that was the whole file.
FileError readRegularFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                                bool& complete);

/// Tests: while one lives, counts every openRegularFile call by the path it
/// was given (from any thread), so a test can tell how often a file is
/// opened. One at a time.
class FileOpenWatch {
public:
    FileOpenWatch();
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    /// How often `path` was opened since the watch began.
    int opens(const std::string& path) const;
    void clear();

    struct State; ///< what openRegularFile records into

private:
    std::unique_ptr<State> state_;
};

} // namespace platform
