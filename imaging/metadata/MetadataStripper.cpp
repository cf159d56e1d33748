/*
 * Picks the stripper that matches a picture's format code and hands it the whole file. The format
 * is checked first, so an unsupported one fails even when nothing is to be removed.
 */
#include "imaging/metadata/MetadataStripper.h"

#include "imaging/FormatCode.h"
#include "imaging/metadata/HeifMetadataStripper.h"
#include "imaging/metadata/JpegMetadataStripper.h"
#include "imaging/metadata/PngMetadataStripper.h"
#include "imaging/metadata/TiffMetadataStripper.h"
#include "imaging/metadata/WebpMetadataStripper.h"

#include <new>

namespace imaging {

bool MetadataStripper::holdsMetadata(int format) {
    return format == kFormatJpeg || format == kFormatPng || format == kFormatTiff || format == kFormatWebp ||
           format == kFormatHeic || format == kFormatAvif;
}

StrippedFile MetadataStripper::strip(std::span<const std::uint8_t> file, int format, StripLevel level) {
    if (!holdsMetadata(format))
        return StrippedFile::failed(Error::Unsupported);
    // Nothing to remove: the caller gets its own copy, marked unchanged, and the file is not
    // parsed.
    if (level == StripLevel::None)
        return {std::vector<std::uint8_t>(file.begin(), file.end()), false, Error::None};
    try {
        switch (format) {
        case kFormatJpeg:
            return JpegMetadataStripper::strip(file, level);
        case kFormatPng:
            return PngMetadataStripper::strip(file, level);
        case kFormatTiff:
            return TiffMetadataStripper::strip(file, level);
        case kFormatWebp:
            return WebpMetadataStripper::strip(file, level);
        // Only HEIC and AVIF get here, since holdsMetadata has turned other codes away. A format
        // added there needs its own case here too.
        default:
            return HeifMetadataStripper::strip(file, level);
        }
    } catch (const std::bad_alloc&) {
        return StrippedFile::failed(Error::OutOfMemory);
    }
}

} // namespace imaging
