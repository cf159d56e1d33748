#pragma once
// One write of a picture's result, under every rule that guards the files
// already there: the batch's claims (never over another picture of the
// batch or a result it wrote), the picture's OriginalKeeper (never over a
// file that is not the picture's own in place of the original; the
// original into the Trash first; the source's dates), in the picture's
// turn of a parallel run. Every writer of the engine goes through it.

#include "imaging/io/Dest.h"
#include "platform/fs/Trash.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace engine {

class ResultWrite {
public:
    /// Asks the rules about `target` (waiting for the picture's turn).
    explicit ResultWrite(std::string target);

    /// The error-log text when the rules refuse the write; nothing when it
    /// may go on.
    const std::optional<std::string>& refused() const { return refused_; }
    /// The destination to encode into; nullptr (last error WriteFailed) when
    /// the folder takes no file. Only when not refused.
    std::unique_ptr<imaging::Dest> open();
    /// Closes `dest`, putting the file in place, and records the result, a
    /// picture of `shown` width and height as displayed (0, 0 when not
    /// known). True when it is in place.
    bool commit(std::unique_ptr<imaging::Dest> dest, std::pair<int, int> shown = {0, 0});

private:
    std::string target_;
    std::optional<std::string> refused_;
    bool replacesSource_ = false; ///< the result takes the place of the picture's own file
    bool keepExisting_ = false;
};

} // namespace engine
