#pragma once
// Encodes a 24-bit picture as WebP through libwebp: lossy at a quality
// below 100, lossless at 100. A colour profile the picture carries goes
// into an ICCP chunk, an EXIF block into an EXIF chunk, an XMP packet into
// an "XMP " chunk.

#include "imaging/Image.h"
#include "imaging/io/Dest.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace imaging {

class WebpWriter {
public:
    /// Bytes written to `dest`, or 0 with the last error set (BadParameter,
    /// WriteFailed, OutOfMemory). `quality` is clamped to 0..100. Leaves
    /// `dest` open. `exif` is a TIFF structure as EXIF stores it (without
    /// "Exif\0\0"), written as it is; empty writes none. So is `xmp`.
    static std::uint64_t write(Dest& dest, const Image& image, int quality,
                               std::span<const std::uint8_t> exif = {}, std::string_view xmp = {});
};

} // namespace imaging
