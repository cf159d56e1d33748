#pragma once
// Cleans a JPEG file by rewriting the segments before its first scan: the
// EXIF and XMP APP1, the Photoshop APP13 (IPTC) and comments are filtered
// or dropped; every other segment and all picture data from the first scan
// on are copied byte for byte.

#include "imaging/metadata/StripLevel.h"
#include "imaging/metadata/StrippedFile.h"

#include <cstdint>
#include <span>

namespace imaging {

class JpegMetadataStripper {
public:
    static StrippedFile strip(std::span<const std::uint8_t> file, StripLevel level);
};

} // namespace imaging
