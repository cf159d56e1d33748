#pragma once
// What a 1-bit TIFF needs to be written back the way it was read, and the
// colours its two pixel values stand for.

#include <cstdint>
#include <vector>

namespace imaging {

/// Colours as 0x00BBGGRR, red in the low byte, indexed by pixel value.
using Palette = std::vector<std::uint32_t>;

/// Description of a TIFF picture kept beside its pixels (20 bytes).
struct TiffInfo {
    std::uint16_t photometric = 0;    ///< TIFF Photometric: 0 white is zero, 1 black is zero, 3 palette
    std::uint16_t compression = 1;    ///< TIFF Compression code, 1 none
    std::uint16_t fillOrder = 1;      ///< 1 most significant bit first, 2 least
    std::uint16_t resolutionUnit = 0; ///< 0 no resolution, 1 none, 2 inch, 3 centimetre
    float xResolution = 0;            ///< pixels per unit; 0 when absent
    float yResolution = 0;
    std::uint16_t t4Options = 0;      ///< Group 3 options (2-D coding, fill bits)
    std::uint16_t orientation = 1;    ///< TIFF Orientation, 1 top-left
};

static_assert(sizeof(TiffInfo) == 20, "TiffInfo is kept as a small fixed record");

/// Size and depth of a TIFF picture as stored.
struct TiffDims {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; ///< bits per sample x samples per pixel: 1 bilevel, 8 gray, 24 RGB, ...
    TiffInfo info;
};

} // namespace imaging
