#pragma once
// The segments of a JPEG file before its first scan, found by walking the
// marker structure (no decoding). Used to read metadata and to copy the
// compressed picture unchanged under new metadata.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace imaging {

struct JpegSegment {
    int code = 0;
    std::size_t offset = 0;                ///< of the FF byte
    std::size_t size = 0;                  ///< whole segment: FF, code, length field, payload
    std::span<const std::uint8_t> payload; ///< after the length field
};

class JpegHeader {
public:
    /// Walks `data` from SOI to the first SOS; nullopt (last error Corrupt or
    /// Truncated) when it is not a JPEG or its header is damaged. The spans
    /// point into `data`.
    static std::optional<JpegHeader> parse(std::span<const std::uint8_t> data);

    /// Header segments in file order (SOI, fill bytes and SOS not included).
    const std::vector<JpegSegment>& segments() const { return segments_; }
    /// Offset of the first SOS marker: everything from here on is picture data.
    std::size_t scanOffset() const { return scanOffset_; }
    /// The first APP1 segment holding EXIF ("Exif\0\0" and the TIFF data).
    const JpegSegment* exifSegment() const;

private:
    std::vector<JpegSegment> segments_;
    std::size_t scanOffset_ = 0;
};

} // namespace imaging
