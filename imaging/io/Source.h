#pragma once
// An opened input: the whole file or a memory block in memory, with a read
// position. Decoders parse the bytes directly.

#include "imaging/Error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace imaging {

class Source {
public:
    /// Reads the file at `path` (UTF-8). nullptr, with the last error set to
    /// CannotOpen or ReadFailed, when it cannot be opened or is a folder.
    static std::unique_ptr<Source> openFile(const std::string& path);
    /// Reads at most the first `maxBytes` of the file (for header parsing).
    static std::unique_ptr<Source> openFilePrefix(const std::string& path, std::size_t maxBytes);
    /// Keeps a copy of `bytes`.
    static std::unique_ptr<Source> openMemory(std::span<const std::uint8_t> bytes);
    /// Takes over `bytes` without copying.
    static std::unique_ptr<Source> fromBuffer(std::vector<std::uint8_t> bytes);

    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    /// True when the bytes are the whole file (not a prefix of it).
    bool complete() const { return complete_; }
    std::size_t size() const { return size_; }
    std::size_t position() const { return pos_; }
    /// Moves the read position; false (position unchanged) past the end.
    bool seek(std::size_t offset);
    /// The bytes from the read position on.
    std::span<const std::uint8_t> remaining() const { return {data_ + pos_, size_ - pos_}; }

private:
    Source() = default;

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    std::vector<std::uint8_t> owned_;
    bool complete_ = true;
};

} // namespace imaging
