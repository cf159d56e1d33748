#pragma once
// Reading picture files into PictureRecords and writing them back in one of
// the formats the product writes (all it reads but HEIC). The format is
// always taken from the content. A failed read shows one message; a failed
// write shows nothing and leaves its text in the record. Writes go through a
// temporary file, so a failure never damages the target, even when the
// target is the source.

#include "engine/PictureRecord.h"
#include "imaging/MemoryBudget.h"
#include "imaging/pixels/QuickRotate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace imaging {
class Dest;
class Source;
} // namespace imaging
namespace platform {
class UserInterface;
}

namespace engine {

class SourcePicture;

class CFileManager {
public:
    /// `ui` shows the read messages; it must outlive the manager.
    explicit CFileManager(platform::UserInterface& ui);

    /// The memory the work on one picture may use: the settings value
    /// "PictureMemoryLimitMB" under the settings root, in megabytes; 1024
    /// when it is absent or 0.
    static std::uint64_t PictureMemoryLimit();
    /// Tells the readers what the caller's operation will allocate beyond
    /// the decoded picture (a turned copy, a resized one, an encoder's
    /// buffers), so a picture that cannot be worked on within
    /// PictureMemoryLimit() is refused before it is decoded.
    void SetOperationMemory(imaging::MemoryBudget::OperationBytes operation);

    /// Decodes the picture at `path` (UTF-8) into 24-bit RGB. False after
    /// showing "Cannot read picture file (%s)..." for unreadable or
    /// unrecognised data (with the cause for a folder, a pipe or a device,
    /// and for a picture beyond the memory limit), or "Unrecognized image
    /// format (%s)..." when a recognised picture fails to decode. Only the
    /// head and tail of a file are read before its format is known; JPEG,
    /// PNG and TIFF files are decoded as they are read, never held whole.
    bool ReadPicture(const std::string& path, PictureRecord& record);
    /// ReadPicture over a picture already opened, which the record's pixels,
    /// orientation, XMP and IPTC then all come from.
    bool ReadPicture(SourcePicture& picture, PictureRecord& record);

    /// The box a caller will shrink the picture to, from its full size.
    using TargetForSize = std::function<void(int width, int height, int& targetWidth, int& targetHeight)>;
    /// Like ReadPicture, for callers that shrink the picture: a JPEG is
    /// decoded at the smallest DCT scale still covering the target box that
    /// `targetFor` gives for its full size. `fullWidth` and `fullHeight`
    /// receive the full size whatever the scale.
    bool ReadPictureForTarget(const std::string& path, PictureRecord& record, const TargetForSize& targetFor,
                              int& fullWidth, int& fullHeight);
    bool ReadPictureForTarget(SourcePicture& picture, PictureRecord& record, const TargetForSize& targetFor,
                              int& fullWidth, int& fullHeight);

    /// For rotation: a 1-bit TIFF stays at 1 bit per pixel with its palette
    /// and description; any other TIFF is read at 24 bits.
    bool ReadTiffKeepingDepth(const std::string& path, PictureRecord& record);

    /// ReadTiffKeepingDepth for a TIFF, ReadPicture for anything else.
    bool ReadPictureKeepingTiffDepth(const std::string& path, PictureRecord& record);
    bool ReadPictureKeepingTiffDepth(SourcePicture& picture, PictureRecord& record);

    /// Encodes the record in its `format` at `path`. JPEG uses the record's
    /// quality and emits the queued output markers, which are cleared
    /// afterwards so they reach exactly one file; WebP and AVIF use the
    /// quality too (WebP lossless at 100). The record's XMP and IPTC go
    /// where the format keeps them (MetadataBlocks::forResult, with the
    /// record's orientation). For BMP, PCX and TGA, which hold no colour
    /// profile, a picture with one is converted to sRGB first (in the
    /// record). The write follows the batch's claims and the picture's
    /// OriginalKeeper. False with `errorText` set.
    bool WritePicture(const std::string& path, PictureRecord& record);

    /// WritePicture of the record's 24-bit picture turned as `turn` says,
    /// the record holding it unturned. A JPEG is turned a block at a time
    /// into the encoder's rows as they are needed, so no turned copy is
    /// held and the bytes are those of writing the turned picture; any
    /// other format gets the turned picture made whole first (in the record).
    bool WritePictureTurned(const std::string& path, PictureRecord& record, imaging::RotateDirection turn);

    /// Writes a 1-bit record as TIFF with its palette and description.
    bool WriteTiff1Bit(const std::string& path, PictureRecord& record);

    /// The whole file of `picture`, for work on the file as it is stored
    /// (its metadata) rather than on its pixels. Nothing, after showing the
    /// message ReadPicture would show, when it is no picture of the formats
    /// read or cannot be read.
    std::optional<std::vector<std::uint8_t>> ReadPictureFile(SourcePicture& picture);
    /// Writes `bytes` as the file at `path` the way WritePicture writes an
    /// encoded picture (the batch's claims and order kept, through a
    /// temporary file). False with `errorText` set.
    bool WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes, std::string& errorText,
                        std::pair<int, int> shown = {0, 0});

    /// Searches the highest JPEG quality (starting at the record's, which the
    /// caller sets to 100) that keeps the encoded picture, queued markers
    /// included, at most `limit` bytes. Returns a size not greater than the
    /// limit when the picture fits (write it with the record's quality
    /// then), a greater one when it cannot. Probes stay in memory.
    std::uint64_t FitJpegToSize(std::uint64_t limit, PictureRecord& record);

    /// Shows the message a failed read of the `format` picture at `path`
    /// shows (the last error tells an over-budget picture), for callers
    /// that read it their own way. Always false.
    bool ReportUnreadable(const std::string& path, int format) { return decodeFailed(path, format); }

    /// The format code of the file's content, 0 when it is not one of the
    /// six or cannot be read. Reads only the file's edges (the probe the
    /// menu uses); never decodes and never creates the file.
    static int DetectFormat(const std::string& path);

    /// How the picture at `path` is shown (1..8): the EXIF orientation of a
    /// JPEG or WebP, a TIFF's own Orientation tag, 1 for anything else (HEIF
    /// pictures are read turned already), an undefined value or a file that
    /// cannot be read. Reads only the metadata; the readers fill
    /// PictureRecord::orientation the same way.
    static int ReadOrientation(const std::string& path);
    static int ReadOrientation(SourcePicture& picture);

private:
    /// Runs `encode` for the write of `record` to `path`, with the batch's
    /// claims and order kept; fills errorText on failure.
    bool writeEncoded(const std::string& path, PictureRecord& record, std::pair<int, int> shown,
                      const std::function<std::uint64_t(imaging::Dest&)>& encode);
    /// WritePicture, the picture turned as `turn` says as it is encoded
    /// when given (JPEG only).
    bool writePicture(const std::string& path, PictureRecord& record, const imaging::RotateDirection* turn);
    /// The picture's data, or nullptr after showing why it cannot be read
    /// (`wanted` limits the formats, 0 for any the product reads).
    imaging::Source* checkOpened(SourcePicture& picture, int wanted);
    /// Shows the message for a reader that failed on a recognised picture.
    bool decodeFailed(const std::string& path, int format);
    bool readTiff(SourcePicture& picture, PictureRecord& record);
    /// The record filled from a decoded picture of `picture`.
    void fillRecord(PictureRecord& record, imaging::Image image, SourcePicture& picture);
    /// Shows the read message: "cannot read" for `detected` 0, "unrecognized
    /// format" otherwise (a recognised picture that failed, or -1 for a
    /// picture format the product does not read).
    bool readFailed(const std::string& path, int detected);

    platform::UserInterface& ui_;
    imaging::MemoryBudget::OperationBytes operation_;
};

} // namespace engine
