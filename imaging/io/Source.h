#pragma once
// An opened input with a read position: bytes in memory, or an ordinary
// file read on demand through its descriptor, so streaming decoders never
// hold the whole file. Only ordinary files are opened: a FIFO, device or
// folder is refused at once.

#include "imaging/Error.h"
#include "imaging/io/ByteInput.h"
#include "platform/fs/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace imaging {

class Source {
public:
    /// Reads the file at `path` (UTF-8) whole into memory. nullptr, with the
    /// last error set to CannotOpen or ReadFailed, when it cannot be opened,
    /// is not an ordinary file or cannot be read.
    static std::unique_ptr<Source> openFile(const std::string& path);
    /// Reads at most the first `maxBytes` of the file (for header parsing).
    static std::unique_ptr<Source> openFilePrefix(const std::string& path, std::size_t maxBytes);
    /// Opens the file at `path` without reading it: decoders read what they
    /// need. nullptr, with the last error CannotOpen, as openFile.
    static std::unique_ptr<Source> openStream(const std::string& path);
    /// Reads on demand from `fd`, an ordinary file of `size` bytes open at
    /// any position (reads never move it).
    static std::unique_ptr<Source> fromDescriptor(platform::UniqueFd fd, std::uint64_t size);
    /// Keeps a copy of `bytes`.
    static std::unique_ptr<Source> openMemory(std::span<const std::uint8_t> bytes);
    /// Takes over `bytes` without copying.
    static std::unique_ptr<Source> fromBuffer(std::vector<std::uint8_t> bytes);

    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    /// True when the data is in memory (not read from a file on demand).
    bool inMemory() const { return !fd_; }
    /// The whole data. A file read on demand is read whole on first use:
    /// prefer readAt() or ByteInput for large data. Empty when that fails.
    std::span<const std::uint8_t> bytes() const;
    /// True when the bytes are the whole file (not a prefix of it).
    bool complete() const { return complete_; }
    std::size_t size() const { return size_; }
    std::size_t position() const { return pos_; }
    /// Moves the read position; false (position unchanged) past the end.
    bool seek(std::size_t offset);
    /// The bytes from the read position on (see bytes()).
    std::span<const std::uint8_t> remaining() const;
    /// Copies up to `count` bytes from `offset` (from the start of the data,
    /// whatever the position) into `to`: the number copied, fewer only at
    /// the end, or -1 on an I/O error.
    long long readAt(std::uint64_t offset, void* to, std::size_t count) const;

private:
    Source() = default;
    bool loadWhole() const;

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    std::vector<std::uint8_t> owned_;
    bool complete_ = true;
    platform::UniqueFd fd_;
    mutable std::vector<std::uint8_t> loaded_; // a file source read whole by bytes()
    mutable bool loadTried_ = false;
};

/// The data of a source from its read position on, as a ByteInput.
class SourceInput final : public ByteInput {
public:
    explicit SourceInput(const Source& source) : source_(source), base_(source.position()) {}
    std::uint64_t size() const override { return source_.size() - base_; }
    long long read(std::uint64_t offset, void* to, std::size_t count) const override {
        return offset > size() ? 0 : source_.readAt(base_ + offset, to, count);
    }
    std::optional<std::span<const std::uint8_t>> contiguous() const override {
        if (!source_.inMemory())
            return std::nullopt;
        return source_.remaining();
    }

private:
    const Source& source_;
    std::uint64_t base_;
};

} // namespace imaging
