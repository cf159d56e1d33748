#include "engine/EffectsProcessor.h"

#include "engine/CExif.h"
#include "engine/MarkerQueueGuard.h"
#include "engine/OriginalKeeper.h"
#include "engine/OutputNaming.h"
#include "engine/PictureEffect.h"
#include "engine/SourcePicture.h"
#include "engine/UprightPicture.h"
#include "imaging/FormatCode.h"

#include <string>

namespace engine {

EffectsProcessor::EffectsProcessor(platform::UserInterface& ui) : files_(ui) {}

bool EffectsProcessor::EffectPicture(BatchJob& job, std::size_t index) {
    const std::string source = job.pictures[index];
    MarkerQueueGuard markers;
    SourcePicture picture(source);
    OriginalKeeper keeper(job, index, picture);

    PictureRecord record;
    if (!files_.ReadPicture(picture, record)) {
        job.leaveUnchanged = true;
        return false;
    }
    // The effect works on the pixels as stored; a flip is chosen on the
    // picture as displayed.
    if (!applyEffect(record.image, effectOnStoredPixels(job.effects, record.orientation))) {
        job.leaveUnchanged = true;
        return false;
    }

    const int sourceFormat = record.format;
    record.format = imaging::keptFormat(sourceFormat);
    const std::string result =
        resultPathFor(sourceFormat, source, job.customFolder, job.addSuffix != 0, effectSuffix(job.effects));
    job.pictures[index] = result;
    // An overwritten source keeps its metadata whatever its format; a new
    // file gets it only from a format with EXIF.
    const bool exifQueued =
        (result == source || imaging::carriesExif(sourceFormat)) && CExif::CopyExifWithDescription(picture);
    if (!settleOrientation(record, exifQueued)) {
        job.leaveUnchanged = true;
        return false;
    }

    record.jpegQuality = job.writeQuality(record.format, record.sourceJpegQuality);
    record.stripLevel = job.stripLevel;
    if (!files_.WritePicture(result, record)) {
        job.logWriteFailure(result, record.errorText);
        job.leaveUnchanged = true;
        return false;
    }
    job.leaveUnchanged = false;
    return true;
}

} // namespace engine
