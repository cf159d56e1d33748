#include "engine/ConvertProcessor.h"

#include "engine/CExif.h"
#include "engine/MarkerQueueGuard.h"
#include "engine/OutputNaming.h"
#include "imaging/FormatCode.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace engine {

namespace {

constexpr const char* kTakenError = "Cannot write to file. : written by another picture of this batch";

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

    // Only a hand-edited setting brings an unknown format.
    const std::string extension = extensionForFormat(job.outputFormat);
    if (extension.empty()) {
        job.leaveUnchanged = true;
        return false;
    }

    PictureRecord record;
    if (!files_.ReadPicture(source, record)) {
        job.leaveUnchanged = true;
        return false;
    }

    if (record.format == job.outputFormat && job.skipSameFormat) {
        const std::string target = unchangedCopyTarget(source, job.customFolder);
        copyUnchanged(source, target); // a failed copy skips the picture all the same
        job.pictures[index] = target;
        job.leaveUnchanged = true;
        return false;
    }

    const std::string result = convertedPath(source, job.customFolder, job.addSuffix != 0, extension);
    const bool replacesSource = job.customFolder.empty() && !job.addSuffix;
    // Two sources with one title (a.jpg, a.png) convert to one file. When the
    // sources are deleted, the later write would destroy the only copy of
    // the earlier picture, so the later one is left as it is.
    if (replacesSource && !sameFile(source, result) && std::filesystem::exists(result) &&
        std::find(job.pictures.begin(), job.pictures.begin() + static_cast<std::ptrdiff_t>(index), result) !=
            job.pictures.begin() + static_cast<std::ptrdiff_t>(index)) {
        job.logWriteFailure(result, kTakenError);
        job.leaveUnchanged = true;
        return false;
    }
    job.pictures[index] = result;

    if (record.format == imaging::kFormatJpeg)
        CExif::CopyExifWithDescription(source);
    record.format = job.outputFormat;

    record.jpegQuality = job.jpegQuality;
    if (job.maxFileSizeOn && record.format == imaging::kFormatJpeg) {
        record.jpegQuality = 100;
        const std::uint64_t limit = static_cast<std::uint64_t>(std::max(job.maxFileSizeKB, 0)) * 1024;
        if (files_.FitJpegToSize(limit, record) > limit) {
            job.leaveUnchanged = true;
            return false;
        }
    }

    // The write commits through a synced temporary file renamed over the
    // result, so the source can go once it returns true: the converted
    // picture is complete on disk by then.
    if (!files_.WritePicture(result, record)) {
        job.logWriteFailure(result, record.errorText);
        job.leaveUnchanged = true;
        return false;
    }
    if (replacesSource && !sameFile(source, result)) {
        std::error_code ec;
        std::filesystem::remove(source, ec); // a source that stays is no loss
    }
    job.leaveUnchanged = false;
    return true;
}

} // namespace engine
