#pragma once
// Random-access reading of picture data that may sit in memory or in a
// file, so decoders that stream (libjpeg, libpng, libtiff) never need the
// whole file in memory.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace imaging {

class ByteInput {
public:
    virtual ~ByteInput() = default;
    /// Length of the data in bytes.
    virtual std::uint64_t size() const = 0;
    /// Copies up to `count` bytes from `offset` into `to`: the number
    /// copied (fewer only at the end of the data), or -1 on an I/O error.
    virtual long long read(std::uint64_t offset, void* to, std::size_t count) const = 0;
    /// All the data, when it is in memory already.
    virtual std::optional<std::span<const std::uint8_t>> contiguous() const { return std::nullopt; }
};

/// Bytes in memory; they must outlive the input.
class MemoryInput final : public ByteInput {
public:
    explicit MemoryInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    long long read(std::uint64_t offset, void* to, std::size_t count) const override {
        if (offset >= bytes_.size())
            return 0;
        const std::size_t n = count < bytes_.size() - offset ? count : bytes_.size() - offset;
        std::memcpy(to, bytes_.data() + offset, n);
        return static_cast<long long>(n);
    }
    std::optional<std::span<const std::uint8_t>> contiguous() const override { return bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace imaging
