#pragma once
// The fuzz input as a file read on demand would be: not contiguous, so the
// decoders take their streaming paths (libjpeg source manager, libpng read
// callback, libtiff client reads without a mapping).

#include "imaging/io/ByteInput.h"

#include <span>

class StreamedInput final : public imaging::ByteInput {
public:
    explicit StreamedInput(std::span<const std::uint8_t> bytes) : memory_(bytes) {}
    std::uint64_t size() const override { return memory_.size(); }
    long long read(std::uint64_t offset, void* to, std::size_t count) const override {
        return memory_.read(offset, to, count);
    }

private:
    imaging::MemoryInput memory_;
};
