#pragma once
// Decodes Windows and OS/2 bitmaps (BMP) from bytes in memory into 24-bit
// RGB: 1, 4 and 8 bits with a palette, RLE4 and RLE8, 16 bits (5-5-5 or
// bit fields), 24 bits and 32 bits, bottom-up and top-down rows, every
// header version from the OS/2 core header to version 5.

#include "imaging/Image.h"

#include <cstdint>
#include <optional>
#include <span>

namespace imaging {

class BmpReader {
public:
    /// The picture, or nothing with the last error set: Corrupt for broken
    /// headers or a palette index outside the palette, Truncated when the
    /// pixels end early (no partial picture is returned), Unsupported for
    /// embedded JPEG/PNG and OS/2 Huffman or RLE24, TooLarge beyond the
    /// size limits. Straight alpha of 16- and 32-bit bit-field pictures is
    /// laid over white; alpha that is zero everywhere counts as opaque.
    static std::optional<Image> read(std::span<const std::uint8_t> bytes);
};

} // namespace imaging
