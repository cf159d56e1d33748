#pragma once
// The graphic mark of the previews, decoded when its path or its file
// changes rather than at every redraw.

#include "imaging/Image.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace dialogs::preview {

class GraphicCache {
public:
    enum class State {
        NoPath,     ///< no graphic chosen
        Missing,    ///< no file at the path
        Unreadable, ///< a file that is not a picture the product reads
        Ready,
    };

    /// The picture at `path`, or null (see state()). The file is decoded
    /// again only when the path, its modification time or its size changed.
    const imaging::Image* get(const std::string& path);
    /// What the last get() found.
    State state() const { return state_; }

private:
    std::string path_;
    std::filesystem::file_time_type modified_{};
    std::uintmax_t size_ = 0;
    imaging::Image image_;
    State state_ = State::NoPath;
};

} // namespace dialogs::preview
