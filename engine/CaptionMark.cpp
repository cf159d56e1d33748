#include "engine/CaptionMark.h"

#include "engine/PictureOrder.h"
#include "engine/PictureTurn.h"
#include "engine/UprightPicture.h"
#include "imaging/IS40Files.h"
#include "imaging/IS40PictureSize.h"
#include "imaging/Limits.h"
#include "imaging/MemoryBudget.h"

#include <filesystem>
#include <utility>

namespace engine {

CaptionMark::CaptionMark(platform::UserInterface& ui) : files_(ui) {}

void CaptionMark::readHeader() {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) {
        state_ = State::Missing;
        return;
    }
    int format = imaging::kFormatUnknown;
    std::optional<imaging::PictureSize> size;
    if (auto source = imaging::IS40_OpenFileSource(path_)) {
        format = imaging::IS40_GuessFileType(*source);
        size = imaging::IS40_GetPictureSize(*source);
    }
    if (!size) {
        // Decoding tells the reader's own message; a header that cannot be
        // read promises no picture, so nothing large is allocated.
        decode();
        return;
    }
    if (!imaging::dimensionsAllowed(size->width, size->height)) {
        imaging::setLastError(imaging::sizeRefusal(size->width, size->height));
        files_.ReportUnreadable(path_, format);
        state_ = State::Refused;
        return;
    }
    // A mark that alone takes more than a picture may use fits no picture.
    // Nothing is reserved for it here: the decode reserves what it takes.
    const std::uint64_t limit = CFileManager::PictureMemoryLimit();
    if (imaging::MemoryBudget::pictureBytes(size->width, size->height, 24) > limit) {
        const imaging::MemoryBudget::Scope budget(limit);
        (void)imaging::MemoryBudget::admit(size->width, size->height, 24); // refused: records the need told
        files_.ReportUnreadable(path_, format);
        state_ = State::Refused;
        return;
    }
    const bool sideways = PictureTurn::forOrientation(CFileManager::ReadOrientation(path_)).swapsSides();
    width_ = sideways ? size->height : size->width;
    height_ = sideways ? size->width : size->height;
    state_ = State::Sized;
}

void CaptionMark::decode() {
    PictureRecord record;
    if (!files_.ReadPicture(path_, record) || !turnUpright(record)) {
        state_ = State::Unreadable;
        return;
    }
    width_ = record.image.width;
    height_ = record.image.height;
    picture_ = std::make_shared<const imaging::Image>(std::move(record.image));
    state_ = State::Decoded;
}

std::shared_ptr<const imaging::Image> CaptionMark::forCanvas(const std::string& path, long long canvasWidth,
                                                             long long canvasHeight, bool stable) {
    std::unique_lock lock(mutex_);
    if (path != path_ || !stable) {
        path_ = path;
        state_ = State::Unknown;
        picture_.reset();
    }
    const auto fits = [&] { return canvasWidth >= width_ || canvasHeight >= height_; };
    const auto needsWork = [&] { return state_ == State::Unknown || (state_ == State::Sized && fits()); };
    if (needsWork()) {
        // Read in this picture's turn: every earlier picture is done, so the
        // first picture in order that needs the reading does it and shows
        // its message, and the reader's messages never wait on a lock.
        lock.unlock();
        waitForPictureOrder();
        lock.lock();
        if (state_ == State::Unknown)
            readHeader();
        if (state_ == State::Sized && fits())
            decode();
    }
    // Larger than the canvas both ways: never stamped, so never decoded for it.
    if (state_ != State::Decoded || !fits())
        return nullptr;
    return picture_;
}

} // namespace engine
