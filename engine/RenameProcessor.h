#pragma once
// The Rename operation: gives each picture the new name the rename dialog
// computed (BuildNewNames), in its own folder, never replacing another file.

#include "engine/PictureProcessor.h"

#include <string>

namespace platform {
class UserInterface;
}

namespace engine {

class RenameProcessor final : public PictureProcessor {
public:
    /// `ui` shows the failure messages; it must outlive the processor.
    explicit RenameProcessor(platform::UserInterface& ui) : ui_(ui) {}

    /// Renames job.pictures[index] to job.newNames[index]; a picture without
    /// a new name is skipped.
    bool processPicture(BatchJob& job, std::size_t index) override;

    /// Renames the file job.pictures[index] to `newName` (a file name, no
    /// folder) in its own folder and puts the new path into the entry. An
    /// existing file of that name is never replaced: the rename fails, shows
    /// a message naming the file and the system's reason, logs the old path
    /// and leaves the picture's entry as it was. True when renamed.
    bool RenamePicture(BatchJob& job, std::size_t index, const std::string& newName);

private:
    platform::UserInterface& ui_;
};

} // namespace engine
