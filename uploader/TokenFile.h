#pragma once
// A secret (the upload token, the API credentials) in a file only its owner
// may read, for desktops without a Secret Service.

#include <optional>
#include <string>

namespace tessaport {

class TokenFile {
public:
    /// Longest file read; anything bigger is not a file this program wrote.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    /// The file at `path`; its folder is made (mode 0700) on first write.
    explicit TokenFile(std::string path) : path_(std::move(path)) {}

    /// The secret, or nullopt when the file is missing, empty, not an
    /// ordinary file of this user (a FIFO, a device, a folder, a symbolic
    /// link) or larger than kMaxBytes. A file others may read or write is
    /// made private (mode 0600) before it is used, and stderr says so; when
    /// that fails it is refused.
    std::optional<std::string> Read() const;
    /// Replaces the file atomically by one of mode 0600 holding `secret`.
    bool Write(const std::string& secret) const;
    /// Deletes the file; true when it is gone.
    bool Remove() const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace tessaport
