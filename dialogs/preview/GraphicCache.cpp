/*
 * Holds one decoded picture together with the path, time and size it was decoded from. The
 * returned pointer refers to the cache's own image, so a later get can change or empty what it
 * shows.
 */
#include "dialogs/preview/GraphicCache.h"

#include "dialogs/preview/PreviewPictures.h"

namespace dialogs::preview {

const imaging::Image* GraphicCache::get(const std::string& path) {
    if (path.empty()) {
        path_.clear();
        image_ = {};
        state_ = State::NoPath;
        return nullptr;
    }
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        // Forgetting the path forces a new decode once the file is back.
        path_.clear();
        image_ = {};
        state_ = State::Missing;
        return nullptr;
    }
    const auto modified = std::filesystem::last_write_time(path, ec);
    const auto size = std::filesystem::is_regular_file(status) ? std::filesystem::file_size(path, ec) : 0;
    if (path != path_ || modified != modified_ || size != size_) {
        path_ = path;
        modified_ = modified;
        size_ = size;
        image_ = decodePicture(path);
        // An unreadable result is cached too, so a bad file is not decoded at every redraw.
        state_ = image_.empty() ? State::Unreadable : State::Ready;
    }
    return state_ == State::Ready ? &image_ : nullptr;
}

} // namespace dialogs::preview
