#include "engine/CaptionProcessor.h"

#include "engine/CExif.h"
#include "engine/CaptionComposer.h"
#include "engine/MarkerQueueGuard.h"
#include "engine/OriginalKeeper.h"
#include "engine/OutputNaming.h"
#include "engine/PictureTurn.h"
#include "engine/SourcePicture.h"
#include "engine/UprightPicture.h"
#include "imaging/FormatCode.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace engine {

namespace {

constexpr const char* kSuffix = "_caf";

} // namespace

bool CaptionProcessor::concurrent(const BatchJob& job) const {
    const CaptionSettings& settings = job.caption;
    if (!settings.markEnabled || settings.markKind == kMarkText || settings.graphicPath.empty())
        return true;
    std::error_code ec;
    if (!std::filesystem::exists(settings.graphicPath, ec))
        return false;
    const auto isGraphic = [&settings](const std::string& path) {
        std::error_code e;
        return std::filesystem::equivalent(path, settings.graphicPath, e);
    };
    for (const std::string& picture : job.pictures)
        if (isGraphic(picture) ||
            isGraphic(resultPath(picture, job.customFolder, job.addSuffix != 0, kSuffix)) ||
            isGraphic(unchangedCopyTarget(picture, job.customFolder)))
            return false;
    return true;
}

CaptionProcessor::CaptionProcessor(platform::UserInterface& ui) : files_(ui), mark_(ui) {}

bool CaptionProcessor::CaptionPicture(BatchJob& job, std::size_t index) {
    const std::string source = job.pictures[index];
    const CaptionSettings& settings = job.caption;
    MarkerQueueGuard markers;
    SourcePicture picture(source);
    OriginalKeeper keeper(job, index, picture);

    // The mark is placed on the picture as displayed: it is composed
    // upright.
    PictureRecord record;
    if (!files_.ReadPicture(picture, record)) {
        job.leaveUnchanged = true;
        return false;
    }
    const int storedOrientation = record.orientation;
    if (!turnUpright(record)) {
        job.leaveUnchanged = true;
        return false;
    }

    // A missing graphic fails quietly; one that exists but cannot be read
    // gets the reader's message, once for the batch.
    std::shared_ptr<const imaging::Image> graphic;
    if (settings.markEnabled && settings.markKind != kMarkText && !settings.graphicPath.empty()) {
        if (!markStable_)
            markStable_ = concurrent(job);
        const long long rings = 2 * framesWidth(settings);
        graphic = mark_.forCanvas(settings.graphicPath, record.image.width + rings, record.image.height + rings,
                                  *markStable_);
    }

    CaptionResult composed = composeCaption(record.image, settings, graphic.get());
    graphic.reset();
    if (composed.graphicFailed)
        return leavePictureUnchanged(job, index, job.customFolder, &picture);
    if (composed.canvas.empty()) {
        job.leaveUnchanged = true;
        return false;
    }

    const int sourceFormat = record.format;
    record.format = imaging::keptFormat(sourceFormat);
    const std::string result =
        resultPathFor(sourceFormat, source, job.customFolder, job.addSuffix != 0, kSuffix);
    job.pictures[index] = result;
    // An overwritten source keeps its metadata whatever its format; a new
    // file gets it only from a format with EXIF.
    const bool exifQueued =
        (result == source || imaging::carriesExif(sourceFormat)) && CExif::CopyExifWithDescription(picture);

    record.image = std::move(composed.canvas);
    // A JPEG keeping its tag is stored turned as before, as Resize and Crop
    // keep it; the EXIF block and its thumbnail stay true.
    if (record.format == imaging::kFormatJpeg && exifQueued) {
        record.image =
            PictureTurn::forOrientation(storedOrientation).inverse().apply(std::move(record.image));
        if (record.image.empty()) {
            job.leaveUnchanged = true;
            return false;
        }
        record.orientation = storedOrientation;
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
