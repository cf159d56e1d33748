/*
 * Renames one batch picture on disk and keeps its list entry in step with the file. A name that is
 * unusable and a rename the system refuses end in the same message and log entry.
 */
#include "engine/RenameProcessor.h"

#include "engine/OutputNaming.h"
#include "platform/fs/RenameNoReplace.h"
#include "platform/ui/UserInterface.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// A name that would leave the folder or name no file at all; the dialog
// never offers one, a hand-made job might.
bool usableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

bool RenameProcessor::processPicture(BatchJob& job, std::size_t index) {
    if (index >= job.newNames.size()) {
        job.leaveUnchanged = true;
        return false;
    }
    return RenamePicture(job, index, job.newNames[index]);
}

bool RenameProcessor::RenamePicture(BatchJob& job, std::size_t index, const std::string& newName) {
    const std::string oldPath = job.pictures[index];
    // The two parts are joined as they are, so the folder must bring its own trailing separator.
    const std::string newPath = splitPath(oldPath).folder + newName;

    // Stays in place for an unusable name, so strerror has a reason to show.
    int err = EINVAL;
    // An unchanged name succeeds without touching the disk; a rename that never replaces could
    // find the picture itself in the way.
    if (usableName(newName))
        err = newPath == oldPath ? 0 : platform::renameNoReplace(oldPath, newPath);
    if (err == 0) {
        job.pictures[index] = newPath;
        return true;
    }

    const std::string text =
        settings::formatMessage(settings::LoadLocalizedString(settings::strings::kRenameFailed),
                                {oldPath, newName, std::strerror(err)});
    ui_.showMessage(text, settings::LoadLocalizedString(settings::strings::kMessageCaption),
                    platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    job.errorLog += "\r\n" + oldPath;
    job.leaveUnchanged = true;
    return false;
}

} // namespace engine
