#pragma once
// Cleans a HEIF or AVIF file where its metadata lies: the EXIF items and
// the XMP items (MIME items of type application/rdf+xml) are filtered and
// written back over their own bytes, padded to their old length (zeros
// after a TIFF structure, blanks after an XML packet), so no box moves and
// no offset changes. The coded pictures, the colour profile and the
// rotation (irot/imir properties) are untouched.

#include "imaging/metadata/StripLevel.h"
#include "imaging/metadata/StrippedFile.h"

#include <cstdint>
#include <span>

namespace imaging {

class HeifMetadataStripper {
public:
    /// Unsupported for items stored by reference to other items or
    /// compressed; TooLarge when a cleaned block would not fit its place.
    static StrippedFile strip(std::span<const std::uint8_t> file, StripLevel level);
};

} // namespace imaging
