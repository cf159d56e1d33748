#include "engine/ResizeProcessor.h"

#include "engine/CExif.h"
#include "engine/MarkerQueueGuard.h"
#include "engine/OriginalKeeper.h"
#include "engine/OutputNaming.h"
#include "engine/PictureOrder.h"
#include "engine/PictureTurn.h"
#include "engine/ResizeTarget.h"
#include "engine/SourcePicture.h"
#include "engine/UprightPicture.h"
#include "imaging/FormatCode.h"
#include "imaging/IS40Pixels.h"
#include "platform/ui/UserInterface.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <string>

namespace engine {

namespace {

// The message, followed by the picture it is about.
void showMessage(platform::UserInterface& ui, settings::strings::StringId id, const std::string& path) {
    engine::orderedUserInterface(ui).showMessage(
        settings::formatMessage(settings::LoadLocalizedString(settings::strings::kMessageAboutFile),
                                {settings::LoadLocalizedString(id), path}),
        settings::LoadLocalizedString(settings::strings::kMessageCaption), platform::MessageButtons::Ok,
        platform::MessageIcon::Warning);
}

} // namespace

ResizeProcessor::ResizeProcessor(platform::UserInterface& ui) : ui_(ui), files_(ui) {}

bool ResizeProcessor::ResizePicture(BatchJob& job, std::size_t index) {
    const std::string source = job.pictures[index];
    MarkerQueueGuard markers;
    SourcePicture picture(source);
    // Resize chooses between beside-the-source and the custom folder by its flag.
    const std::string folder = job.sameAsSource ? std::string() : job.customFolder;
    OriginalKeeper keeper(job, index, picture);

    // The box applies to the picture as displayed: a picture stored sideways
    // (orientation 5 to 8) is fitted with the box turned the same way. The
    // orientation is known before the read for the JPEG decoding scale.
    bool sideways = PictureTurn::forOrientation(CFileManager::ReadOrientation(picture)).swapsSides();
    const auto storedTarget = [&job, &sideways](int w, int h) {
        if (!sideways)
            return resizeTarget(job.resizeType, job.customWidth, job.customHeight, job.keepAspect != 0, w, h);
        const Size shown =
            resizeTarget(job.resizeType, job.customWidth, job.customHeight, job.keepAspect != 0, h, w);
        return Size{shown.height, shown.width};
    };

    // A JPEG that will shrink is decoded at the smallest DCT scale still
    // covering the target; the resampler then brings it to the exact size.
    const auto targetFor = [&storedTarget](int w, int h, int& tw, int& th) {
        const Size s = storedTarget(w, h);
        tw = s.width;
        th = s.height;
    };
    // The resized picture is made beside the decoded one.
    files_.SetOperationMemory([&job](int w, int h, int) {
        const Size s =
            resizeTarget(job.resizeType, job.customWidth, job.customHeight, job.keepAspect != 0, w, h);
        return imaging::MemoryBudget::pictureBytes(s.width, s.height, 24);
    });
    PictureRecord record;
    int w = 0;
    int h = 0;
    if (!files_.ReadPictureForTarget(picture, record, targetFor, w, h)) {
        job.leaveUnchanged = true;
        return false;
    }

    sideways = PictureTurn::forOrientation(record.orientation).swapsSides();
    const Size target = storedTarget(w, h);
    if (target.width == 0 && target.height == 0) {
        showMessage(ui_, settings::strings::kInvalidPictureSize, source);
        return false;
    }

    if (job.doNotEnlarge && (w < target.width || h < target.height))
        return leavePictureUnchanged(job, index, folder, &picture);

    // The suffix names the size a viewer shows.
    const Size shown = sideways ? Size{target.height, target.width} : target;
    const std::string suffix = "_" + std::to_string(shown.width) + "x" + std::to_string(shown.height);
    const int sourceFormat = record.format;
    record.format = imaging::keptFormat(sourceFormat);
    const std::string result = resultPathFor(sourceFormat, source, folder, job.addSuffix != 0, suffix);
    job.pictures[index] = result;

    // A JPEG keeps its pixels as stored under the source's own orientation;
    // any other result is turned upright below (a WebP or AVIF one keeps the
    // EXIF block, with orientation 1).
    const bool exifQueued =
        imaging::carriesExif(record.format) && imaging::carriesExif(sourceFormat) &&
        CExif::CopyExifSetOrientation(picture, CExif::kOrientationTag,
                                      CExif::ReadExifNumber(picture, CExif::kOrientationTag));

    imaging::Image resized = imaging::IS40_ResizeImage(record.image, target.width, target.height);
    if (resized.empty()) {
        showMessage(ui_, settings::strings::kResizeFailed, source);
        job.leaveUnchanged = true;
        return false;
    }
    record.image = std::move(resized);
    if (!settleOrientation(record, exifQueued)) {
        job.leaveUnchanged = true;
        return false;
    }

    record.jpegQuality = job.writeQuality(record.format, record.sourceJpegQuality);
    record.stripLevel = job.stripLevel;
    if (job.maxFileSizeOn && record.format == imaging::kFormatJpeg) {
        record.jpegQuality = 100;
        const std::uint64_t limit =
            static_cast<std::uint64_t>(job.maxFileSizeKB < 0 ? 0 : job.maxFileSizeKB) * 1024;
        if (files_.FitJpegToSize(limit, record) > limit) {
            job.leaveUnchanged = true;
            return false;
        }
    }

    if (!files_.WritePicture(result, record)) {
        job.logWriteFailure(result, record.errorText);
        job.leaveUnchanged = true;
        return false;
    }
    job.leaveUnchanged = false;
    return true;
}

} // namespace engine
