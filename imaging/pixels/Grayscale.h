#pragma once
// Turning a colour picture gray.

#include "imaging/Image.h"

#include <cstdint>

namespace imaging {

/// Replaces every pixel of a 24-bit picture by its luma, R = G = B =
/// (4899 R + 9617 G + 1868 B + 8192) >> 14: the Rec.601 weights 0.299,
/// 0.587, 0.114 in 14-bit fixed point, rounded. Gray pixels keep their
/// value. False with BadParameter for an invalid picture.
bool convertToGrayscale(Image& image);

/// The luma of one pixel as convertToGrayscale computes it.
inline std::uint8_t luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint8_t>((4899u * r + 9617u * g + 1868u * b + 8192u) >> 14);
}

} // namespace imaging
