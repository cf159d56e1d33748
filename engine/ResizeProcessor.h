#pragma once
// The Resize operation: scales each picture to a preset or custom size and
// writes it in its own format.

#include "engine/CFileManager.h"
#include "engine/PictureProcessor.h"

namespace platform {
class UserInterface;
}

namespace engine {

class ResizeProcessor final : public PictureProcessor {
public:
    /// `ui` shows the read and size messages; it must outlive the processor.
    explicit ResizeProcessor(platform::UserInterface& ui);

    bool processPicture(BatchJob& job, std::size_t index) override { return ResizePicture(job, index); }
    bool concurrent(const BatchJob&) const override { return true; }

    /// Resizes job.pictures[index]: true when written, false when skipped.
    bool ResizePicture(BatchJob& job, std::size_t index);

private:
    platform::UserInterface& ui_;
    CFileManager files_;
};

} // namespace engine
