/*
 * Opens an ordinary file once, reads its head and its last bytes through that descriptor and has
 * the format guessed from both and the length. A format that isSupportedFormat() refuses is
 * reported as unknown. The reads go through pread(), which leaves the file position alone, so the
 * descriptor in the returned probe still stands where it was opened.
 */
#include "imaging/io/FileProbe.h"

#include "imaging/codecs/FormatDetection.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

namespace {

// Reads exactly `count` bytes at `offset`; false on an error or a file
// that became shorter.
bool readAt(int fd, std::uint8_t* to, std::size_t count, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, to + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

FileProbe FileProbe::open(const std::string& path) {
    FileProbe probe;
    struct stat st {};
    probe.fd = platform::openRegularFile(path, probe.error, &st);
    if (!probe.fd)
        return probe;
    probe.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    probe.status = st;
    probe.head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(probe.size, kHeadBytes)));
    std::uint8_t tail[FormatDetection::kTailBytes];
    // In a file shorter than the buffer the tail is the whole file, read from offset 0, so size -
    // tailSize cannot wrap. An empty file makes both reads succeed with nothing read.
    const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(probe.size, sizeof tail));
    if (!readAt(probe.fd.get(), probe.head.data(), probe.head.size(), 0) ||
        !readAt(probe.fd.get(), tail, tailSize, probe.size - tailSize)) {
        probe.error = platform::FileError::ReadFailed;
        probe.fd.reset();
        probe.head.clear();
        return probe;
    }
    probe.format = FormatDetection::guess(FileEdges{probe.head, probe.size, {tail, tailSize}});
    if (!isSupportedFormat(probe.format))
        probe.format = kFormatUnknown;
    return probe;
}

int FileProbe::detectFormat(const std::string& path) {
    // Failures need no branch here: the early returns of open() leave format at kFormatUnknown.
    return open(path).format;
}

} // namespace imaging
