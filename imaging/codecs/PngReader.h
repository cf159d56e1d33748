#pragma once
// Decodes PNG pictures into 24-bit RGB through libpng: every colour type and
// bit depth, palettes with transparency, interlaced pictures. Data that is
// not in memory is read as decoding goes.

#include "imaging/Image.h"
#include "imaging/io/ByteInput.h"

#include <cstdint>
#include <optional>
#include <span>

namespace imaging {

class PngReader {
public:
    /// The picture, or nothing with the last error set: Corrupt for broken
    /// chunks or data, Truncated when the file ends before the last row (no
    /// partial picture is returned), TooLarge beyond the size limits or when
    /// the compressed data could not possibly hold the pixels claimed,
    /// OverBudget when the picture and the decoder's buffers do not fit the
    /// thread's MemoryBudget. Alpha (channel or tRNS) is laid over white;
    /// 16-bit samples are rounded to 8 bits (v / 257); gamma and colour
    /// chunks are ignored, as photo tools do for pictures without colour
    /// management.
    static std::optional<Image> read(std::span<const std::uint8_t> bytes);
    static std::optional<Image> read(const ByteInput& input);
};

} // namespace imaging
