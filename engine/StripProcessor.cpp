#include "engine/StripProcessor.h"

#include "engine/OriginalKeeper.h"
#include "engine/OutputNaming.h"
#include "engine/PictureTurn.h"
#include "engine/SourcePicture.h"
#include "imaging/IS40PictureSize.h"
#include "imaging/metadata/MetadataStripper.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

namespace engine {

namespace {
// The size a viewer shows the cleaned file at, which is the picture's own:
// its header's, turned as its orientation says (kept by every level).
std::pair<int, int> shownSize(SourcePicture& picture) {
    imaging::Source* in = picture.source();
    const auto size = in ? imaging::IS40_GetPictureSize(*in) : std::nullopt;
    if (!size)
        return {0, 0};
    if (PictureTurn::forOrientation(CFileManager::ReadOrientation(picture)).swapsSides())
        return {size->height, size->width};
    return {size->width, size->height};
}
} // namespace

StripProcessor::StripProcessor(platform::UserInterface& ui) : files_(ui) {}

bool StripProcessor::processPicture(BatchJob& job, std::size_t index) {
    const std::string source = job.pictures[index];
    const auto level = imaging::stripLevelFromNumber(job.stripLevel);
    SourcePicture picture(source);
    OriginalKeeper keeper(job, index, picture);
    const int format = picture.format();
    auto file = files_.ReadPictureFile(picture);
    if (!file || !level) {
        job.leaveUnchanged = true;
        return false;
    }
    if (!imaging::MetadataStripper::holdsMetadata(format))
        return leavePictureUnchanged(job, index, job.customFolder);

    const imaging::StrippedFile cleaned = imaging::MetadataStripper::strip(*file, format, *level);
    // Only the cleaned file waits for the picture's turn to be written.
    const bool same = !cleaned.changed;
    file.reset();
    const std::pair<int, int> shown = shownSize(picture);
    const std::string result = resultPath(source, job.customFolder, job.addSuffix != 0, kSuffix);
    job.pictures[index] = result;
    if (cleaned.error != imaging::Error::None) {
        job.logWriteFailure(
            result, settings::formatMessage(settings::LoadLocalizedString(settings::strings::kStripFailed),
                                            {imaging::errorMessage(cleaned.error)}));
        job.leaveUnchanged = true;
        return false;
    }
    // A picture that keeps its place and had nothing to lose stays untouched.
    if (same && result == source) {
        job.leaveUnchanged = false;
        return true;
    }
    std::string errorText;
    if (!files_.WriteFileBytes(result, cleaned.bytes, errorText, shown)) {
        job.logWriteFailure(result, errorText);
        job.leaveUnchanged = true;
        return false;
    }
    job.leaveUnchanged = false;
    return true;
}

} // namespace engine
