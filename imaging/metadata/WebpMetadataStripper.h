#pragma once
// Cleans a WebP file chunk by chunk: its EXIF and XMP chunks are filtered
// or dropped and the extended header's flags follow; the picture's chunks
// (VP8, VP8L, ALPH, ANIM, ANMF), its colour profile (ICCP) and any other
// chunk are copied byte for byte.

#include "imaging/metadata/StripLevel.h"
#include "imaging/metadata/StrippedFile.h"

#include <cstdint>
#include <span>

namespace imaging {

class WebpMetadataStripper {
public:
    static StrippedFile strip(std::span<const std::uint8_t> file, StripLevel level);
};

} // namespace imaging
