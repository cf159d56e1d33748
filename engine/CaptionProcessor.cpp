#include "engine/CaptionProcessor.h"

#include "engine/CExif.h"
#include "engine/CaptionComposer.h"
#include "engine/MarkerQueueGuard.h"
#include "engine/OutputNaming.h"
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

CaptionProcessor::CaptionProcessor(platform::UserInterface& ui) : files_(ui) {}

bool CaptionProcessor::CaptionPicture(BatchJob& job, std::size_t index) {
    const std::string source = job.pictures[index];
    const CaptionSettings& settings = job.caption;
    MarkerQueueGuard markers;

    PictureRecord record;
    if (!files_.ReadPicture(source, record)) {
        job.leaveUnchanged = true;
        return false;
    }

    // A missing graphic fails quietly; one that exists but cannot be read
    // gets the reader's message.
    std::optional<PictureRecord> graphic;
    if (settings.markEnabled && settings.markKind != kMarkText && !settings.graphicPath.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(settings.graphicPath, ec)) {
            graphic.emplace();
            if (!files_.ReadPicture(settings.graphicPath, *graphic))
                graphic.reset();
        }
    }

    CaptionResult composed = composeCaption(record.image, settings, graphic ? &graphic->image : nullptr);
    graphic.reset();
    if (composed.graphicFailed) {
        const std::string target = unchangedCopyTarget(source, job.customFolder);
        copyUnchanged(source, target); // the copy's own failure is ignored
        job.pictures[index] = target;
        job.leaveUnchanged = false;
        return false;
    }
    if (composed.canvas.empty()) {
        job.leaveUnchanged = true;
        return false;
    }

    const std::string result = resultPath(source, job.customFolder, job.addSuffix != 0, kSuffix);
    job.pictures[index] = result;
    // An overwritten source keeps its metadata whatever its format; a new
    // file gets it only from a JPEG.
    if (result == source || record.format == imaging::kFormatJpeg)
        CExif::CopyExifWithDescription(source);

    record.image = std::move(composed.canvas);
    record.jpegQuality = job.jpegQuality;
    if (!files_.WritePicture(result, record)) {
        job.logWriteFailure(result, record.errorText);
        job.leaveUnchanged = true;
        return false;
    }
    job.leaveUnchanged = false;
    return true;
}

} // namespace engine
