#include "engine/ConvertProcessor.h"

#include "engine/CExif.h"
#include "engine/MarkerQueueGuard.h"
#include "engine/OriginalKeeper.h"
#include "engine/OutputNaming.h"
#include "engine/SourcePicture.h"
#include "engine/UprightPicture.h"
#include "imaging/FormatCode.h"
#include "imaging/codecs/AvifWriter.h"
#include "imaging/codecs/WebpWriter.h"
#include "platform/fs/AtomicReplace.h"
#include "platform/fs/FileAccess.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace engine {

namespace {

// True when both paths name one file (the same name, or two spellings of it
// on a case-insensitive file system).
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}

} // namespace

ConvertProcessor::ConvertProcessor(platform::UserInterface& ui) : files_(ui) {
    // TIFF is encoded in memory, and so is each probe of the JPEG size search.
    files_.SetOperationMemory(imaging::MemoryBudget::copiesOfPicture(1));
}

bool ConvertProcessor::ConvertPicture(BatchJob& job, std::size_t index) {
    const std::string source = job.pictures[index];
    MarkerQueueGuard markers;
    SourcePicture picture(source);
    // Beside the source under its name, the result takes the source's place.
    const bool replacesSource = OriginalKeeper::writesInPlace(job);
    OriginalKeeper keeper(job, index, picture);

    // Only a hand-edited setting brings an unknown format.
    const std::string extension = extensionForFormat(job.outputFormat);
    if (extension.empty()) {
        job.leaveUnchanged = true;
        return false;
    }

    // The WebP and AV1 encoders take what their codecs were measured to take.
    const int quality = job.jpegQuality;
    if (job.outputFormat == imaging::kFormatAvif)
        files_.SetOperationMemory([quality](int width, int height, int) {
            return imaging::AvifWriter::encodeBytes(width, height, quality);
        });
    else if (job.outputFormat == imaging::kFormatWebp)
        files_.SetOperationMemory([quality](int width, int height, int) {
            return imaging::WebpWriter::encodeBytes(width, height, quality);
        });
    else
        files_.SetOperationMemory(imaging::MemoryBudget::copiesOfPicture(1));
    PictureRecord record;
    if (!files_.ReadPicture(picture, record)) {
        job.leaveUnchanged = true;
        return false;
    }

    if (record.format == job.outputFormat && job.skipSameFormat)
        return leavePictureUnchanged(job, index, job.customFolder, &picture);

    // Two sources with one title (a.jpg, a.png) convert to one file: the
    // batch's claims keep the later one from replacing the other picture or
    // the earlier one's result, and the keeper any other file there.
    const std::string result = convertedPath(source, job.customFolder, job.addSuffix != 0, extension);
    job.pictures[index] = result;

    const bool exifQueued = imaging::carriesExif(record.format) && CExif::CopyExifWithDescription(picture);
    record.format = job.outputFormat;
    // Only a JPEG result carries the orientation tag over; any other is
    // written upright (WebP and AVIF with the EXIF block saying so).
    if (!settleOrientation(record, exifQueued)) {
        job.leaveUnchanged = true;
        return false;
    }

    record.jpegQuality = job.writeQuality(record.format, record.sourceJpegQuality);
    record.stripLevel = job.stripLevel;
    if (job.maxFileSizeOn && record.format == imaging::kFormatJpeg) {
        record.jpegQuality = 100;
        const std::uint64_t limit = static_cast<std::uint64_t>(std::max(job.maxFileSizeKB, 0)) * 1024;
        if (files_.FitJpegToSize(limit, record) > limit) {
            job.leaveUnchanged = true;
            return false;
        }
    }

    // The write commits through a temporary file renamed over the result;
    // the source goes only once the converted picture is safely on disk.
    if (!files_.WritePicture(result, record)) {
        job.logWriteFailure(result, record.errorText);
        job.leaveUnchanged = true;
        return false;
    }
    if (replacesSource && !sameFile(source, result)) {
        // A source the user protected, or may not remove from its folder, is
        // kept: removing it is the user's right, not the folder's. A source
        // that stays is no loss; the converted picture is on disk first, so
        // a crash never keeps the removal and loses the new file.
        if (platform::mayRemove(source)) {
            if (platform::AtomicReplace::makeDurable(result))
                keeper.removeSource(result);
        } else {
            job.logWriteFailure(
                source,
                settings::formatMessage(
                    settings::LoadLocalizedString(settings::strings::kSourceKeptNotRemovable), {result}));
        }
    }
    job.leaveUnchanged = false;
    return true;
}

} // namespace engine
