#pragma once
// The graphic mark of a Caption & Frame batch, prepared for the whole batch:
// its header is read once, at the first picture; a mark that no picture can
// take (beyond the size limits, or more memory than a picture may use) is
// refused there with one message; otherwise it is decoded the first time a
// picture's canvas can take it, and kept for the rest of the batch. Safe to
// use from the batch's workers at once: the reading is done in the turn of
// the picture that needs it, so its message comes in the batch's order.

#include "engine/CFileManager.h"
#include "imaging/Image.h"

#include <memory>
#include <mutex>
#include <string>

namespace platform {
class UserInterface;
}

namespace engine {

class CaptionMark {
public:
    /// `ui` shows the read messages; it must outlive the mark.
    explicit CaptionMark(platform::UserInterface& ui);

    /// The mark at `path` (the batch's "CaptionGraphPath ") upright, for a
    /// framed canvas of `canvasWidth` x `canvasHeight`; null when it cannot
    /// be stamped on that canvas: the file is missing (quietly), cannot be
    /// read or was refused (its message shown once for the batch), or it is
    /// larger than the canvas both ways (then it is not even decoded).
    /// `stable` false says the mark may change during the batch (it is one
    /// of the batch's files): it is then read anew for every picture.
    std::shared_ptr<const imaging::Image> forCanvas(const std::string& path, long long canvasWidth,
                                                    long long canvasHeight, bool stable);

private:
    // What is known of the mark at `path_`.
    enum class State { Unknown, Missing, Refused, Sized, Decoded, Unreadable };

    void readHeader();
    void decode();

    CFileManager files_;
    std::mutex mutex_;
    std::string path_;
    State state_ = State::Unknown;
    int width_ = 0; ///< upright, from the header
    int height_ = 0;
    std::shared_ptr<const imaging::Image> picture_;
};

} // namespace engine
