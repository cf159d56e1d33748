#pragma once
// One metadata segment of a JPEG file: an APPn (0xE0..0xEF) or comment
// (0xFE) marker and its payload, without the FF code and length bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace imaging {

inline constexpr int kJpegApp0 = 0xE0;
inline constexpr int kJpegApp1 = 0xE1; ///< 225: EXIF and XMP
inline constexpr int kJpegApp15 = 0xEF;
inline constexpr int kJpegComment = 0xFE;
/// A segment's length field counts itself, so 65533 payload bytes at most.
inline constexpr std::size_t kJpegMaxPayload = 65533;
/// What an APP1 payload holding EXIF starts with, before its TIFF structure.
inline constexpr std::string_view kExifPrefix{"Exif\0\0", 6};
/// What an APP1 payload holding an XMP packet starts with.
inline constexpr std::string_view kXmpPrefix{"http://ns.adobe.com/xap/1.0/\0", 29};
/// What an APP13 payload holding Photoshop image resources (IPTC) starts with.
inline constexpr std::string_view kPhotoshopPrefix{"Photoshop 3.0\0", 14};
inline constexpr int kJpegApp13 = 0xED;

struct JpegMarker {
    int code = 0;
    std::vector<std::uint8_t> payload;

    /// True for the codes that carry metadata and may be queued for output.
    static constexpr bool isMetadataCode(int code) {
        return (code >= kJpegApp0 && code <= kJpegApp15) || code == kJpegComment;
    }
    /// True when `payload` starts with `prefix` (e.g. "Exif\0\0", "JFIF\0").
    static bool startsWith(std::span<const std::uint8_t> payload, std::string_view prefix) {
        if (payload.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (payload[i] != static_cast<std::uint8_t>(prefix[i]))
                return false;
        return true;
    }
    bool isExif() const { return code == kJpegApp1 && startsWith(payload, kExifPrefix); }
    bool isXmp() const { return code == kJpegApp1 && startsWith(payload, kXmpPrefix); }
    bool isJfif() const { return code == kJpegApp0 && startsWith(payload, {"JFIF\0", 5}); }
};

} // namespace imaging
