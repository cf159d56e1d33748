#include "engine/CropProcessor.h"

#include "engine/CExif.h"
#include "engine/MarkerQueueGuard.h"
#include "engine/OriginalKeeper.h"
#include "engine/OutputNaming.h"
#include "engine/PictureTurn.h"
#include "engine/SourcePicture.h"
#include "engine/UprightPicture.h"
#include "imaging/FormatCode.h"
#include "imaging/IS40Pixels.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace engine {

namespace {

constexpr const char* kSuffix = "_cropped";

// Widened so that a corner far out plus a size cannot overflow.
imaging::Rect selection(const BatchJob& job) {
    const auto clampToInt = [](long long v) {
        return static_cast<int>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
    };
    const long long right = static_cast<long long>(job.cropX) + job.cropWidth;
    const long long bottom = static_cast<long long>(job.cropY) + job.cropHeight;
    return imaging::Rect{job.cropX, job.cropY, clampToInt(right), clampToInt(bottom)}.normalized();
}

} // namespace

CropProcessor::CropProcessor(platform::UserInterface& ui) : files_(ui) {}

bool CropProcessor::CropPicture(BatchJob& job, std::size_t index) {
    if (!job.cropEnabled)
        return false;
    const std::string path = job.pictures[index];
    // The crop window names the picture it showed; a job made without it
    // crops its entry.
    const std::string source = job.cropSource.empty() ? path : job.cropSource;
    MarkerQueueGuard markers;
    SourcePicture picture(source);
    // Crop decides the destination by sameAsSource, not by the folder. A
    // custom destination without a folder (never from the dialog) stays
    // beside the source instead of landing in the root folder.
    const std::string folder = job.sameAsSource ? std::string() : job.customFolder;
    OriginalKeeper keeper(job, index, picture);

    PictureRecord record;
    if (!files_.ReadPicture(picture, record)) {
        job.leaveUnchanged = true;
        return false;
    }

    // The rectangle is drawn on the picture as displayed; it is cut from
    // the stored pixels, where it lies turned back. cropImage clamps it to
    // the picture (the crop window's rounding can reach one pixel past an
    // edge) and refuses one wholly off it.
    const PictureTurn shown = PictureTurn::forOrientation(record.orientation);
    const int shownWidth = shown.swapsSides() ? record.image.height : record.image.width;
    const int shownHeight = shown.swapsSides() ? record.image.width : record.image.height;
    const imaging::Rect stored = shown.inverse().apply(selection(job), shownWidth, shownHeight);
    imaging::Image cut = imaging::IS40_CropImage(record.image, stored);
    if (cut.empty()) {
        job.leaveUnchanged = true;
        return false;
    }

    // The cut keeps the source's orientation where its tag goes with it.
    const int sourceFormat = record.format;
    record.format = imaging::keptFormat(sourceFormat);
    const bool exifQueued = CExif::CopyExifWithDescription(picture);
    record.image = std::move(cut);
    if (!settleOrientation(record, exifQueued)) {
        job.leaveUnchanged = true;
        return false;
    }
    record.jpegQuality = job.writeQuality(record.format, record.sourceJpegQuality);
    record.stripLevel = job.stripLevel;

    const std::string result = resultPathFor(sourceFormat, path, folder, job.cropAddSuffix != 0, kSuffix);
    job.pictures[index] = result;

    if (!files_.WritePicture(result, record)) {
        job.logWriteFailure(result, record.errorText);
        job.leaveUnchanged = true;
        return false;
    }
    job.leaveUnchanged = false;
    return true;
}

} // namespace engine
