#pragma once
// Cleans a PNG file chunk by chunk: the EXIF chunk (eXIf) and the XMP
// packet (iTXt "XML:com.adobe.xmp") are filtered, the legacy "Raw profile
// type" text chunks that hold EXIF, XMP or IPTC too; text chunks named
// after a location field ("exif:GPSLatitude", "photoshop:City", as
// ImageMagick writes them) go with the location, those that name the
// camera, its owner or the software (Author, Artist, Make, Model, Software,
// Source, "exif:Model", ...) with "Camera and owner", every text chunk and
// the modification time (tIME) with "All". The picture data, the
// colour profile (iCCP) and every other chunk are copied byte for byte.

#include "imaging/metadata/StripLevel.h"
#include "imaging/metadata/StrippedFile.h"

#include <cstdint>
#include <span>

namespace imaging {

class PngMetadataStripper {
public:
    static StrippedFile strip(std::span<const std::uint8_t> file, StripLevel level);
};

} // namespace imaging
