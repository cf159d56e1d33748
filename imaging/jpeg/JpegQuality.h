#pragma once
// The quality a JPEG was saved at, estimated from its quantisation tables
// by comparing them with the standard tables as libjpeg scales them for
// each quality (the tables of the JPEG standard's Annex K, which libjpeg
// and most tools derive theirs from). Files made by libjpeg at a quality
// give that quality back; other makers' tables give the closest one.

#include "imaging/io/ByteInput.h"

#include <array>
#include <cstdint>
#include <optional>

namespace imaging {

/// One quantisation table in natural (row by row) order.
using JpegQuantTable = std::array<std::uint16_t, 64>;

class JpegQuality {
public:
    /// The quality 1..100 whose libjpeg tables come closest to
    /// `luminance` and, when given, `chrominance` (the least sum of
    /// absolute differences; a tie goes to the higher quality). Pure.
    static int estimate(const JpegQuantTable& luminance, const JpegQuantTable* chrominance = nullptr);

    /// libjpeg's table for `quality` (clamped to 1..100), baseline limited
    /// to 255: the luminance table, or the chrominance one.
    static JpegQuantTable scaledStandardTable(int quality, bool chrominance);

    /// Reads the tables of the JPEG in `input` (the first component's as
    /// luminance, the second's as chrominance) and estimates its quality.
    /// Reads only the header segments, up to the first scan. Nothing when
    /// the data is not a JPEG or its header holds no usable table.
    static std::optional<int> ofJpeg(const ByteInput& input);
};

} // namespace imaging
