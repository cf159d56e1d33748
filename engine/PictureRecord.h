#pragma once
// One decoded picture as the batch engine holds it: 24-bit RGB, or 1 bit
// per pixel for a black-and-white TIFF read for rotation. Owned by the
// processor that read it; the pixels move in and out without copies.

#include "imaging/Image.h"
#include "imaging/codecs/TiffInfo.h"
#include "imaging/metadata/MetadataBlocks.h"

#include <cstdint>
#include <string>

namespace engine {

struct PictureRecord {
    imaging::Image image;    ///< pixels, rows top first, with width, height and stride
    std::int32_t format = 0; ///< format code read; set by a processor to the one to write
    std::int32_t jpegQuality = 75;
    /// The quality a JPEG source was saved at, estimated from its tables;
    /// 0 for other sources and for tables that give no estimate.
    int sourceJpegQuality = 0;
    /// What of the source's metadata the result leaves out
    /// (imaging::StripLevel: 0 nothing, 1 location, 2 camera and owner too,
    /// 3 all but orientation and profile); set by a processor from its job.
    int stripLevel = 0;
    /// How the stored pixels are shown (1..8, as the EXIF orientation tag of
    /// a JPEG or WebP or a TIFF's own Orientation tag says; 1 for other
    /// formats, HEIF pictures being read turned already):
    /// PictureTurn::forOrientation turns them as displayed.
    int orientation = 1;
    std::string errorText; ///< filled by a failed write
    std::string sourcePath;
    imaging::TiffInfo tiffInfo; ///< kept from a TIFF read for rotation
    imaging::Palette palette;   ///< the colours of a 1-bit TIFF (0x00BBGGRR)
    /// The source's XMP and IPTC, written with the picture wherever its
    /// format has a place for them.
    imaging::MetadataBlocks metadata;

    std::uint32_t width() const { return static_cast<std::uint32_t>(image.width); }
    std::uint32_t height() const { return static_cast<std::uint32_t>(image.height); }
    std::size_t stride() const { return image.stride; }
    /// 3 for 24-bit pictures, 1 for 1-bit ones.
    int channels() const { return image.bitsPerPixel == 1 ? 1 : 3; }
    /// Bytes of pixel data (width x height x 3 for 24-bit).
    std::uint64_t size() const { return image.pixels.size(); }
};

} // namespace engine
