/*
 * Turns picture files into records and records back into files, with the last imaging error and
 * the queue of JPEG output markers as state shared by the steps. A read checks the opened source,
 * decodes it under a memory budget, then fills the record from the same source; a failure shows a
 * message and gives false or nothing. A write filters the metadata, queues what a JPEG carries,
 * and hands an encoding callback to writeEncoded, which runs it into the file or into memory,
 * depending on whether it is this picture's turn. EXIF must be queued before the write or the size
 * search starts.
 */
#include "engine/CFileManager.h"

#include "engine/CExif.h"
#include "engine/JpegSizeSearch.h"
#include "engine/OutputClaims.h"
#include "engine/PictureNotes.h"
#include "engine/PictureOrder.h"
#include "engine/PictureTurn.h"
#include "engine/ResultWrite.h"
#include "engine/SourcePicture.h"
#include "imaging/FormatCode.h"
#include "imaging/IS40Files.h"
#include "imaging/IS40Jpeg.h"
#include "imaging/IS40Pixels.h"
#include "imaging/IS40ReadImage.h"
#include "imaging/Limits.h"
#include "imaging/colour/ColourTransform.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/io/FileProbe.h"
#include "imaging/jpeg/JpegMarker.h"
#include "imaging/jpeg/JpegMarkerQueue.h"
#include "imaging/jpeg/JpegQuality.h"
#include "imaging/metadata/IptcBlock.h"
#include "imaging/metadata/MetadataFilter.h"
#include "imaging/metadata/XmpPacket.h"
#include "imaging/pixels/ImageBuffers.h"
#include "imaging/pixels/TurnedRows.h"
#include "platform/ui/UserInterface.h"
#include "settings/CMyRegistry.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace engine {

namespace {

using imaging::Image;

// The text a failed write leaves in the record: a reason for the codes a
// user can act on, the code itself, then the system's reason when a system
// call failed ("Read-only file system", "No space left on device").
std::string writeErrorText(imaging::Error error, int systemError = 0) {
    const int code = static_cast<int>(error);
    std::string text;
    switch (error) {
    case imaging::Error::WriteFailed:
        text = "Cannot write to file.";
        break;
    case imaging::Error::OutOfMemory:
        text = "Out of memory.";
        break;
    case imaging::Error::BadParameter:
        text = "Bad user parameter.";
        break;
    default:
        break;
    }
    // A code without a wording above starts the text with this separator, so the number is
    // reported in every case.
    text += " : -err.code- " + std::to_string(code);
    // Zero means that no system call failed; strerror(0) would append a success phrase to an error
    // text.
    if (systemError != 0)
        text += std::string(" (") + std::strerror(systemError) + ")";
    return text;
}

// Picture formats people have but the product does not read: they get the
// "unrecognized format" message rather than the "corrupted" one.
bool otherPictureFormat(std::span<const std::uint8_t> b) {
    // The length is tested first, so a head shorter than offset plus magic gives false instead of
    // a read past its end. Bytes are compared as unsigned, since char may be signed.
    const auto starts = [&b](std::string_view magic, std::size_t at = 0) {
        return b.size() >= at + magic.size() &&
               std::equal(magic.begin(), magic.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                          [](char c, std::uint8_t v) { return static_cast<std::uint8_t>(c) == v; });
    };
    using namespace std::string_view_literals;
    // The sv suffix matters for the signature that begins with zero bytes: as a plain C string it
    // would have length 0 and match every file. WEBP is looked for at 8 because RIFF and a
    // four-byte size come first, and the ftyp brands at 4 because a four-byte box size precedes
    // them.
    return starts("GIF87a"sv) || starts("GIF89a"sv) || (starts("RIFF"sv) && starts("WEBP"sv, 8)) ||
           starts("8BPS"sv) ||
           starts("\x00\x00\x00\x0C"
                  "jP  "sv) ||
           starts("ftypheic"sv, 4) || starts("ftypheix"sv, 4) || starts("ftypmif1"sv, 4) ||
           starts("ftypavif"sv, 4);
}

// Call this straight after the write: the reason is taken from the last imaging and system errors,
// which a later call could replace. On success the record's text is left as it is.
bool finishWrite(bool ok, PictureRecord& record) {
    if (!ok)
        record.errorText = writeErrorText(imaging::IS40_GetLastError(), imaging::lastSystemError());
    return ok;
}

// The size a viewer shows the written file at: a JPEG result may keep a
// turning orientation tag, and the writer may turn the pixels by `turn`.
std::pair<int, int> shownSize(const PictureRecord& record, const imaging::RotateDirection* turn = nullptr) {
    // Two swaps of the sides cancel out, hence the inequality. A 400x300 record with orientation 6
    // is shown at 300x400; with a quarter turn as well it is 400x300 again. A half turn never
    // swaps the sides.
    const bool turned = PictureTurn::forOrientation(record.orientation).swapsSides() !=
                        (turn && *turn != imaging::RotateDirection::HalfTurn);
    const int w = static_cast<int>(record.width());
    const int h = static_cast<int>(record.height());
    return turned ? std::pair{h, w} : std::pair{w, h};
}

// Builds a marker payload in a vector of its own, so the result does not depend on the block's
// memory. The prefix is copied by length, which keeps any zero bytes in it.
std::vector<std::uint8_t> withPrefix(std::string_view prefix, std::span<const std::uint8_t> block) {
    std::vector<std::uint8_t> payload(prefix.begin(), prefix.end());
    payload.insert(payload.end(), block.begin(), block.end());
    return payload;
}

// The XMP packet and IPTC datasets of a JPEG result, queued beside its EXIF
// block. A packet too large for one segment goes in its compact form; one
// that is still too large stays out, as does an IPTC block that large.
void queueJpegMetadata(const imaging::MetadataBlocks& blocks) {
    if (!blocks.xmp.empty()) {
        std::string packet = blocks.xmp;
        // Prefix and packet share one segment, so their sizes are added before comparing. A packet
        // that fits is queued as it stands and is compacted only when it does not.
        if (imaging::kXmpPrefix.size() + packet.size() > imaging::kJpegMaxPayload)
            packet = imaging::XmpPacket::compact(packet);
        // Both tests are needed after compacting: the compact form may be empty or still too
        // large, and in either case no XMP marker is queued.
        if (!packet.empty() && imaging::kXmpPrefix.size() + packet.size() <= imaging::kJpegMaxPayload)
            imaging::IS40_ReplaceJPGOutputMarker(
                imaging::kJpegApp1,
                withPrefix(imaging::kXmpPrefix,
                           {reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size()}));
    }
    if (!blocks.iptc.empty()) {
        // The size that counts is that of the datasets wrapped as Photoshop resources plus the
        // prefix, not that of the bare IPTC block, so the limit is tested after the conversion.
        const auto resources = imaging::IptcBlock::toPhotoshop(blocks.iptc);
        if (!resources.empty() &&
            imaging::kPhotoshopPrefix.size() + resources.size() <= imaging::kJpegMaxPayload)
            imaging::IS40_ReplaceJPGOutputMarker(imaging::kJpegApp13,
                                                 withPrefix(imaging::kPhotoshopPrefix, resources));
    }
}

// The EXIF block queued for the next write, without what `level` removes.
// A block that cannot be read cannot be told clean: it goes.
void stripQueuedExif(imaging::StripLevel level) {
    // The work is done on a list of its own, and the queue gets the result in one step at the end;
    // markers that are not EXIF go back untouched and in their old order.
    std::vector<imaging::JpegMarker> markers = imaging::JpegMarkerQueue::output().markers();
    for (auto it = markers.begin(); it != markers.end();) {
        if (!it->isExif()) {
            ++it;
            continue;
        }
        // The filter expects the TIFF structure without the EXIF prefix. subspan does not check
        // its offset, so the payload must be at least as long as the prefix, which is why the
        // isExif test comes first.
        const std::span<const std::uint8_t> tiff =
            std::span<const std::uint8_t>(it->payload).subspan(imaging::kExifPrefix.size());
        imaging::FilteredBlock f = imaging::MetadataFilter::exif(tiff, level);
        using Outcome = imaging::FilteredBlock::Outcome;
        if (f.outcome == Outcome::Unchanged) {
            ++it;
        } else if (f.outcome == Outcome::Rewritten) {
            // The filter returned the block without its prefix, so the prefix has to be put back
            // or the marker would no longer be recognised as EXIF.
            it->payload = withPrefix(imaging::kExifPrefix, f.bytes);
            ++it;
        } else {
            // erase returns the element after the removed one, so this branch must not advance the
            // iterator as the others do; a second step would skip a marker.
            it = markers.erase(it);
        }
    }
    imaging::JpegMarkerQueue::output().assign(std::move(markers));
}

// What a result keeps of its metadata at `level` (a stored number; see
// PictureRecord::stripLevel): the XMP and IPTC filtered, and the EXIF block
// queued for the write.
imaging::MetadataBlocks stripped(imaging::MetadataBlocks blocks, int level) {
    // A number that names no level is treated like None: the blocks come back whole and the queued
    // EXIF is not touched.
    const auto strip = imaging::stripLevelFromNumber(level);
    if (!strip || *strip == imaging::StripLevel::None)
        return blocks;
    using Outcome = imaging::FilteredBlock::Outcome;
    if (!blocks.xmp.empty()) {
        const imaging::FilteredBlock f = imaging::MetadataFilter::xmp(
            {reinterpret_cast<const std::uint8_t*>(blocks.xmp.data()), blocks.xmp.size()}, *strip);
        // Three results are possible: a rewritten packet replaces the old one, an unchanged one
        // stays, and any other outcome empties the block so that it is not written. IPTC below
        // follows the same rule.
        if (f.outcome == Outcome::Rewritten)
            blocks.xmp.assign(f.bytes.begin(), f.bytes.end());
        else if (f.outcome != Outcome::Unchanged)
            blocks.xmp.clear();
    }
    if (!blocks.iptc.empty()) {
        imaging::FilteredBlock f = imaging::MetadataFilter::iptc(blocks.iptc, *strip);
        if (f.outcome == Outcome::Rewritten)
            blocks.iptc = std::move(f.bytes);
        else if (f.outcome != Outcome::Unchanged)
            blocks.iptc.clear();
    }
    // This changes the shared queue, not just the returned blocks, so it has to happen before
    // encoding. When a size search is followed by a write, the filter runs a second time on the
    // queue the first run left.
    stripQueuedExif(*strip);
    return blocks;
}

// The orientations 2 to 8 turn or mirror; anything else shows as stored.
int knownOrientation(int value) {
    // ReadExifNumber gives 0 when there is no tag, so both a missing tag and an undefined value
    // such as 9 become 1.
    return value >= 1 && value <= 8 ? value : 1;
}

// The whole of a source, whatever its read position.
class WholeSource final : public imaging::ByteInput {
public:
    // Only a reference is kept, so the source must outlive this object.
    explicit WholeSource(const imaging::Source& src) : src_(src) {}
    std::uint64_t size() const override { return src_.size(); }
    long long read(std::uint64_t offset, void* to, std::size_t count) const override {
        return src_.readAt(offset, to, count);
    }

private:
    const imaging::Source& src_;
};

// The quality a JPEG source was saved at, from its header's tables; 0 when
// it is no JPEG or its tables give no estimate.
int sourceQualityOf(SourcePicture& picture) {
    // The source is tested as well as the format because it is dereferenced below.
    if (picture.format() != imaging::kFormatJpeg || !picture.source())
        return 0;
    return imaging::JpegQuality::ofJpeg(WholeSource(*picture.source())).value_or(0);
}

} // namespace

CFileManager::CFileManager(platform::UserInterface& ui) : ui_(ui) {}

std::uint64_t CFileManager::PictureMemoryLimit() {
    // Stays 0 when the settings cannot be opened, which below selects the default just as a stored
    // 0 does.
    std::uint32_t megabytes = 0;
    settings::CMyRegistry reg;
    if (reg.openForReading())
        reg.readNumber(settings::strings::kValuePictureMemoryLimit, megabytes);
    // The number is widened to 64 bits before the shift: 512 gives 536870912 bytes, while 4096
    // would overflow a 32-bit value. The settings are read on each call, so a changed limit
    // applies from the next picture read.
    return megabytes == 0 ? imaging::MemoryBudget::kDefaultBytes : std::uint64_t{megabytes} << 20;
}

void CFileManager::SetOperationMemory(imaging::MemoryBudget::OperationBytes operation) {
    // The function is kept and passed to the budget of each later read by this manager until
    // another one is set, so a caller must set it before reading.
    operation_ = std::move(operation);
}

// Always returns false, so a reader can show the message and fail in a single return statement.
bool CFileManager::readFailed(const std::string& path, int detected) {
    const auto id = detected == imaging::kFormatUnknown ? settings::strings::kCannotReadPicture
                                                        : settings::strings::kUnrecognizedFormat;
    orderedUserInterface(ui_).showMessage(settings::formatMessage(settings::LoadLocalizedString(id), {path}),
                                          settings::LoadLocalizedString(settings::strings::kMessageCaption),
                                          platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    return false;
}

bool CFileManager::decodeFailed(const std::string& path, int format) {
    // The cause is taken from the last imaging error, so this must be called directly after the
    // failed decode. Causes with a wording of their own come first; the rest fall through to the
    // general message.
    if (imaging::lastError() == imaging::Error::NoPixels) {
        orderedUserInterface(ui_).showMessage(
            settings::formatMessage(settings::LoadLocalizedString(settings::strings::kPictureNoPixels),
                                    {path}),
            settings::LoadLocalizedString(settings::strings::kMessageCaption), platform::MessageButtons::Ok,
            platform::MessageIcon::Warning);
        return false;
    }
    if (imaging::lastError() == imaging::Error::TooLarge) {
        const std::string text =
            settings::formatMessage(settings::LoadLocalizedString(settings::strings::kPictureTooLarge),
                                    {path, std::to_string(imaging::kMaxDimension),
                                     std::to_string(imaging::kMaxPixels / (1024 * 1024))});
        orderedUserInterface(ui_).showMessage(
            text, settings::LoadLocalizedString(settings::strings::kMessageCaption),
            platform::MessageButtons::Ok, platform::MessageIcon::Warning);
        return false;
    }
    if (imaging::lastError() != imaging::Error::OverBudget)
        return readFailed(path, format);
    // Rounds up to whole megabytes, so a need just over the limit does not look equal to it:
    // 1073741825 bytes against a limit of 1073741824 are shown as 1025 and 1024. The reads in this
    // class call this while their budget scope is still alive, so the limit shown is the one that
    // applied.
    const auto megabytes = [](std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20); };
    const std::string text = settings::formatMessage(
        settings::LoadLocalizedString(settings::strings::kPictureOverBudget),
        {path, megabytes(imaging::MemoryBudget::lastNeed()), megabytes(imaging::MemoryBudget::limit()),
         settings::LoadLocalizedString(settings::strings::kValuePictureMemoryLimit)});
    orderedUserInterface(ui_).showMessage(text,
                                          settings::LoadLocalizedString(settings::strings::kMessageCaption),
                                          platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    return false;
}

// Each test relies on the ones before it: the open error is ruled out before the format is looked
// at, and the wanted format before the supported ones. The pointer returned comes from `picture`,
// which must be kept alive while it is used.
imaging::Source* CFileManager::checkOpened(SourcePicture& picture, int wanted) {
    // A note left by an earlier read is not this picture's.
    (void)imaging::droppedIccProfileBytes();
    const std::string& path = picture.path();
    const platform::FileError error = picture.error();
    // A folder, a pipe or a device is said to be one: "may be corrupted"
    // would send the user looking for the wrong fault.
    if (error == platform::FileError::IsFolder || error == platform::FileError::NotRegularFile) {
        const auto id = error == platform::FileError::IsFolder ? settings::strings::kPictureIsFolder
                                                               : settings::strings::kPictureNotRegularFile;
        orderedUserInterface(ui_).showMessage(
            settings::formatMessage(settings::LoadLocalizedString(id), {path}),
            settings::LoadLocalizedString(settings::strings::kMessageCaption), platform::MessageButtons::Ok,
            platform::MessageIcon::Warning);
        return nullptr;
    }
    if (error != platform::FileError::None || !picture.source()) {
        readFailed(path, imaging::kFormatUnknown);
        return nullptr;
    }
    // A readable picture of another format, such as a JPEG where a TIFF is wanted, gets the
    // "unrecognized" message; content of unknown format passes code 0 on and gets "cannot read".
    if (wanted != imaging::kFormatUnknown && picture.format() != wanted) {
        readFailed(path, picture.format());
        return nullptr;
    }
    if (!imaging::isSupportedFormat(picture.format())) {
        // The -1 is no format code; it only has to differ from kFormatUnknown so that readFailed
        // picks the "unrecognized" message.
        readFailed(path, otherPictureFormat(picture.head()) ? -1 : imaging::kFormatUnknown);
        return nullptr;
    }
    return picture.source();
}

// Runs after a successful decode and while `picture` is still open, since orientation, metadata
// and quality are read from it here. Fields not assigned below, such as the strip level and the
// JPEG quality to write with, keep the caller's values.
void CFileManager::fillRecord(PictureRecord& record, Image image, SourcePicture& picture) {
    // The decoder reports a colour profile it left out; the picture is still read and the user
    // gets a note. The size is rounded up, so a profile of 300000 bytes is given as 1 megabyte.
    if (const std::size_t dropped = imaging::droppedIccProfileBytes())
        PictureNotes::add(
            settings::formatMessage(settings::LoadLocalizedString(settings::strings::kProfileDropped),
                                    {picture.path(), std::to_string((dropped + (1u << 20) - 1) >> 20)}));
    record.image = std::move(image);
    record.format = picture.format();
    record.sourcePath = picture.path();
    record.orientation = ReadOrientation(picture);
    record.metadata = picture.metadata();
    record.sourceJpegQuality = sourceQualityOf(picture);
}

bool CFileManager::ReadPicture(const std::string& path, PictureRecord& record) {
    SourcePicture picture(path);
    return ReadPicture(picture, record);
}

bool CFileManager::ReadPicture(SourcePicture& picture, PictureRecord& record) {
    imaging::Source* src = checkOpened(picture, imaging::kFormatUnknown);
    if (!src)
        return false;
    // The scope must be a named object: it keeps the limit in force during the decode and until
    // the method returns, including the failure message.
    const imaging::MemoryBudget::Scope budget(PictureMemoryLimit(), operation_);
    auto image = imaging::IS40_ReadImage(*src);
    if (!image)
        return decodeFailed(picture.path(), picture.format());
    fillRecord(record, std::move(*image), picture);
    return true;
}

bool CFileManager::ReadPictureForTarget(const std::string& path, PictureRecord& record,
                                        const TargetForSize& targetFor, int& fullWidth, int& fullHeight) {
    SourcePicture picture(path);
    return ReadPictureForTarget(picture, record, targetFor, fullWidth, fullHeight);
}

bool CFileManager::ReadPictureForTarget(SourcePicture& picture, PictureRecord& record,
                                        const TargetForSize& targetFor, int& fullWidth, int& fullHeight) {
    imaging::Source* src = checkOpened(picture, imaging::kFormatUnknown);
    if (!src)
        return false;
    const std::string& path = picture.path();
    const int format = picture.format();
    const imaging::MemoryBudget::Scope budget(PictureMemoryLimit(), operation_);

    std::optional<Image> image;
    if (format == imaging::kFormatJpeg) {
        // The full size comes from the header before any pixels are decoded, because the target
        // box is worked out from it. Both output sizes are therefore set even when the decode then
        // fails.
        const auto dims = imaging::IS40_GetJPGDims(*src);
        if (!dims)
            return decodeFailed(path, format);
        fullWidth = dims->width;
        fullHeight = dims->height;
        int tw = 0;
        int th = 0;
        targetFor(fullWidth, fullHeight, tw, th);
        // The reduced decode is used only when both sides shrink. A 4000x3000 picture with a
        // target of 800x600 takes it; a target of 4000x600, or one with a zero side, is decoded in
        // full.
        Image img = (tw > 0 && th > 0 && tw < fullWidth && th < fullHeight)
                        ? imaging::IS40_ReadJPGForTarget(*src, tw, th)
                        : imaging::IS40_ReadJPG(*src);
        // The JPEG readers report failure by an empty image, not by an empty optional, so the
        // result is converted here to share the test below.
        if (!img.empty())
            image = std::move(img);
    } else {
        // Other formats are decoded at full size and `targetFor` is not called for them; the size
        // is taken from the decoded picture.
        image = imaging::IS40_ReadImage(*src);
        if (image) {
            fullWidth = image->width;
            fullHeight = image->height;
        }
    }
    if (!image)
        return decodeFailed(path, format);
    fillRecord(record, std::move(*image), picture);
    return true;
}

bool CFileManager::ReadTiffKeepingDepth(const std::string& path, PictureRecord& record) {
    SourcePicture picture(path);
    if (!checkOpened(picture, imaging::kFormatTiff))
        return false;
    return readTiff(picture, record);
}

bool CFileManager::ReadPictureKeepingTiffDepth(const std::string& path, PictureRecord& record) {
    SourcePicture picture(path);
    return ReadPictureKeepingTiffDepth(picture, record);
}

bool CFileManager::ReadPictureKeepingTiffDepth(SourcePicture& picture, PictureRecord& record) {
    // A picture that did not open goes on to ReadPicture, whose checks show the message for it.
    if (picture.opened() && picture.format() == imaging::kFormatTiff)
        return readTiff(picture, record);
    return ReadPicture(picture, record);
}

// The picture must be open already: its source is dereferenced below without a test. Both callers
// make sure of that first.
bool CFileManager::readTiff(SourcePicture& picture, PictureRecord& record) {
    const std::string& path = picture.path();
    const auto& dims = picture.tiffDims();
    if (!dims)
        return readFailed(path, imaging::kFormatTiff);
    const imaging::MemoryBudget::Scope budget(PictureMemoryLimit(), operation_);
    imaging::Palette palette;
    // Only a 1-bit file keeps its depth; one of 8 bits, for example, is requested at 24. The
    // palette goes into a local, so a failed decode leaves the record's palette alone.
    auto image = imaging::IS40_ReadTIFF(*picture.source(), dims->bitsPerPixel == 1 ? 1 : 24, &palette);
    if (!image)
        return decodeFailed(path, imaging::kFormatTiff);
    fillRecord(record, std::move(*image), picture);
    record.tiffInfo = dims->info;
    record.palette = std::move(palette);
    return true;
}

bool CFileManager::WritePicture(const std::string& path, PictureRecord& record) {
    return writePicture(path, record, nullptr);
}

bool CFileManager::WritePictureTurned(const std::string& path, PictureRecord& record,
                                      imaging::RotateDirection turn) {
    if (!imaging::isValidRgb(record.image)) {
        record.errorText = writeErrorText(imaging::Error::BadParameter);
        return false;
    }
    // A JPEG is turned while it is encoded, so the record keeps its unturned pixels and the turn
    // is handed on for the rows and the shown size.
    if (record.format == imaging::kFormatJpeg)
        return writePicture(path, record, &turn);
    Image turned = imaging::IS40_QuickRotateImage(record.image, static_cast<int>(turn));
    if (turned.empty()) {
        record.errorText = writeErrorText(imaging::IS40_GetLastError());
        return false;
    }
    // The record is changed only after the turn succeeded, and from here on holds the turned
    // pixels, even if the write fails. The plain write follows, since passing the turn again would
    // swap the shown size twice.
    record.image = std::move(turned);
    return WritePicture(path, record);
}

bool CFileManager::writePicture(const std::string& path, PictureRecord& record,
                                const imaging::RotateDirection* turn) {
    record.errorText.clear();
    const int format = record.format;
    if (format == imaging::kFormatUnknown) {
        record.errorText = "Unhandled exception - error code - " +
                           std::to_string(static_cast<int>(imaging::IS40_GetLastError()));
        orderedUserInterface(ui_).showMessage(
            record.errorText, settings::LoadLocalizedString(settings::strings::kMessageCaption),
            platform::MessageButtons::Ok, platform::MessageIcon::Error);
        return false;
    }
    // Only 24-bit pictures are encoded here; 1-bit ones go through WriteTiff1Bit. The last error
    // is set too, so code that looks there finds the same reason as in the record.
    if (!imaging::isWritableFormat(format) || record.image.bitsPerPixel != 24) {
        imaging::setLastError(imaging::Error::BadParameter);
        record.errorText = writeErrorText(imaging::Error::BadParameter);
        return false;
    }
    // A format without a place for the profile gets the colours the profile
    // meant, in sRGB, which is what viewers assume there; the record then
    // holds those pixels without a profile.
    if (!imaging::holdsColourProfile(format) && !imaging::convertToSrgb(record.image)) {
        record.errorText = writeErrorText(imaging::IS40_GetLastError());
        return false;
    }
    // Must come before the encoding: besides returning the XMP and IPTC to keep, it filters the
    // queued EXIF block that the encoder will emit.
    const imaging::MetadataBlocks metadata =
        stripped(record.metadata.forResult(format, record.orientation), record.stripLevel);
    if (format == imaging::kFormatJpeg)
        queueJpegMetadata(metadata);
    // The callback returns the number of bytes written, with 0 meaning failure. It writes only to
    // the destination it is given, so writeEncoded can run it into a file or into memory alike.
    const auto encode = [&record, &metadata, format, turn](imaging::Dest& dest) -> std::uint64_t {
        switch (format) {
        case imaging::kFormatBmp:
            return imaging::IS40_WriteBMP(dest, record.image);
        case imaging::kFormatJpeg:
            if (turn) {
                imaging::TurnedRows rows(record.image, *turn);
                if (!rows.ok()) {
                    // The failure is recorded on the destination so that the error text gives its
                    // reason; a bare 0 would carry none.
                    dest.fail(imaging::Error::OutOfMemory);
                    return 0;
                }
                return imaging::IS40_WriteJPG(dest, rows, record.jpegQuality);
            }
            return imaging::IS40_WriteJPG(dest, record.image, record.jpegQuality);
        case imaging::kFormatPng:
            return imaging::IS40_WritePNGWithMetadata(dest, record.image, metadata);
        case imaging::kFormatPcx:
            return imaging::IS40_WritePCX(dest, record.image);
        case imaging::kFormatTiff:
            return imaging::IS40_WriteTIFFWithMetadata(dest, record.image, nullptr, 4, nullptr, metadata);
        case imaging::kFormatTga:
            return imaging::IS40_WriteTGA(dest, record.image);
        case imaging::kFormatWebp:
            return imaging::IS40_WriteWEBPWithMetadata(dest, record.image, record.jpegQuality, metadata);
        case imaging::kFormatAvif:
            return imaging::IS40_WriteAVIFWithMetadata(dest, record.image, record.jpegQuality, metadata);
        }
        // A format added to isWritableFormat needs a case above as well; without one it ends here
        // as a failed write.
        return 0;
    };
    const bool ok = writeEncoded(path, record, shownSize(record, turn), encode);
    // Queued markers belong to this one write, whatever its outcome.
    if (format == imaging::kFormatJpeg)
        imaging::IS40_ClearJPGOutputMarkers();
    return ok;
}

// The format is fixed to TIFF whatever the record's own format says, and the bit depth is not
// tested, so the caller must pass a record read at 1 bit.
bool CFileManager::WriteTiff1Bit(const std::string& path, PictureRecord& record) {
    record.errorText.clear();
    const imaging::MetadataBlocks metadata =
        stripped(record.metadata.forResult(imaging::kFormatTiff, record.orientation), record.stripLevel);
    return writeEncoded(path, record, shownSize(record), [&record, &metadata](imaging::Dest& dest) {
        // An empty palette is passed as none at all, not as a palette without entries.
        return imaging::IS40_WriteTIFFWithMetadata(dest, record.image,
                                                   record.palette.empty() ? nullptr : &record.palette, 4,
                                                   &record.tiffInfo, metadata);
    });
}

std::optional<std::vector<std::uint8_t>> CFileManager::ReadPictureFile(SourcePicture& picture) {
    const imaging::Source* src = checkOpened(picture, imaging::kFormatUnknown);
    if (!src)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(src->size());
    // A short read counts as failure, so part of a file is never returned as the whole. The
    // comparison is made in signed numbers, so a negative result cannot pass for a large count.
    if (!bytes.empty() &&
        src->readAt(0, bytes.data(), bytes.size()) != static_cast<long long>(bytes.size())) {
        readFailed(picture.path(), imaging::kFormatUnknown);
        return std::nullopt;
    }
    return bytes;
}

bool CFileManager::WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                                  std::string& errorText, std::pair<int, int> shown) {
    // The bytes are ready: waiting for the picture's turn costs no copy of them.
    waitForPictureOrder();
    // A throwaway record, there only to bring the error text back from writeEncoded.
    PictureRecord record;
    const bool ok = writeEncoded(path, record, shown, [bytes](imaging::Dest& dest) -> std::uint64_t {
        // Zero would mean failure to writeEncoded, so an empty but successful write reports 1.
        return dest.write(bytes) ? std::max<std::uint64_t>(bytes.size(), 1) : 0;
    });
    errorText = record.errorText;
    return ok;
}

bool CFileManager::writeEncoded(const std::string& path, PictureRecord& record, std::pair<int, int> shown,
                                const std::function<std::uint64_t(imaging::Dest&)>& encode) {
    // The reason of an earlier failure is not this write's.
    imaging::setLastError(imaging::Error::None);
    if (holdsPictureOrder()) {
        // The picture's turn: straight into the file.
        ResultWrite write(path);
        if (write.refused()) {
            record.errorText = *write.refused();
            return false;
        }
        auto dest = write.open();
        // The order of the conditions is the rule: nothing is encoded without an open destination,
        // and nothing is committed unless the encoder reported bytes.
        const bool ok = dest && encode(*dest) > 0 && write.commit(std::move(dest), shown);
        return finishWrite(ok, record);
    }
    // Earlier pictures are still at work: encode now, into memory, and put the
    // bytes in place in this picture's turn. What is refused or fails, and in
    // which order, is decided exactly as for a write made in turn.
    auto encoded = imaging::Dest::openMemory();
    const bool encodedOk = encode(*encoded) > 0;
    // Saved at once, because claiming and opening the target below may replace the last error.
    const imaging::Error encodeError = imaging::IS40_GetLastError();
    ResultWrite write(path);
    // The refusal is tested before the encoding result is used: a picture that is both refused and
    // impossible to encode reports the refusal, as it does when written in turn.
    if (write.refused()) {
        record.errorText = *write.refused();
        return false;
    }
    auto dest = write.open();
    // Puts the saved reason on the opened destination, so finishWrite reports the encoder's error.
    // If the file could not be opened either, that error stands, because a write in turn would
    // have stopped there.
    if (dest && !encodedOk)
        dest->fail(encodeError);
    const bool ok =
        dest && encodedOk && dest->write(encoded->memory()) && write.commit(std::move(dest), shown);
    return finishWrite(ok, record);
}

std::uint64_t CFileManager::FitJpegToSize(std::uint64_t limit, PictureRecord& record) {
    // The file will carry these too.
    queueJpegMetadata(
        stripped(record.metadata.forResult(imaging::kFormatJpeg, record.orientation), record.stripLevel));
    const auto encodedSize = [&record](int quality) -> std::optional<std::uint64_t> {
        // Each quality is encoded into a fresh memory destination that is dropped once its size is
        // known.
        auto probe = imaging::Dest::openMemory();
        const std::uint64_t size = imaging::IS40_WriteJPGProbe(*probe, record.image, quality);
        // A size of 0 is a failed encode, not a very small file, so it is passed on as no value;
        // otherwise it would seem to meet any limit.
        return size > 0 ? std::optional<std::uint64_t>(size) : std::nullopt;
    };
    return searchJpegQuality(limit, record.size(), record.jpegQuality, encodedSize);
}

int CFileManager::DetectFormat(const std::string& path) {
    return imaging::FileProbe::detectFormat(path);
}

int CFileManager::ReadOrientation(const std::string& path) {
    SourcePicture picture(path);
    return ReadOrientation(picture);
}

// The EXIF tag of a JPEG, WebP or PNG, the TIFF's own Orientation tag (the
// same numbers); other formats carry none, and HEIF pictures come out of
// their reader turned already.
int CFileManager::ReadOrientation(SourcePicture& picture) {
    switch (picture.format()) {
    case imaging::kFormatJpeg:
    case imaging::kFormatWebp:
    case imaging::kFormatPng:
        return knownOrientation(CExif::ReadExifNumber(picture, CExif::kOrientationTag));
    case imaging::kFormatTiff: {
        const auto& dims = picture.tiffDims();
        // Without readable TIFF dimensions there is no tag to trust, so the picture counts as
        // shown the way it is stored.
        return dims ? knownOrientation(dims->info.orientation) : 1;
    }
    default:
        return 1;
    }
}

} // namespace engine
