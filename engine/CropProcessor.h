#pragma once
// The Crop operation: cuts the rectangle drawn in the crop window out of the
// one picture of the job and writes it in the picture's own format.

#include "engine/CFileManager.h"
#include "engine/PictureProcessor.h"

namespace platform {
class UserInterface;
}

namespace engine {

class CropProcessor final : public PictureProcessor {
public:
    /// `ui` shows the read messages; it must outlive the processor.
    explicit CropProcessor(platform::UserInterface& ui);

    bool processPicture(BatchJob& job, std::size_t index) override { return CropPicture(job, index); }

    /// Cuts job.crop* out of job.cropSource and writes it beside the source
    /// (job.sameAsSource) or into job.customFolder, as the source's name or
    /// with "_cropped" (job.cropAddSuffix). The rectangle is in pixels of the
    /// picture as displayed, clamped to it; one wholly outside it skips the
    /// picture. True when written.
    bool CropPicture(BatchJob& job, std::size_t index);

private:
    CFileManager files_;
};

} // namespace engine
