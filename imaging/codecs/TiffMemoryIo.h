#pragma once
// libtiff handles over picture data: reading from a ByteInput (memory, or a
// file read on demand, so a TIFF is never held whole), or writing into a
// growing buffer (libtiff seeks back while writing, so it cannot stream into
// a destination). libtiff's messages are collected here rather than
// printed. Internal to the TIFF codec.

#include "imaging/io/ByteInput.h"

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace imaging {

class TiffMemoryIo {
public:
    /// Opens `input` (which must outlive the object) for reading; check tiff().
    static std::unique_ptr<TiffMemoryIo> openRead(const ByteInput& input);
    /// Opens an empty buffer for writing; check tiff().
    static std::unique_ptr<TiffMemoryIo> openWrite();

    /// Closes the handle (writing any pending directory).
    ~TiffMemoryIo();
    TiffMemoryIo(const TiffMemoryIo&) = delete;
    TiffMemoryIo& operator=(const TiffMemoryIo&) = delete;

    TIFF* tiff() const { return tiff_; }
    /// True once libtiff reported an error.
    bool errorSeen() const { return errorSeen_; }
    /// The first error message libtiff reported, for diagnostics.
    const char* firstError() const { return firstError_; }
    /// Closes the handle and hands over what was written; false when
    /// libtiff or the buffer failed on the way.
    bool finish(std::vector<std::uint8_t>& out);

private:
    TiffMemoryIo() = default;
    bool open(const char* mode);

    static tmsize_t readProc(thandle_t h, void* buf, tmsize_t size);
    static tmsize_t writeProc(thandle_t h, void* buf, tmsize_t size);
    static toff_t seekProc(thandle_t h, toff_t offset, int whence);
    static int closeProc(thandle_t h);
    static toff_t sizeProc(thandle_t h);
    static int mapProc(thandle_t h, void** base, toff_t* size);
    static void unmapProc(thandle_t h, void* base, toff_t size);
    static int onError(TIFF*, void* user, const char* module, const char* fmt, va_list ap);
    static int onWarning(TIFF*, void* user, const char* module, const char* fmt, va_list ap);

    TIFF* tiff_ = nullptr;
    const ByteInput* input_ = nullptr;
    std::vector<std::uint8_t> written_;
    bool writing_ = false;
    bool bufferFailed_ = false;
    std::uint64_t pos_ = 0;
    bool errorSeen_ = false;
    char firstError_[256] = {};
};

} // namespace imaging
