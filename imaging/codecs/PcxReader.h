#pragma once
// Decodes ZSoft PCX pictures from bytes in memory into 24-bit RGB:
// monochrome, 4-colour, 16-colour (packed or in EGA bit planes), 256-colour
// with the palette at the end of the file, and 24-bit (or 32-bit with alpha)
// as byte planes, all run-length encoded.

#include "imaging/Image.h"

#include <cstdint>
#include <optional>
#include <span>

namespace imaging {

class PcxReader {
public:
    /// The picture, or nothing with the last error set: Corrupt for
    /// impossible headers, Truncated when the run-length data ends before
    /// the last row (no partial picture is returned), Unsupported for bit
    /// and plane combinations no PCX writer uses, TooLarge beyond the limits.
    /// Monochrome pictures are black and white; an 8-bit picture without a
    /// palette at its end is grayscale; a fourth byte plane is alpha, laid
    /// over white.
    static std::optional<Image> read(std::span<const std::uint8_t> bytes);
};

} // namespace imaging
