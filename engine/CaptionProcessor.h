#pragma once
// The Caption & Frame operation: frames each picture, stamps a text or a
// graphic mark on it (composeCaption) and writes it in its own format. When
// the graphic mark cannot be stamped, the picture is copied unchanged into
// the destination instead and counts as skipped.

#include "engine/CFileManager.h"
#include "engine/CaptionMark.h"
#include "engine/PictureProcessor.h"

#include <optional>

namespace platform {
class UserInterface;
}

namespace engine {

class CaptionProcessor final : public PictureProcessor {
public:
    /// `ui` shows the read messages; it must outlive the processor.
    explicit CaptionProcessor(platform::UserInterface& ui);

    bool processPicture(BatchJob& job, std::size_t index) override { return CaptionPicture(job, index); }
    /// True unless the graphic mark is missing, one of the pictures, or a file
    /// some picture may write: then an earlier picture could change what a
    /// later one stamps.
    bool concurrent(const BatchJob& job) const override;

    /// Composes job.caption over job.pictures[index] and writes the canvas
    /// under the "_caf" name or over the source. True when written.
    bool CaptionPicture(BatchJob& job, std::size_t index);

private:
    CFileManager files_;
    // The graphic mark, prepared once for the batch.
    CaptionMark mark_;
    // Whether the mark stays as it is for the whole batch (concurrent()),
    // decided at the batch's first picture.
    std::optional<bool> markStable_;
};

} // namespace engine
