#pragma once
// The Effects operation: grayscale, inversion of chosen channels, sepia or a
// flip over each picture, written in its own format under a name carrying
// the effect's suffix, or over the source.

#include "engine/CFileManager.h"
#include "engine/PictureProcessor.h"

namespace platform {
class UserInterface;
}

namespace engine {

class EffectsProcessor final : public PictureProcessor {
public:
    /// `ui` shows the read messages; it must outlive the processor.
    explicit EffectsProcessor(platform::UserInterface& ui);

    bool processPicture(BatchJob& job, std::size_t index) override { return EffectPicture(job, index); }
    bool concurrent(const BatchJob&) const override { return true; }

    /// Applies job.effects to job.pictures[index] (applyEffect) and writes
    /// the picture at the same size in its own format. True when written.
    bool EffectPicture(BatchJob& job, std::size_t index);

private:
    CFileManager files_;
};

} // namespace engine
