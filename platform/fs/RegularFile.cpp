/*
 * Opens files for reading only if they turn out to be ordinary ones, and reads them into memory
 * under a byte limit. The three public read functions go through readLimited(), which opens with
 * openRegularFile() and fills the caller's buffer with readFully(). Failures travel back as
 * FileError values, translated from errno where an open fails. A FileOpenWatch publishes its
 * counters through one global pointer, which openRegularFile() looks up on each call.
 */
#include "platform/fs/RegularFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <new>

namespace platform {

const char* describe(FileError error) {
    switch (error) {
    case FileError::None:
        return "no error";
    case FileError::NotFound:
        return "No such file";
    case FileError::IsFolder:
        return "is a folder";
    case FileError::NotRegularFile:
        return "is not a regular file";
    case FileError::PermissionDenied:
        return "Permission denied";
    case FileError::TooLarge:
        return "is too large";
    case FileError::ReadFailed:
        return "cannot be read";
    }
    // Reached only by a value outside the enumeration; without a default label, compilers can warn
    // about an enumerator that has no case.
    return "cannot be read";
}

// A folder opened read-only gives no EISDIR, so openRegularFile() finds folders through fstat
// instead. Codes without a case, such as EIO, become ReadFailed.
FileError fileErrorFromErrno(int err) {
    switch (err) {
    case 0:
        return FileError::None;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        return FileError::NotFound;
    case EISDIR:
        return FileError::IsFolder;
    case EACCES:
    case EPERM:
        return FileError::PermissionDenied;
    case ENXIO: // a FIFO without a writer, or a device that is not there
    case ENODEV:
        return FileError::NotRegularFile;
    case EFBIG:
    case EOVERFLOW:
        return FileError::TooLarge;
    default:
        return FileError::ReadFailed;
    }
}

struct FileOpenWatch::State {
    mutable std::mutex mutex;
    std::map<std::string, int> opens;
};

namespace {

// Null while no watch lives. It does not own the State; the watch does.
std::atomic<FileOpenWatch::State*> g_watch{nullptr};

} // namespace

FileOpenWatch::FileOpenWatch() : state_(std::make_unique<State>()) {
    g_watch.store(state_.get());
}

// This body runs before state_ is destroyed, so later opens find null instead of a freed State.
FileOpenWatch::~FileOpenWatch() {
    g_watch.store(nullptr);
}

int FileOpenWatch::opens(const std::string& path) const {
    const std::lock_guard lock(state_->mutex);
    const auto it = state_->opens.find(path);
    return it == state_->opens.end() ? 0 : it->second;
}

void FileOpenWatch::clear() {
    const std::lock_guard lock(state_->mutex);
    state_->opens.clear();
}

UniqueFd openRegularFile(const std::string& path, FileError& error, struct stat* info) {
    // Counted before the open, so failed attempts count too. The key is the path as spelled: "a"
    // and "./a" are separate entries.
    if (FileOpenWatch::State* watch = g_watch.load()) {
        const std::lock_guard lock(watch->mutex);
        ++watch->opens[path];
    }
    // Reading leaves the access time alone where the user owns the file, so a
    // result replacing it can keep the time the user last opened it.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // The kernel refuses O_NOATIME with EPERM to a caller who neither owns the file nor has the
    // privilege, hence the second open without it.
    UniqueFd fd(::open(path.c_str(), kFlags | O_NOATIME));
    if (!fd && errno == EPERM)
        fd.reset(::open(path.c_str(), kFlags));
    if (!fd) {
        error = fileErrorFromErrno(errno);
        return {};
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = FileError::ReadFailed;
        return {};
    }
    if (S_ISDIR(st.st_mode)) {
        error = FileError::IsFolder;
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = FileError::NotRegularFile;
        return {};
    }
    // Ordinary files never block; clearing the flag keeps later reads plain.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    // Written only on success; after a failure the caller's struct is untouched.
    if (info)
        *info = st;
    error = FileError::None;
    return fd;
}

// read() may return less than asked, so the loop continues until the buffer is full. A result
// below `size` therefore means end of file, which readLimited() relies on.
long long readFully(int fd, void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

namespace {

// The shared body of the whole-file and prefix reads: at most `limit` bytes,
// plus one more to tell whether anything follows.
template <typename Buffer>
FileError readLimited(const std::string& path, std::size_t limit, bool refuseLarger, Buffer& out,
                      bool& complete, struct stat* info) {
    out.clear();
    complete = false;
    FileError error = FileError::None;
    struct stat st {};
    UniqueFd fd = openRegularFile(path, error, &st);
    if (!fd)
        return error;
    if (info)
        *info = st;
    const auto statSize = static_cast<std::size_t>(st.st_size < 0 ? 0 : st.st_size);
    // `info` is already filled here, so a caller refused with TooLarge can still see the size.
    if (refuseLarger && statSize > limit)
        return FileError::TooLarge;
    try {
        // The size stat gave is a hint only: a file may grow or shrink while
        // it is read.
        out.resize(std::min(statSize, limit));
        const long long got = readFully(fd.get(), out.data(), out.size());
        if (got < 0)
            return FileError::ReadFailed;
        out.resize(static_cast<std::size_t>(got));
        // Anything beyond what stat said, up to the limit and one byte more.
        while (out.size() <= limit) {
            const std::size_t old = out.size();
            const std::size_t room = limit - old;
            // The extra byte detects overflow. With limit 100, a 40-byte file leaves room 60 and
            // asks for 61; nothing comes, so reading ends. A 150-byte prefix read has 100 bytes,
            // asks for 1 more, reaches 101 and stops.
            const std::size_t chunk = room >= 64 * 1024 ? 64 * 1024 : room + 1;
            out.resize(old + chunk);
            const long long more = readFully(fd.get(), out.data() + old, chunk);
            if (more < 0)
                return FileError::ReadFailed;
            out.resize(old + static_cast<std::size_t>(more));
            if (static_cast<std::size_t>(more) < chunk)
                break;
        }
    } catch (const std::bad_alloc&) {
        // A file that does not fit in memory is reported like one over the limit.
        out.clear();
        return FileError::TooLarge;
    }
    if (out.size() > limit) {
        if (refuseLarger) {
            out.clear();
            return FileError::TooLarge;
        }
        out.resize(limit);
        return FileError::None;
    }
    complete = true;
    return FileError::None;
}

} // namespace

FileError readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                          struct stat* info) {
    bool complete = false;
    // `complete` can be dropped: with refuseLarger set, None is returned only for a whole file.
    return readLimited(path, maxBytes, true, out, complete, info);
}

FileError readRegularFile(const std::string& path, std::size_t maxBytes, std::string& out,
                          struct stat* info) {
    bool complete = false;
    return readLimited(path, maxBytes, true, out, complete, info);
}

FileError readRegularFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                                bool& complete) {
    return readLimited(path, maxBytes, false, out, complete, nullptr);
}

} // namespace platform
