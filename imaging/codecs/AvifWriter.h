#pragma once
// Encodes a 24-bit picture as AVIF through libheif's AV1 encoder, with the
// colour profile, the EXIF block and the XMP packet the picture carries.

#include "imaging/Image.h"
#include "imaging/io/Dest.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace imaging {

class AvifWriter {
public:
    /// True when libheif has an AV1 encoder here.
    static bool available();
    /// Bytes written to `dest`, or 0 with the last error set (BadParameter,
    /// Unsupported without an encoder, WriteFailed, OutOfMemory). `quality`
    /// is clamped to 0..100. Leaves `dest` open. `exif` is a TIFF structure
    /// as EXIF stores it (without "Exif\0\0"); empty writes none. So is `xmp`.
    static std::uint64_t write(Dest& dest, const Image& image, int quality,
                               std::span<const std::uint8_t> exif = {}, std::string_view xmp = {});
};

} // namespace imaging
