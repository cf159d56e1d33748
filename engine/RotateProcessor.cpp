#include "engine/RotateProcessor.h"

#include "engine/CExif.h"
#include "engine/MarkerQueueGuard.h"
#include "engine/OriginalKeeper.h"
#include "engine/OutputNaming.h"
#include "engine/PictureTurn.h"
#include "engine/ResultWrite.h"
#include "engine/SourcePicture.h"
#include "imaging/Error.h"
#include "imaging/FormatCode.h"
#include "imaging/IS40Exif.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/IS40Pixels.h"
#include "imaging/MemoryBudget.h"
#include "imaging/exif/ExifReader.h"
#include "imaging/io/Dest.h"
#include "imaging/io/Source.h"
#include "imaging/jpeg/JpegDecoder.h"
#include "imaging/jpeg/JpegMarker.h"
#include "imaging/jpeg/JpegTransform.h"
#include "imaging/metadata/MetadataStripper.h"
#include "imaging/metadata/XmpPacket.h"
#include "imaging/pixels/ImageBuffers.h"

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr const char* kSuffix = "_rot";
constexpr const char* kLosslessWriteError = "Could not write to file.";
// Pixels are turned upright, so the written orientation says "as stored";
// any other value would make viewers turn the picture a second time.
constexpr std::uint32_t kOrientationNormal = 1;
bool knownAngle(int angle) {
    return angle == 0 || PictureTurn::forAngle(angle).has_value();
}

// The turn to apply to the stored pixels: what the orientation (EXIF, or a
// TIFF's own tag) asks for, so that the chosen angle turns the picture as
// displayed, followed by the chosen angle (none for 0). Nothing when there
// is nothing to do.
std::optional<PictureTurn> turnFor(int angle, int orientation) {
    const PictureTurn shown = PictureTurn::forOrientation(orientation);
    if (angle == 0)
        return shown.isIdentity() ? std::nullopt : std::optional<PictureTurn>(shown);
    return shown.then(*PictureTurn::forAngle(angle));
}

// The EXIF block of a turned JPEG: every tag and the thumbnail of `reader`,
// with the orientation set to normal.
std::optional<std::vector<std::uint8_t>> uprightExifBlock(const imaging::ExifReader& reader) {
    const auto writer = imaging::IS40_EXIFCreateWriter();
    if (!writer || !imaging::IS40_EXIFCopyTagsToWriter(*writer, reader))
        return std::nullopt;
    if (const auto thumbnail = imaging::IS40_EXIFGetThumbnail(reader))
        if (!imaging::IS40_EXIFSetThumbnailInWriter(*writer, *thumbnail))
            return std::nullopt;
    if (!imaging::IS40_EXIFWriterAddTag(*writer, CExif::kOrientationTag, 3, 1, kOrientationNormal))
        return std::nullopt;
    auto block = imaging::IS40_EXIFWriteTags(*writer);
    if (!block || block->size() < 4)
        return std::nullopt;
    return block;
}

// The XMP APP1 payload of a turned JPEG whose packet states an orientation:
// normal now, as its EXIF says. Empty when the packet needs no change (or
// would no longer fit its segment), so the input's own is copied.
std::vector<std::uint8_t> uprightXmpPayload(const std::string& packet) {
    const std::string upright = imaging::XmpPacket::withOrientation(packet, kOrientationNormal);
    if (upright == packet || imaging::kXmpPrefix.size() + upright.size() > imaging::kJpegMaxPayload)
        return {};
    std::vector<std::uint8_t> payload(imaging::kXmpPrefix.begin(), imaging::kXmpPrefix.end());
    payload.insert(payload.end(), upright.begin(), upright.end());
    return payload;
}

} // namespace

RotateProcessor::RotateProcessor(platform::UserInterface& ui) : files_(ui) {
    // The turned picture is a second one of the same size; a JPEG turned as
    // it is encoded needs no copy, but its encoded file may wait in memory
    // for the picture's turn to write, and at quality 100 noise codes to
    // about as many bytes as the pixels.
    files_.SetOperationMemory(imaging::MemoryBudget::copiesOfPicture(1));
}

bool RotateProcessor::RotatePicture(BatchJob& job, std::size_t index, int angle, int quality) {
    // Only a hand-edited setting brings another angle; turning by a guess
    // would write a wrong picture.
    if (!knownAngle(angle)) {
        job.leaveUnchanged = true;
        return false;
    }
    const std::string source = job.pictures[index];
    MarkerQueueGuard markers;
    SourcePicture picture(source);
    OriginalKeeper keeper(job, index, picture);

    // A JPEG turned losslessly is never decoded to pixels: the transform
    // reads every block and refuses damage itself. Anything else is read
    // only so that an unreadable picture gets its message, then skipped.
    if (job.losslessRotate && picture.format() == imaging::kFormatJpeg)
        return rotateLossless(job, index, angle, picture);

    PictureRecord record;
    const bool read = files_.ReadPictureKeepingTiffDepth(picture, record);
    if (!read || job.losslessRotate) {
        job.leaveUnchanged = true;
        return false;
    }

    const int sourceFormat = record.format;
    const std::optional<PictureTurn> turn = turnFor(angle, record.orientation);
    if (!turn)
        return leavePictureUnchanged(job, index, job.customFolder, &picture);

    // A quarter turn of a picture written as JPEG is made by the writer as
    // it encodes, so no turned copy is held; a mirror and a half turn are
    // made where the pixels are.
    std::optional<imaging::RotateDirection> writerTurn;
    if (imaging::keptFormat(sourceFormat) == imaging::kFormatJpeg && turn->swapsSides() &&
        record.image.bitsPerPixel == 24) {
        writerTurn = turn->rotation();
        if (!turn->mirrorInPlace(record.image)) {
            job.leaveUnchanged = true;
            return false;
        }
    } else {
        imaging::Image turned = turn->apply(std::move(record.image));
        if (turned.empty()) {
            job.leaveUnchanged = true;
            return false;
        }
        record.image = std::move(turned);
    }
    record.orientation = kOrientationNormal;
    if (record.image.bitsPerPixel == 1 && turn->swapsSides())
        std::swap(record.tiffInfo.xResolution, record.tiffInfo.yResolution);
    record.format = imaging::keptFormat(sourceFormat);
    record.jpegQuality = job.writeQuality(record.format, record.sourceJpegQuality, quality);
    record.stripLevel = job.stripLevel;
    const std::string result =
        resultPathFor(sourceFormat, source, job.customFolder, job.addSuffix != 0, kSuffix);
    job.pictures[index] = result;
    if (imaging::carriesExif(sourceFormat))
        CExif::CopyExifSetOrientation(picture, CExif::kOrientationTag, kOrientationNormal);

    bool written = false;
    if (record.image.bitsPerPixel == 1)
        written = files_.WriteTiff1Bit(result, record);
    else if (writerTurn)
        written = files_.WritePictureTurned(result, record, *writerTurn);
    else
        written = files_.WritePicture(result, record);
    // The next picture this thread decodes goes where this one was.
    imaging::recycleBuffer(std::move(record.image.pixels));
    if (!written) {
        job.logWriteFailure(result, record.errorText);
        job.leaveUnchanged = true;
        return false;
    }
    job.leaveUnchanged = false;
    return true;
}

bool RotateProcessor::RotateLossless(BatchJob& job, std::size_t index, int angle) {
    SourcePicture picture(job.pictures[index]);
    OriginalKeeper keeper(job, index, picture);
    return rotateLossless(job, index, angle, picture);
}

bool RotateProcessor::rotateLossless(BatchJob& job, std::size_t index, int angle, SourcePicture& picture) {
    if (!knownAngle(angle)) {
        job.leaveUnchanged = true;
        return false;
    }
    const std::string source = job.pictures[index];

    const std::optional<PictureTurn> turn =
        turnFor(angle, CExif::ReadExifNumber(picture, CExif::kOrientationTag));
    if (!turn)
        return leavePictureUnchanged(job, index, job.customFolder, &picture);

    // The whole file is read and checked before anything is decided, so a
    // damaged picture keeps its entry and gets the reader's message. Blocks
    // only move whole, so a picture whose size is not a multiple of its MCU
    // loses the partial edge blocks (the usual lossless trim) instead of
    // keeping them as an unturned strip; one smaller than an MCU along such
    // a side cannot be turned and is skipped without a message.
    // The turned picture is coded into memory before the picture's turn to
    // write comes, so workers code in parallel; the input's blocks are let
    // go before the wait.
    std::vector<std::uint8_t> turned;
    bool exifFailed = false;
    {
        if (!picture.source()) {
            files_.ReportUnreadable(source, imaging::kFormatUnknown);
            job.leaveUnchanged = true;
            return false;
        }
        const imaging::SourceInput input(*picture.source());
        imaging::JpegTransform transform;
        {
            const imaging::MemoryBudget::Scope budget(CFileManager::PictureMemoryLimit());
            if (!transform.read(input)) {
                files_.ReportUnreadable(source, imaging::kFormatJpeg);
                job.leaveUnchanged = true;
                return false;
            }
        }
        const int code = turn->transformCode();
        if (!transform.possible(code)) {
            job.leaveUnchanged = true;
            return false;
        }
        // The EXIF block gets the new orientation, its other tags and
        // thumbnail kept; writing the old block would keep an orientation
        // that no longer holds, so one that cannot be rebuilt fails the
        // picture. A block that cannot be read at all travels as it is.
        std::optional<std::vector<std::uint8_t>> block;
        if (const auto exif = transform.exif(); !exif.empty())
            if (const auto reader = imaging::ExifReader::fromTiff(exif.subspan(imaging::kExifPrefix.size()))) {
                block = uprightExifBlock(*reader);
                exifFailed = !block;
            }
        if (!exifFailed) {
            auto encoded = imaging::Dest::openMemory();
            const std::span<const std::uint8_t> payload =
                block ? std::span<const std::uint8_t>(*block).subspan(4) : std::span<const std::uint8_t>{};
            const std::vector<std::uint8_t> xmp = uprightXmpPayload(picture.metadata().xmp);
            if (!transform.write(*encoded, code, payload, xmp)) {
                job.leaveUnchanged = true;
                return false;
            }
            turned = encoded->takeMemory();
        }
    }
    // What the job leaves out goes from the turned file's segments; its
    // compressed data stays as the turn made it.
    if (!exifFailed && job.stripLevel != 0) {
        const auto level = imaging::stripLevelFromNumber(job.stripLevel);
        imaging::StrippedFile cleaned =
            level ? imaging::MetadataStripper::strip(turned, imaging::kFormatJpeg, *level)
                  : imaging::StrippedFile::failed(imaging::Error::BadParameter);
        if (cleaned.error != imaging::Error::None) {
            job.leaveUnchanged = true;
            return false;
        }
        turned = std::move(cleaned.bytes);
    }

    const std::string result = resultPath(source, job.customFolder, job.addSuffix != 0, kSuffix);
    job.pictures[index] = result;
    ResultWrite write(result);
    if (write.refused()) {
        job.logWriteFailure(result, *write.refused());
        job.leaveUnchanged = true;
        return false;
    }
    // Written upright: the header's size is the size shown.
    const auto dims = imaging::JpegDecoder::probe(imaging::MemoryInput(turned));
    auto dest = exifFailed ? nullptr : write.open();
    if (!dest || !dest->write(turned) ||
        !write.commit(std::move(dest), {dims ? dims->width : 0, dims ? dims->height : 0})) {
        // With the system's reason when the file system refused.
        const int reason = exifFailed ? 0 : imaging::lastSystemError();
        job.logWriteFailure(result, reason == 0 ? std::string(kLosslessWriteError)
                                                : std::string(kLosslessWriteError) + " (" +
                                                      std::strerror(reason) + ")");
        job.leaveUnchanged = true;
        return false;
    }
    job.leaveUnchanged = false;
    return true;
}

} // namespace engine
