/*
 * Supplies picture data from a buffer it owns or on demand from a descriptor, with a set fd_
 * selecting the second way. The whole-file, prefix and memory openers end in fromBuffer(), the
 * stream opener in fromDescriptor(). readAt() serves both kinds and ignores pos_, whereas bytes()
 * and remaining() on a file first load all of it into loaded_, which is then kept.
 */
#include "imaging/io/Source.h"

#include "platform/fs/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

namespace {

// TooLarge becomes OutOfMemory because the data was meant to fit in memory; codes without a case,
// such as NotFound, become CannotOpen.
Error errorFor(platform::FileError error) {
    switch (error) {
    case platform::FileError::None:
        return Error::None;
    case platform::FileError::TooLarge:
        return Error::OutOfMemory;
    case platform::FileError::ReadFailed:
        return Error::ReadFailed;
    default:
        return Error::CannotOpen;
    }
}

} // namespace

std::unique_ptr<Source> Source::openFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    const platform::FileError error = platform::readRegularFile(path, SIZE_MAX, bytes);
    if (error != platform::FileError::None) {
        setLastError(errorFor(error));
        return nullptr;
    }
    return fromBuffer(std::move(bytes));
}

std::unique_ptr<Source> Source::openFilePrefix(const std::string& path, std::size_t maxBytes) {
    std::vector<std::uint8_t> bytes;
    bool complete = false;
    const platform::FileError error = platform::readRegularFilePrefix(path, maxBytes, bytes, complete);
    if (error != platform::FileError::None) {
        setLastError(errorFor(error));
        return nullptr;
    }
    auto result = fromBuffer(std::move(bytes));
    result->complete_ = complete;
    return result;
}

std::unique_ptr<Source> Source::openStream(const std::string& path) {
    platform::FileError error = platform::FileError::None;
    struct stat st {};
    platform::UniqueFd fd = platform::openRegularFile(path, error, &st);
    if (!fd) {
        setLastError(errorFor(error));
        return nullptr;
    }
    // A negative st_size would turn into a huge unsigned length, so it counts as 0.
    return fromDescriptor(std::move(fd), st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0);
}

std::unique_ptr<Source> Source::fromDescriptor(platform::UniqueFd fd, std::uint64_t size) {
    std::unique_ptr<Source> src(new Source);
    src->fd_ = std::move(fd);
    // Matters where size_t is 32 bits wide: a longer file is then cut to SIZE_MAX bytes.
    src->size_ = static_cast<std::size_t>(std::min<std::uint64_t>(size, SIZE_MAX));
    return src;
}

std::unique_ptr<Source> Source::openMemory(std::span<const std::uint8_t> bytes) {
    return fromBuffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::unique_ptr<Source> Source::fromBuffer(std::vector<std::uint8_t> bytes) {
    std::unique_ptr<Source> src(new Source);
    src->owned_ = std::move(bytes);
    // Taken after the move, since data_ must point into the vector this object keeps; resizing
    // owned_ later would leave it dangling.
    src->data_ = src->owned_.data();
    src->size_ = src->owned_.size();
    return src;
}

Source::~Source() = default;

bool Source::seek(std::size_t offset) {
    // An offset equal to size_ is allowed and leaves nothing remaining.
    if (offset > size_)
        return false;
    pos_ = offset;
    return true;
}

long long Source::readAt(std::uint64_t offset, void* to, std::size_t count) const {
    if (offset >= size_)
        return 0;
    // The check above keeps the subtraction from wrapping. With size_ 100, offset 90 and count 20,
    // count becomes 10.
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    if (count == 0)
        return 0; // `to` may be null for an empty read
    if (inMemory()) {
        std::memcpy(to, data_ + offset, count);
        return static_cast<long long>(count);
    }
    auto* bytes = static_cast<std::uint8_t*>(to);
    std::size_t done = 0;
    while (done < count) {
        // pread() may deliver less than asked, so the loop continues from done until count is
        // reached.
        const ssize_t n = ::pread(fd_.get(), bytes + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break; // the file became shorter since it was opened
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

bool Source::loadWhole() const {
    // Loading is tried once. After a failure loaded_ is empty while size_ is not, so later calls
    // return false without reading again or setting the last error.
    if (loadTried_)
        return loaded_.size() == size_;
    loadTried_ = true;
    try {
        loaded_.resize(size_);
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return false;
    }
    const long long got = readAt(0, loaded_.data(), loaded_.size());
    // Covers both -1 and a short count from a file that shrank; a partial load is dropped rather
    // than returned as the whole data.
    if (got != static_cast<long long>(size_)) {
        loaded_.clear();
        setLastError(Error::ReadFailed);
        return false;
    }
    return true;
}

std::span<const std::uint8_t> Source::bytes() const {
    if (inMemory())
        return {data_, size_};
    if (!loadWhole())
        return {};
    return loaded_;
}

std::span<const std::uint8_t> Source::remaining() const {
    const auto all = bytes();
    // After a failed load all is empty while pos_ may be greater than 0, and subspan() past the
    // end is undefined.
    return pos_ <= all.size() ? all.subspan(pos_) : std::span<const std::uint8_t>{};
}

} // namespace imaging
