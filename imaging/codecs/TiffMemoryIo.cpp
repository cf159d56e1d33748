/*
 * Gives libtiff a set of callbacks in place of a file. The object itself is the client handle:
 * when reading, the callbacks serve bytes from the ByteInput, and when writing they keep the
 * output in written_; both share the position pos_. openRead and openWrite return the object even
 * if libtiff refused, so tiff() has to be checked. A write ends with finish, which closes the
 * handle before giving the buffer away; otherwise the destructor closes it.
 */
#include "imaging/codecs/TiffMemoryIo.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace imaging {

namespace {

// libtiff's own allocations beyond this fail instead of growing: no single
// strip, tile or table of a picture within our limits needs more.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t{1} << 30;
// A TIFF written here never exceeds what 32-bit offsets can address.
constexpr std::uint64_t kMaxWritten = 0xFFFFFFFFull;

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

} // namespace

std::unique_ptr<TiffMemoryIo> TiffMemoryIo::openRead(const ByteInput& input) {
    std::unique_ptr<TiffMemoryIo> io(new TiffMemoryIo);
    io->input_ = &input;
    io->open("r");
    return io;
}

std::unique_ptr<TiffMemoryIo> TiffMemoryIo::openWrite() {
    std::unique_ptr<TiffMemoryIo> io(new TiffMemoryIo);
    io->writing_ = true;
    io->open("w");
    return io;
}

// The options are needed only during the call and are freed on every way out. The handlers get
// this as user data, so messages raised while opening are already collected; the object must
// therefore keep its address, which the heap allocation in openRead and openWrite ensures.
bool TiffMemoryIo::open(const char* mode) {
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options)
        return false;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibraryAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, this);
    tiff_ = TIFFClientOpenExt("memory", mode, this, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                              unmapProc, options.get());
    return tiff_ != nullptr;
}

TiffMemoryIo::~TiffMemoryIo() {
    if (tiff_)
        TIFFClose(tiff_);
}

bool TiffMemoryIo::finish(std::vector<std::uint8_t>& out) {
    if (!tiff_)
        return false;
    // Errors may also come up during the close, so the flags are read after it, and tiff_ is
    // cleared so that the destructor does not close twice.
    const bool flushed = TIFFFlush(tiff_) != 0;
    TIFFClose(tiff_);
    tiff_ = nullptr;
    if (!flushed || errorSeen_ || bufferFailed_)
        return false;
    out = std::move(written_);
    return true;
}

tmsize_t TiffMemoryIo::readProc(thandle_t h, void* buf, tmsize_t size) {
    auto* io = static_cast<TiffMemoryIo*>(h);
    if (size < 0)
        return -1;
    if (!io->writing_) {
        const long long n = io->input_->read(io->pos_, buf, static_cast<std::size_t>(size));
        if (n > 0)
            io->pos_ += static_cast<std::uint64_t>(n);
        return static_cast<tmsize_t>(n);
    }
    const std::uint64_t total = io->written_.size();
    if (io->pos_ >= total)
        return 0;
    const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), total - io->pos_);
    std::memcpy(buf, io->written_.data() + io->pos_, static_cast<std::size_t>(n));
    io->pos_ += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t TiffMemoryIo::writeProc(thandle_t h, void* buf, tmsize_t size) {
    auto* io = static_cast<TiffMemoryIo*>(h);
    // Once the buffer has failed, each later write fails too, and finish reports it.
    if (!io->writing_ || size < 0 || io->bufferFailed_)
        return -1;
    const std::uint64_t end = io->pos_ + static_cast<std::uint64_t>(size);
    if (end > kMaxWritten) {
        io->bufferFailed_ = true;
        return -1;
    }
    // libtiff may go back and overwrite, so the buffer grows only if the write ends past it; with
    // 100 bytes held, 20 bytes at 90 make it 110. The bytes of a gap left by a seek become zero
    // through resize.
    try {
        if (end > io->written_.size())
            io->written_.resize(static_cast<std::size_t>(end));
    } catch (const std::bad_alloc&) {
        io->bufferFailed_ = true;
        return -1;
    }
    std::memcpy(io->written_.data() + io->pos_, buf, static_cast<std::size_t>(size));
    io->pos_ = end;
    return size;
}

toff_t TiffMemoryIo::seekProc(thandle_t h, toff_t offset, int whence) {
    auto* io = static_cast<TiffMemoryIo*>(h);
    const std::uint64_t total = io->writing_ ? io->written_.size() : io->input_->size();
    std::uint64_t target;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    // Offsets are unsigned, so a step back arrives as a huge number and the sum wraps round to the
    // earlier position.
    case SEEK_CUR:
        target = io->pos_ + offset;
        break;
    case SEEK_END:
        target = total + offset;
        break;
    default:
        return static_cast<toff_t>(-1);
    }
    // Reading may not go past the data; writing past the end leaves a gap
    // that the next write fills.
    if ((!io->writing_ && target > total) || target > kMaxWritten * 2)
        return static_cast<toff_t>(-1);
    io->pos_ = target;
    return target;
}

int TiffMemoryIo::closeProc(thandle_t) { return 0; }

toff_t TiffMemoryIo::sizeProc(thandle_t h) {
    auto* io = static_cast<TiffMemoryIo*>(h);
    return io->writing_ ? io->written_.size() : io->input_->size();
}

int TiffMemoryIo::mapProc(thandle_t h, void** base, toff_t* size) {
    auto* io = static_cast<TiffMemoryIo*>(h);
    // Returning 0 makes libtiff fall back on readProc and seekProc.
    if (io->writing_)
        return 0;
    const auto memory = io->input_->contiguous();
    if (!memory)
        return 0;
    // libtiff only reads through a mapping it did not open for writing.
    *base = const_cast<std::uint8_t*>(memory->data());
    *size = memory->size();
    return 1;
}

void TiffMemoryIo::unmapProc(thandle_t, void*, toff_t) {}

int TiffMemoryIo::onError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* io = static_cast<TiffMemoryIo*>(user);
    // Only the first message is kept; the nonzero result tells libtiff not to pass it on to its
    // global handler.
    if (!io->errorSeen_) {
        const int n = std::snprintf(io->firstError_, sizeof io->firstError_, "%s: ", module ? module : "");
        if (n > 0 && static_cast<std::size_t>(n) < sizeof io->firstError_)
            std::vsnprintf(io->firstError_ + n, sizeof io->firstError_ - n, fmt, ap);
    }
    io->errorSeen_ = true;
    return 1;
}

int TiffMemoryIo::onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

} // namespace imaging
