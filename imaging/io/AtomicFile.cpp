#include "imaging/io/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t currentUmask() {
    // umask can only be read by setting it; restore at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
    const auto slash = path_.find_last_of('/');
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    // A hidden name, so a file manager refreshing meanwhile does not show it.
    tempPath_ = folderOf(path_) + "/." + name + ".tmp-XXXXXX";
    fd_ = ::mkostemp(tempPath_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        tempPath_.clear();
        setLastError(Error::WriteFailed);
    }
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !tempPath_.empty())
        ::unlink(tempPath_.c_str());
}

bool AtomicFile::write(std::span<const std::uint8_t> bytes) {
    if (!ok())
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed_ = true;
            setLastError(Error::WriteFailed);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    written_ += bytes.size();
    return true;
}

bool AtomicFile::commit() {
    if (!ok()) {
        setLastError(Error::WriteFailed);
        return false;
    }
    struct stat st {};
    const mode_t mode = ::stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
        failed_ = true;
        setLastError(Error::WriteFailed);
        return false;
    }
    ::close(fd_);
    fd_ = -1;
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        failed_ = true;
        setLastError(Error::WriteFailed);
        return false;
    }
    committed_ = true;
    // Make the rename itself durable.
    const int dir = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool AtomicFile::writeAll(const std::string& path, std::span<const std::uint8_t> bytes) {
    AtomicFile file(path);
    return file.write(bytes) && file.commit();
}

} // namespace imaging
