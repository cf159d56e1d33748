#pragma once
// Removes location, camera and owner data, or all metadata but the
// orientation and the colour profile, from a picture file in memory,
// without re-encoding it: only the metadata blocks of the file change, so
// the picture data stays byte for byte (see each format's stripper).

#include "imaging/metadata/StripLevel.h"
#include "imaging/metadata/StrippedFile.h"

#include <cstdint>
#include <span>

namespace imaging {

class MetadataStripper {
public:
    /// True for the formats that can hold metadata (JPEG, PNG, TIFF, WebP,
    /// HEIC and AVIF); BMP, PCX and TGA hold none.
    static bool holdsMetadata(int format);
    /// Cleans `file`, a picture of `format` (a format code). Unsupported
    /// for a format that holds no metadata; StrippedFile says the rest.
    static StrippedFile strip(std::span<const std::uint8_t> file, int format, StripLevel level);
};

} // namespace imaging
