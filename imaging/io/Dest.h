#pragma once
// An opened output for encoders: a file written through AtomicFile (the
// target changes only when close() finds every write succeeded) or a
// growing memory block (size probes, uploads, tests).

#include "imaging/io/AtomicFile.h"
#include "imaging/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace imaging {

class Dest {
public:
    /// Prepares a write to `path`; nullptr with last error WriteFailed when
    /// the folder cannot take a temporary file.
    static std::unique_ptr<Dest> openFile(const std::string& path);
    static std::unique_ptr<Dest> openMemory();

    /// Discards the output unless close() succeeded.
    ~Dest();
    Dest(const Dest&) = delete;
    Dest& operator=(const Dest&) = delete;

    /// Appends bytes; false once anything failed.
    bool write(std::span<const std::uint8_t> bytes);
    bool write(const void* data, std::size_t size) {
        return write(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size));
    }
    /// Marks the output as failed: close() will then leave the target alone.
    void fail(Error error);
    bool failed() const { return failed_; }
    /// Bytes written so far.
    std::uint64_t size() const { return size_; }
    /// The bytes of a memory destination.
    const std::vector<std::uint8_t>& memory() const { return memory_; }
    std::vector<std::uint8_t> takeMemory() { return std::move(memory_); }

    /// Finishes the output: a file is renamed over its target only when no
    /// write failed. True when the output is complete.
    bool close();

private:
    Dest() = default;

    std::unique_ptr<AtomicFile> file_;
    std::vector<std::uint8_t> memory_;
    std::uint64_t size_ = 0;
    bool failed_ = false;
    bool closed_ = false;
};

} // namespace imaging
