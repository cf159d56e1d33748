#pragma once
// The EXIF operations of the imaging library under the names the engine
// uses. Readers and writers are owned objects: the two destroy calls of old
// are their destructors (or resetting the unique_ptr). Every call records the
// calling thread's last error; no exception leaves these functions.

#include "imaging/exif/ExifReader.h"
#include "imaging/exif/ExifStructure.h"
#include "imaging/exif/ExifWriter.h"
#include "imaging/io/Source.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace imaging {

/// Flags of IS40_EXIFGetTagPos.
enum ExifTagPosFlags : unsigned {
    kExifTagPosNotPatchable = 1, ///< never set: only plain IFD entries are reported
    kExifTagPosBigEndian = 2,    ///< the block is in Motorola order
};

/// Where a tag's 12-byte IFD entry lies in a block from IS40_EXIFWriteTags.
struct ExifTagPos {
    std::size_t position = 0;   ///< of the entry, from the start of the block
    std::size_t baseOffset = 0; ///< add to an entry's value offset to index the block
    unsigned flags = 0;         ///< ExifTagPosFlags
};

/// Reads the EXIF block of the picture at the source's position: a JPEG's
/// APP1 segment, a WebP's EXIF chunk or a HEIF file's EXIF item (with its
/// orientation 1, as the pixels come out turned already); nullptr when the
/// picture has none or it is unusable.
std::unique_ptr<ExifReader> IS40_EXIFCreateReader(Source& src);
/// The EXIF block of a WebP or HEIF picture at the source's position as a
/// TIFF structure (as IS40_EXIFCreateReader reads it); empty for any other
/// format or when there is none. Only the parts of the file that lead to
/// the block are read.
std::vector<std::uint8_t> IS40_EXIFReadContainerBlock(Source& src);
/// A tag's value as text from the IFDs in `ifdMask` (ExifIfdMask; 31 = all
/// standard IFDs); nullopt when absent.
std::optional<std::string> IS40_EXIFGetString(const ExifReader& reader, std::uint16_t tag, unsigned ifdMask);
/// Finds the entry of `tag` in the IFDs of `ifdMask` by walking `block` (as
/// IS40_EXIFWriteTags made it) with bounds checks; nullopt when absent.
std::optional<ExifTagPos> IS40_EXIFGetTagPos(std::span<const std::uint8_t> block, std::uint16_t tag,
                                             unsigned ifdMask);
/// The embedded JPEG thumbnail; nullopt when there is none.
std::optional<std::vector<std::uint8_t>> IS40_EXIFGetThumbnail(const ExifReader& reader);

/// An empty writer.
std::unique_ptr<ExifWriter> IS40_EXIFCreateWriter();
/// Copies every tag of `reader` (and its byte order) into `writer`.
bool IS40_EXIFCopyTagsToWriter(ExifWriter& writer, const ExifReader& reader);
/// Sets a tag in IFD0 from `count` values of `type` in host byte order.
bool IS40_EXIFWriterAddTag(ExifWriter& writer, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                           std::span<const std::uint8_t> values);
/// Sets a one-value BYTE, SHORT or LONG tag in IFD0 (count must be 1).
bool IS40_EXIFWriterAddTag(ExifWriter& writer, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                           std::uint32_t value);
/// Embeds a JPEG thumbnail.
bool IS40_EXIFSetThumbnailInWriter(ExifWriter& writer, std::span<const std::uint8_t> jpeg);
/// Serialises the writer. The first 4 bytes are not payload: FF E1 and the
/// big-endian segment length; the APP1 payload is the block from offset 4.
std::optional<std::vector<std::uint8_t>> IS40_EXIFWriteTags(const ExifWriter& writer);

/// Byte order reversal of EXIF fields.
constexpr std::uint16_t IS40_SwapShort(std::uint16_t v) {
    return static_cast<std::uint16_t>(v << 8 | v >> 8);
}
constexpr std::uint32_t IS40_SwapLong(std::uint32_t v) {
    return (v << 24) | ((v << 8) & 0x00FF0000u) | ((v >> 8) & 0x0000FF00u) | (v >> 24);
}

} // namespace imaging
