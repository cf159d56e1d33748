/*
 * Decides from a file's first and last bytes whether it is a supported picture. detectFormat()
 * reserves zero-filled memory of the file's full length, reads the ends into their true positions
 * and hands the whole span to FormatDetection. A failure on the way gives kFormatUnknown, and the
 * descriptor and the mapping are released by their owners on return.
 */
#include "extension/PictureProbe.h"

#include "imaging/codecs/FormatDetection.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace extension {

namespace {

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct Unmap {
    std::size_t size;
    void operator()(std::uint8_t* p) const { ::munmap(p, size); }
};

// pread may deliver less than asked, so the loop continues where it stopped. Reaching the end of
// the file early is a failure, as when the file shrank after fstat.
bool readFully(int fd, std::uint8_t* to, std::size_t count, off_t at) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, to + got, count - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

int PictureProbe::detectFormat(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the S_ISREG check then
    // rejects it.
    FdCloser f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (f.fd < 0)
        return imaging::kFormatUnknown;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return imaging::kFormatUnknown;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > SIZE_MAX / 2)
        return imaging::kFormatUnknown;

    // Detection looks at the head, the tail (a TGA footer) and the length.
    // Untouched pages of an anonymous mapping take no memory, so the middle
    // of a large file is neither read nor allocated.
    const auto length = static_cast<std::size_t>(size);
    void* mapped =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        return imaging::kFormatUnknown;
    std::unique_ptr<std::uint8_t, Unmap> bytes(static_cast<std::uint8_t*>(mapped), Unmap{length});

    // Up to 131072 bytes the two ends would meet or overlap, so one read takes everything. Of
    // 200000 bytes, 0 to 65535 and 134464 to 199999 are read.
    if (size <= 2 * kEdgeBytes) {
        if (!readFully(f.fd, bytes.get(), length, 0))
            return imaging::kFormatUnknown;
    } else {
        const auto edge = static_cast<std::size_t>(kEdgeBytes);
        if (!readFully(f.fd, bytes.get(), edge, 0) ||
            !readFully(f.fd, bytes.get() + length - edge, edge, static_cast<off_t>(length - edge)))
            return imaging::kFormatUnknown;
    }
    const int code = imaging::FormatDetection::guess(std::span<const std::uint8_t>(bytes.get(), length));
    return imaging::isSupportedFormat(code) ? code : imaging::kFormatUnknown;
}

} // namespace extension
