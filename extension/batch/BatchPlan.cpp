/*
 * Works out what a batch job comes to for one picture, as a PictureOutcome: the path of the
 * result, a note on why the picture is left as it is, or the text of a failure or refusal.
 * planPicture is the way in; it hands the job to planOperation, which picks the planner for the
 * operation, and then checks a planned result against the file rules of OriginalKeeper. The
 * planners for resizing, cropping and stamping a graphic first need the picture's size from
 * pictureSize, which gives it as seen after the orientation is applied. No state is kept between
 * calls, so an outcome rests on the arguments and on the files as they are at that moment.
 */
#include "extension/batch/BatchPlan.h"

#include "engine/CFileManager.h"
#include "engine/OriginalKeeper.h"
#include "engine/OutputNaming.h"
#include "engine/PictureEffect.h"
#include "engine/PictureTurn.h"
#include "engine/ResizeTarget.h"
#include "engine/StripProcessor.h"
#include "extension/batch/BatchSettings.h"
#include "imaging/FormatCode.h"
#include "imaging/IS40Files.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/IS40ReadImage.h"
#include "imaging/Rect.h"
#include "imaging/metadata/MetadataStripper.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

namespace extension::batch {

namespace {

using engine::BatchJob;
using engine::OperationKind;
using Kind = PictureOutcome::Kind;
namespace strings = settings::strings;

std::string message(strings::StringId id, std::initializer_list<std::string_view> args) {
    return settings::formatMessage(settings::LoadLocalizedString(id), args);
}

PictureOutcome written(std::string path) {
    return {Kind::Written, std::move(path), {}};
}

PictureOutcome failed(std::string text) {
    return {Kind::Failed, {}, std::move(text)};
}

// Left as it is: copied into the destination, which is a new file only when
// the destination is not the picture's own folder.
PictureOutcome leftAsItIs(const std::string& source, const std::string& target, std::string note) {
    return {Kind::LeftAsItIs, target == source ? std::string() : target, std::move(note)};
}

// The reader's own message for a picture that cannot be read.
PictureOutcome unreadable(const std::string& source, platform::UserInterface& ui) {
    // Reads the picture a second time, now through CFileManager with `ui`, after pictureSize could
    // not get a size. If this read succeeds, there is no reader's message to rely on, so a general
    // one naming the source is returned. Otherwise the outcome is Failed with an empty text, which
    // callers must be ready for.
    engine::PictureRecord record;
    if (engine::CFileManager(ui).ReadPicture(source, record))
        return failed(message(strings::kBatchNotProcessed, {source}));
    return failed({});
}

// `job` is taken by value because a percentage is turned into a box inside it, worked out from
// this picture's own size. The caller's job stays unchanged for the next picture.
PictureOutcome planResize(BatchJob job, const std::string& source, const std::string& shown,
                          std::optional<int> percent, platform::UserInterface& ui) {
    const auto size = pictureSize(source);
    if (!size)
        return unreadable(source, ui);
    const auto [w, h] = *size;
    // Must come before resizeTarget, which reads the type, width and height from the job.
    if (percent)
        setPercentBox(job, *percent, w, h);
    const engine::Size target =
        engine::resizeTarget(job.resizeType, job.customWidth, job.customHeight, job.keepAspect != 0, w, h);
    // A target of 0 x 0 stands for settings that give no usable size; a single zero side does not
    // end here.
    if (target.width == 0 && target.height == 0)
        return failed(message(strings::kMessageAboutFile,
                              {settings::LoadLocalizedString(strings::kInvalidPictureSize), shown}));
    const std::string folder = job.sameAsSource ? std::string() : job.customFolder;
    // One side that would grow is enough to leave the picture alone. With a target of 800 x 600, a
    // 1000 x 500 picture is left because 500 < 600; one of exactly 800 x 600 is not, and is
    // written anew.
    if (job.doNotEnlarge && (w < target.width || h < target.height))
        return leftAsItIs(source, engine::unchangedCopyTarget(source, folder),
                          message(strings::kBatchNotEnlarged, {shown}));
    // The suffix carries the computed target, not the box asked for, so pictures of different
    // shapes in one batch can get different suffixes, such as "_800x600" and "_450x600".
    const std::string suffix = "_" + std::to_string(target.width) + "x" + std::to_string(target.height);
    return written(engine::resultPathFor(engine::CFileManager::DetectFormat(source), source, folder,
                                         job.addSuffix != 0, suffix));
}

PictureOutcome planRotate(const BatchJob& job, const std::string& source, const std::string& shown) {
    const int format = engine::CFileManager::DetectFormat(source);
    // Tested before the orientation, so with lossless turning a picture of another format fails
    // even when it would need no turn.
    if (job.losslessRotate && format != imaging::kFormatJpeg)
        return failed(message(strings::kBatchLosslessJpegOnly, {shown}));
    // Angle 0 means turning by the picture's stored orientation; any other angle goes straight to
    // a written result.
    if (job.rotateAngle == 0) {
        // Orientations 2 to 8 ask for a turn or a mirror; 1, none or another value for nothing.
        if (engine::CFileManager::ReadOrientation(source) == 1)
            return leftAsItIs(source, engine::unchangedCopyTarget(source, job.customFolder),
                              message(strings::kBatchNoTurnNeeded, {shown}));
    }
    return written(engine::resultPathFor(format, source, job.customFolder, job.addSuffix != 0, "_rot"));
}

PictureOutcome planConvert(const BatchJob& job, const std::string& source, const std::string& shown) {
    // Both conditions are needed: without skipSameFormat, a picture already in the output format
    // is still planned as a new file.
    if (engine::CFileManager::DetectFormat(source) == job.outputFormat && job.skipSameFormat)
        return leftAsItIs(source, engine::unchangedCopyTarget(source, job.customFolder),
                          message(strings::kBatchSameFormat, {shown}));
    return written(engine::convertedPath(source, job.customFolder, job.addSuffix != 0,
                                         engine::extensionForFormat(job.outputFormat)));
}

PictureOutcome planStrip(const BatchJob& job, const std::string& source, const std::string& shown) {
    if (!imaging::MetadataStripper::holdsMetadata(engine::CFileManager::DetectFormat(source)))
        return leftAsItIs(source, engine::unchangedCopyTarget(source, job.customFolder),
                          message(strings::kBatchNothingToStrip, {shown}));
    return written(engine::resultPath(source, job.customFolder, job.addSuffix != 0, engine::StripProcessor::kSuffix));
}

PictureOutcome planCaption(const BatchJob& job, const std::string& source, const std::string& shown,
                           platform::UserInterface& ui) {
    const engine::CaptionSettings& c = job.caption;
    // Only a graphic mark needs sizes; for a text mark or none, the picture is not measured here.
    if (c.markEnabled && c.markKind != engine::kMarkText) {
        const auto size = pictureSize(source);
        if (!size)
            return unreadable(source, ui);
        const auto graphic = pictureSize(c.graphicPath);
        // Each enabled ring adds its width on two opposite sides, hence the factor 2. Rings of 10
        // and 5 turn 800 x 600 into 830 x 630: a 900 x 640 graphic then fails, while 900 x 600
        // passes because its height fits.
        const long long rings =
            2LL * ((c.outer.enabled ? c.outer.width : 0) + (c.inner.enabled ? c.inner.width : 0));
        // A graphic larger than the framed picture both ways cannot be stamped.
        if (!graphic || (size->first + rings < graphic->first && size->second + rings < graphic->second)) {
            const std::string target = engine::unchangedCopyTarget(source, job.customFolder);
            return failed(message(strings::kBatchGraphicFailed, {shown, target}));
        }
    }
    return written(engine::resultPathFor(engine::CFileManager::DetectFormat(source), source, job.customFolder,
                                         job.addSuffix != 0, "_caf"));
}

PictureOutcome planCrop(const BatchJob& job, const std::string& source, const std::string& shown,
                        platform::UserInterface& ui) {
    const auto size = pictureSize(source);
    if (!size)
        return unreadable(source, ui);
    // Summed in 64 bits, as a large offset plus a large width could overflow an int. The crop
    // fails only when it misses the picture entirely: x = -50 with width 50 ends at 0 and fails,
    // width 60 still covers 10 columns.
    const long long right = static_cast<long long>(job.cropX) + job.cropWidth;
    const long long bottom = static_cast<long long>(job.cropY) + job.cropHeight;
    if (job.cropX >= size->first || job.cropY >= size->second || right <= 0 || bottom <= 0)
        return failed(message(strings::kBatchCropOutside, {shown}));
    const std::string folder = job.sameAsSource ? std::string() : job.customFolder;
    return written(engine::resultPathFor(engine::CFileManager::DetectFormat(source), source, folder,
                                         job.cropAddSuffix != 0, "_cropped"));
}

} // namespace

// Gives width and height, or nothing when the file cannot be opened or measured. planCaption uses
// it for the stamped graphic too.
std::optional<std::pair<int, int>> pictureSize(const std::string& path) {
    const auto src = imaging::IS40_OpenFileSource(path);
    if (!src)
        return std::nullopt;
    std::pair<int, int> size;
    if (imaging::IS40_GuessFileType(*src) == imaging::kFormatJpeg) {
        const auto info = imaging::IS40_GetJPGDims(*src);
        if (!info)
            return std::nullopt;
        size = {info->width, info->height};
    } else {
        const auto image = imaging::IS40_ReadImage(*src);
        if (!image || image->empty())
            return std::nullopt;
        size = {image->width, image->height};
    }
    // Done for every format, so that callers compare against the upright picture: a 4000 x 3000
    // photo stored with orientation 6 counts as 3000 x 4000.
    if (engine::PictureTurn::forOrientation(engine::CFileManager::ReadOrientation(path)).swapsSides())
        std::swap(size.first, size.second);
    return size;
}

namespace {

PictureOutcome planOperation(const BatchJob& job, const std::string& source, const std::string& shown,
                             std::optional<int> percent, platform::UserInterface& ui) {
    switch (job.operation) {
    case OperationKind::Resize:
        return planResize(job, source, shown, percent, ui);
    case OperationKind::Rotate:
        return planRotate(job, source, shown);
    case OperationKind::Convert:
        return planConvert(job, source, shown);
    case OperationKind::Effects:
        return written(engine::resultPathFor(engine::CFileManager::DetectFormat(source), source,
                                             job.customFolder, job.addSuffix != 0,
                                             engine::effectSuffix(job.effects)));
    case OperationKind::CaptionFrame:
        return planCaption(job, source, shown, ui);
    case OperationKind::Crop:
        return planCrop(job, source, shown, ui);
    case OperationKind::Strip:
        return planStrip(job, source, shown);
    // Rename has no picture result to plan, so it leaves the switch and ends in the general
    // failure below.
    case OperationKind::Rename:
        break;
    }
    return failed(message(strings::kBatchNotProcessed, {shown}));
}

} // namespace

PictureOutcome planPicture(const BatchJob& job, const std::string& source, const std::string& shown,
                           std::optional<int> percent, platform::UserInterface& ui) {
    // Only Written outcomes go through the refusal check; the others pass unchanged. A refusal
    // returns an empty path and names the file in its text instead.
    PictureOutcome outcome = planOperation(job, source, shown, percent, ui);
    // In place of the original, a result of another name leaves a file there alone.
    if (outcome.kind == Kind::Written &&
        engine::OriginalKeeper::refusal(source, outcome.written, engine::OriginalKeeper::writesInPlace(job)))
        return {Kind::Refused, {}, message(strings::kBatchLeftNotOwnFile, {shown, outcome.written})};
    return outcome;
}

} // namespace extension::batch
