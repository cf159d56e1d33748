#pragma once
// One picture file as an operation works on it: opened once, and everything
// else read from that one descriptor, each part once and only when asked
// for: the format, the header, the EXIF block, the XMP and IPTC blocks, a
// TIFF's description, then the pixels (CFileManager) and the blocks a
// result carries (CExif). Metadata and pixels therefore always come from
// the same file, even if another program replaces it meanwhile. The
// status of the file as it was opened says which file it is and its dates.
// Used by one thread at a time.

#include "imaging/codecs/TiffInfo.h"
#include "imaging/exif/ExifReader.h"
#include "imaging/io/Source.h"
#include "imaging/jpeg/JpegHeader.h"
#include "imaging/metadata/MetadataBlocks.h"
#include "platform/fs/RegularFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace engine {

class SourcePicture {
public:
    /// Opens `path` (UTF-8) and judges it by its edges; check opened().
    explicit SourcePicture(std::string path);
    ~SourcePicture();
    SourcePicture(const SourcePicture&) = delete;
    SourcePicture& operator=(const SourcePicture&) = delete;

    const std::string& path() const { return path_; }
    /// Why the file could not be opened (a folder, a pipe, missing ...).
    platform::FileError error() const { return error_; }
    bool opened() const { return error_ == platform::FileError::None; }
    /// The format of the content: one the product reads, or kFormatUnknown.
    int format() const { return format_; }
    /// The first bytes of the file.
    std::span<const std::uint8_t> head() const { return head_; }
    /// The file's status when it was opened; zeros when it was not.
    const struct stat& status() const { return status_; }
    /// The data, read on demand from the descriptor; nullptr when the file
    /// was not opened.
    imaging::Source* source() { return source_.get(); }

    /// The header segments of a JPEG (nullptr for other formats, or a
    /// damaged header).
    const imaging::JpegHeader* jpegHeader();
    /// The EXIF block as a TIFF structure (what follows "Exif\0\0"): a
    /// JPEG's APP1 segment, a WebP's EXIF chunk, a PNG's eXIf chunk, a HEIF file's EXIF item
    /// (with orientation 1: its pixels are read turned already). Empty when
    /// the picture has none.
    std::span<const std::uint8_t> exifBlock();
    /// The EXIF tags of that block; nullptr when it has none or they do not
    /// parse.
    const imaging::ExifReader* exif();
    /// Size and description of a TIFF's first page; nothing for others.
    const std::optional<imaging::TiffDims>& tiffDims();
    /// The XMP packet and IPTC datasets; sound ones only.
    const imaging::MetadataBlocks& metadata();

private:
    std::string path_;
    platform::FileError error_ = platform::FileError::NotFound;
    int format_ = 0;
    std::vector<std::uint8_t> head_;
    struct stat status_ {};
    std::unique_ptr<imaging::Source> source_;

    bool headerRead_ = false;
    std::vector<std::uint8_t> headerBytes_; ///< what the JPEG header's spans point into
    std::optional<imaging::JpegHeader> header_;
    bool exifRead_ = false;
    std::vector<std::uint8_t> containerExif_; ///< the block of a WebP or HEIF file
    std::span<const std::uint8_t> exifBlock_;
    std::unique_ptr<imaging::ExifReader> exif_;
    bool tiffRead_ = false;
    std::optional<imaging::TiffDims> tiffDims_;
    std::optional<imaging::MetadataBlocks> metadata_;
};

} // namespace engine
