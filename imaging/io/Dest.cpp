/*
 * Sends an encoder's bytes to an AtomicFile when file_ is set and to memory_ otherwise, behind one
 * failed_ flag that is never cleared. After a failure write() refuses further bytes and close()
 * does not commit. close() comes last, because it also ends writing.
 */
#include "imaging/io/Dest.h"

#include <new>

namespace imaging {

std::unique_ptr<Dest> Dest::openFile(const std::string& path) {
    auto file = std::make_unique<AtomicFile>(path);
    if (!file->ok()) {
        file->noteFailure();
        return nullptr;
    }
    // make_unique cannot reach the private constructor.
    std::unique_ptr<Dest> dest(new Dest);
    dest->file_ = std::move(file);
    return dest;
}

std::unique_ptr<Dest> Dest::openMemory() { return std::unique_ptr<Dest>(new Dest); }

Dest::~Dest() = default; // an uncommitted AtomicFile removes its temporary file

bool Dest::write(std::span<const std::uint8_t> bytes) {
    if (failed_ || closed_)
        return false;
    if (file_) {
        if (!file_->write(bytes)) {
            failed_ = true;
            file_->noteFailure();
            return false;
        }
    } else {
        try {
            memory_.insert(memory_.end(), bytes.begin(), bytes.end());
        } catch (const std::bad_alloc&) {
            fail(Error::OutOfMemory);
            return false;
        }
    }
    size_ += bytes.size();
    return true;
}

void Dest::fail(Error error) {
    failed_ = true;
    setLastError(error);
}

bool Dest::close() {
    // A repeated close() never commits again; it reports failed_ as it stands now.
    if (closed_)
        return !failed_;
    closed_ = true;
    if (failed_)
        return false;
    if (file_ && !file_->commit()) {
        failed_ = true;
        file_->noteFailure();
        return false;
    }
    return true;
}

} // namespace imaging
