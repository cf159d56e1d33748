#pragma once
// Builds an EXIF block: tags copied from a reader, tags added one by one, an
// optional JPEG thumbnail, serialised in the copied byte order (Intel order
// for a fresh writer) as one APP1 segment.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace imaging {

struct ExifContent;
class ExifReader;

class ExifWriter {
public:
    /// An empty tag set in Intel (little-endian) order.
    ExifWriter();
    ~ExifWriter();
    ExifWriter(const ExifWriter&) = delete;
    ExifWriter& operator=(const ExifWriter&) = delete;

    /// Adds every tag of `reader` (thumbnail included) and takes its byte
    /// order; tags already present are replaced, never duplicated.
    bool copyTagsFrom(const ExifReader& reader);
    /// Sets `tag` in the IFD given by one ExifIfdMask bit (IFD0 by default)
    /// to `count` values of TIFF `type` (1..12) held in `values` in host byte
    /// order; for ASCII, `count` is the byte count and no terminating zero is
    /// added. Replaces an existing tag. False (BadParameter) when `values`
    /// does not hold exactly `count` values.
    bool addTag(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                std::span<const std::uint8_t> values, unsigned ifd = 1);
    /// Embeds `jpeg` as the thumbnail, replacing any other.
    bool setThumbnail(std::span<const std::uint8_t> jpeg);

    /// The block: 4 bytes FF E1 and the segment length (big-endian, counting
    /// itself, as in the file), then the payload "Exif\0\0" + TIFF structure.
    /// nullopt (TooLarge) when the payload would exceed 65533 bytes.
    std::optional<std::vector<std::uint8_t>> serialize() const;

private:
    std::unique_ptr<ExifContent> content_;
};

} // namespace imaging
