#include "uploader/TokenFile.h"

#include "platform/fs/AtomicReplace.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/UniqueFd.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaport {

namespace {

bool makeFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return true;
    if (!folder.parent_path().empty() && !makeFolder(folder.parent_path()))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::optional<std::string> TokenFile::Read() const {
    platform::FileError error = platform::FileError::None;
    struct stat info {};
    platform::UniqueFd fd = platform::openRegularFile(path_, error, &info);
    if (!fd)
        return std::nullopt;
    // The open follows links; the path itself must be the file that was
    // opened, not a link someone put in its place.
    struct stat link {};
    if (::lstat(path_.c_str(), &link) != 0 || !S_ISREG(link.st_mode) || link.st_dev != info.st_dev ||
        link.st_ino != info.st_ino)
        return std::nullopt;
    if (info.st_uid != ::geteuid() || info.st_size > static_cast<off_t>(kMaxBytes))
        return std::nullopt;
    if ((info.st_mode & 077) != 0) {
        // Tightened on the descriptor that was checked, so it is this file
        // that becomes private.
        if (::fchmod(fd.get(), 0600) != 0) {
            std::fprintf(
                stderr,
                "tessaport: %s may be read by other users and cannot be made private; it is not used\n",
                path_.c_str());
            return std::nullopt;
        }
        std::fprintf(stderr, "tessaport: %s could be read by other users; it is now private (mode 0600)\n",
                     path_.c_str());
    }
    std::string text(kMaxBytes + 1, '\0');
    const long long got = platform::readFully(fd.get(), text.data(), text.size());
    if (got < 0 || static_cast<std::size_t>(got) > kMaxBytes)
        return std::nullopt;
    text.resize(static_cast<std::size_t>(got));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.empty())
        return std::nullopt;
    return text;
}

bool TokenFile::Write(const std::string& secret) const {
    const std::filesystem::path target(path_);
    if (!makeFolder(target.parent_path()))
        return false;
    // Read() never follows a link, so one in the token's place is replaced
    // by the file rather than written through.
    struct stat link {};
    if (::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::unlink(path_.c_str()) != 0)
        return false;
    platform::AtomicReplace file(path_, {.createMode = 0600, .privateFile = true});
    const std::string text = secret + "\n";
    return file.ok() && file.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) &&
           file.commit();
}

bool TokenFile::Remove() const {
    return ::unlink(path_.c_str()) == 0 || errno == ENOENT;
}

} // namespace tessaport
