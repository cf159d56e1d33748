/*
 * Puts the EXIF reader, writer and structure classes behind free functions that answer with null,
 * nullopt or false. Reading chooses a route by the guessed file type: WebP and HEIF pictures give
 * up a bare TIFF block first, everything else is searched as a JPEG. Writing gathers tags and a
 * thumbnail in an ExifWriter, and the block it serialises to can then be searched by
 * IS40_EXIFGetTagPos.
 */
#include "imaging/IS40Exif.h"

#include "imaging/Error.h"
#include "imaging/IS40Files.h"
#include "imaging/codecs/HeifReader.h"
#include "imaging/codecs/WebpReader.h"

#include <new>

namespace imaging {

namespace {

/// "FF E1 length" before "Exif\0\0": the TIFF header starts here.
constexpr std::size_t kTiffStart = 4 + 6;

} // namespace

std::unique_ptr<ExifReader> IS40_EXIFCreateReader(Source& src) {
    // An unknown type also takes the JPEG route. For the container formats
    // IS40_EXIFReadContainerBlock guesses again, so both guesses must see the source at the same
    // position.
    const FormatCode format = IS40_GuessFileType(src);
    if (format != kFormatWebp && format != kFormatHeic && format != kFormatAvif)
        return ExifReader::fromJpeg(src.remaining());
    const auto tiff = IS40_EXIFReadContainerBlock(src);
    if (tiff.empty()) {
        // A picture without a block is no failure: the result is null, but the last error reads
        // None.
        setLastError(Error::None);
        return nullptr;
    }
    return ExifReader::fromTiff(tiff);
}

std::vector<std::uint8_t> IS40_EXIFReadContainerBlock(Source& src) {
    switch (IS40_GuessFileType(src)) {
    case kFormatWebp:
        return WebpReader::exif(SourceInput(src));
    case kFormatHeic:
    case kFormatAvif:
        return HeifReader::exif(SourceInput(src));
    default:
        return {};
    }
}

std::optional<std::string> IS40_EXIFGetString(const ExifReader& reader, std::uint16_t tag, unsigned ifdMask) {
    auto text = reader.getString(tag, ifdMask);
    setLastError(Error::None);
    return text;
}

// Offsets inside the structure count from the TIFF header, those returned from the start of the
// block, ten bytes earlier. An entry at TIFF offset 10 is reported at position 20, and a value
// offset of 26 in it means block index 36.
std::optional<ExifTagPos> IS40_EXIFGetTagPos(std::span<const std::uint8_t> block, std::uint16_t tag,
                                             unsigned ifdMask) {
    // The size test comes first because the others read up to index 9. The four bytes before
    // "Exif" are not examined.
    if (block.size() < kTiffStart || block[4] != 'E' || block[5] != 'x' || block[6] != 'i' ||
        block[7] != 'f' || block[8] != 0 || block[9] != 0) {
        setLastError(Error::BadParameter);
        return std::nullopt;
    }
    const auto structure = ExifStructure::parse(block.subspan(kTiffStart));
    if (!structure) {
        setLastError(Error::Corrupt);
        return std::nullopt;
    }
    // Cleared before the search, so nullopt with None means the tag is absent, while BadParameter
    // or Corrupt means the block could not be searched.
    setLastError(Error::None);
    const ExifEntry* entry = structure->find(tag, ifdMask);
    if (!entry)
        return std::nullopt;
    return ExifTagPos{kTiffStart + entry->offset, kTiffStart,
                      structure->bigEndian() ? kExifTagPosBigEndian : 0u};
}

std::optional<std::vector<std::uint8_t>> IS40_EXIFGetThumbnail(const ExifReader& reader) {
    try {
        auto thumb = reader.thumbnail();
        setLastError(Error::None);
        if (thumb.empty())
            return std::nullopt;
        return thumb;
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return std::nullopt;
    }
}

std::unique_ptr<ExifWriter> IS40_EXIFCreateWriter() {
    try {
        return std::make_unique<ExifWriter>();
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return nullptr;
    }
}

bool IS40_EXIFCopyTagsToWriter(ExifWriter& writer, const ExifReader& reader) {
    return writer.copyTagsFrom(reader);
}

bool IS40_EXIFWriterAddTag(ExifWriter& writer, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                           std::span<const std::uint8_t> values) {
    return writer.addTag(tag, type, count, values, kExifIfd0);
}

// The value is narrowed to the type's width before its bytes are taken. Pointing at the 32-bit
// value instead would pick the wrong half on a big-endian host. A SHORT keeps the low 16 bits, so
// 65537 is stored as 1.
bool IS40_EXIFWriterAddTag(ExifWriter& writer, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                           std::uint32_t value) {
    if (count != 1) {
        setLastError(Error::BadParameter);
        return false;
    }
    const auto byte = static_cast<std::uint8_t>(value);
    const auto shortValue = static_cast<std::uint16_t>(value);
    switch (type) {
    case 1:
        return writer.addTag(tag, type, 1, {&byte, 1}, kExifIfd0);
    case 3:
        return writer.addTag(tag, type, 1, {reinterpret_cast<const std::uint8_t*>(&shortValue), 2},
                             kExifIfd0);
    case 4:
        return writer.addTag(tag, type, 1, {reinterpret_cast<const std::uint8_t*>(&value), 4}, kExifIfd0);
    default:
        setLastError(Error::BadParameter);
        return false;
    }
}

bool IS40_EXIFSetThumbnailInWriter(ExifWriter& writer, std::span<const std::uint8_t> jpeg) {
    return writer.setThumbnail(jpeg);
}

std::optional<std::vector<std::uint8_t>> IS40_EXIFWriteTags(const ExifWriter& writer) {
    return writer.serialize();
}

} // namespace imaging
