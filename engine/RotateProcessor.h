#pragma once
// The Rotate operation: turns each picture by a quarter or half turn, or as
// its EXIF orientation says, and writes it in its own format. JPEG pictures
// can be turned losslessly, without re-encoding.

#include "engine/CFileManager.h"
#include "engine/PictureProcessor.h"

namespace platform {
class UserInterface;
}

namespace engine {

class SourcePicture;

class RotateProcessor final : public PictureProcessor {
public:
    /// `ui` shows the read messages; it must outlive the processor.
    explicit RotateProcessor(platform::UserInterface& ui);

    bool processPicture(BatchJob& job, std::size_t index) override {
        return RotatePicture(job, index, job.rotateAngle, job.jpegQuality);
    }
    bool concurrent(const BatchJob&) const override { return true; }

    /// Turns job.pictures[index] by `angle` (90 clockwise, -90
    /// counter-clockwise, 180, or 0 for the picture's EXIF orientation) and
    /// writes it, JPEG at `quality` (or the source's, as job.writeQuality
    /// says). With job.losslessRotate a JPEG goes to
    /// RotateLossless and any other picture is skipped. True when written.
    bool RotatePicture(BatchJob& job, std::size_t index, int angle, int quality);

    /// Turns the JPEG job.pictures[index] by `angle` by rearranging its
    /// compressed blocks, and rebuilds its EXIF block (thumbnail kept,
    /// orientation normal). True when written.
    bool RotateLossless(BatchJob& job, std::size_t index, int angle);

private:
    /// RotateLossless over the picture as RotatePicture opened it.
    bool rotateLossless(BatchJob& job, std::size_t index, int angle, SourcePicture& picture);

    CFileManager files_;
};

} // namespace engine
