#include "imaging/io/Source.h"

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

namespace {

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::unique_ptr<Source> Source::openFile(const std::string& path) { return openFilePrefix(path, SIZE_MAX); }

std::unique_ptr<Source> Source::openFilePrefix(const std::string& path, std::size_t maxBytes) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) {
        setLastError(Error::CannotOpen);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setLastError(Error::CannotOpen);
        return nullptr;
    }
    std::unique_ptr<Source> src(new Source);
    if (st.st_size == 0)
        return src;
    // Read rather than map: another program truncating the file while we
    // decode must give a read error, not a SIGBUS.
    const auto fileSize = static_cast<std::size_t>(st.st_size);
    const std::size_t size = std::min(fileSize, maxBytes);
    std::vector<std::uint8_t> buf;
    try {
        buf.resize(size);
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return nullptr;
    }
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(f.fd, buf.data() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // shorter than stat said: keep what is there
        got += static_cast<std::size_t>(n);
    }
    buf.resize(got);
    auto result = fromBuffer(std::move(buf));
    result->complete_ = size == fileSize;
    return result;
}

std::unique_ptr<Source> Source::openMemory(std::span<const std::uint8_t> bytes) {
    return fromBuffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::unique_ptr<Source> Source::fromBuffer(std::vector<std::uint8_t> bytes) {
    std::unique_ptr<Source> src(new Source);
    src->owned_ = std::move(bytes);
    src->data_ = src->owned_.data();
    src->size_ = src->owned_.size();
    return src;
}

Source::~Source() = default;

bool Source::seek(std::size_t offset) {
    if (offset > size_)
        return false;
    pos_ = offset;
    return true;
}

} // namespace imaging
