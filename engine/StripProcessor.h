#pragma once
// The "Remove personal data" operation: takes the location, the camera and
// owner, or all metadata but the orientation and the colour profile out of
// each picture without re-encoding it (the picture data stays byte for
// byte), and writes the file over the source, beside it with "_clean", or
// into the chosen folder. BMP, PCX and TGA pictures hold no metadata and
// are left as they are.

#include "engine/CFileManager.h"
#include "engine/PictureProcessor.h"

namespace platform {
class UserInterface;
}

namespace engine {

class StripProcessor final : public PictureProcessor {
public:
    /// The suffix of a cleaned copy's name.
    static constexpr const char* kSuffix = "_clean";

    /// `ui` shows the read messages; it must outlive the processor.
    explicit StripProcessor(platform::UserInterface& ui);

    /// Cleans job.pictures[index] at job.stripLevel. True when written (or
    /// when a picture replaced in place had nothing to remove).
    bool processPicture(BatchJob& job, std::size_t index) override;
    bool concurrent(const BatchJob&) const override { return true; }

private:
    CFileManager files_;
};

} // namespace engine
