#pragma once
// Decodes Truevision TGA pictures from bytes in memory into 24-bit RGB:
// colour-mapped, true colour of 15, 16, 24 and 32 bits and grayscale, raw
// or run-length encoded, with any of the four origins.

#include "imaging/Image.h"

#include <cstdint>
#include <optional>
#include <span>

namespace imaging {

class TgaReader {
public:
    /// The picture, or nothing with the last error set: Corrupt for
    /// impossible headers or colour-map indices outside the map, Truncated
    /// when the pixels end early (no partial picture is returned),
    /// Unsupported for the Huffman-coded types, TooLarge beyond the limits.
    /// Alpha (32-bit pixels, the attribute bit of 16-bit pixels, 32-bit map
    /// entries) counts only when the descriptor gives the picture attribute
    /// bits and the extension area does not say otherwise; it is laid over
    /// white, and alpha that is zero everywhere counts as opaque.
    static std::optional<Image> read(std::span<const std::uint8_t> bytes);
};

} // namespace imaging
