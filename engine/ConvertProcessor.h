#pragma once
// The Format conversion operation: rewrites each picture in the chosen
// output format under that format's extension, optionally leaving pictures
// already in it alone and keeping JPEG output under a size limit.

#include "engine/CFileManager.h"
#include "engine/PictureProcessor.h"

namespace platform {
class UserInterface;
}

namespace engine {

class ConvertProcessor final : public PictureProcessor {
public:
    /// `ui` shows the read messages; it must outlive the processor.
    explicit ConvertProcessor(platform::UserInterface& ui);

    bool processPicture(BatchJob& job, std::size_t index) override { return ConvertPicture(job, index); }
    bool concurrent(const BatchJob&) const override { return true; }

    /// Converts job.pictures[index] to job.outputFormat. Beside the source
    /// without a suffix the converted file replaces the source: the source is
    /// deleted once the new file is completely written. True when written.
    bool ConvertPicture(BatchJob& job, std::size_t index);

private:
    CFileManager files_;
};

} // namespace engine
