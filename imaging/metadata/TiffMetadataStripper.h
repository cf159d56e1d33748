#pragma once
// Cleans a TIFF file through exiv2, which lays out its directories anew:
// the tags that describe the pixels, the pixel data itself (copied as it
// is stored), the orientation and the colour profile stay; the other tags
// of IFD0 and the EXIF, GPS, XMP (tag 700) and IPTC (tag 33723) data are
// filtered.

#include "imaging/metadata/StripLevel.h"
#include "imaging/metadata/StrippedFile.h"

#include <cstdint>
#include <span>

namespace imaging {

class TiffMetadataStripper {
public:
    static StrippedFile strip(std::span<const std::uint8_t> file, StripLevel level);
};

} // namespace imaging
