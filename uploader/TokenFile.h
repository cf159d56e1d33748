#pragma once
// The upload token in a file only its owner may read, for desktops without a
// Secret Service.

#include <optional>
#include <string>

namespace tessaport {

class TokenFile {
public:
    /// The file at `path`; its folder is made (mode 0700) on first write.
    explicit TokenFile(std::string path) : path_(std::move(path)) {}

    /// The token, or nullopt when the file is missing, not a plain file of
    /// this user, or implausibly large.
    std::optional<std::string> Read() const;
    /// Replaces the file atomically by one of mode 0600 holding `token`.
    bool Write(const std::string& token) const;
    /// Deletes the file; true when it is gone.
    bool Remove() const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace tessaport
