#pragma once
// Blending one picture onto another.

#include "imaging/Image.h"

namespace imaging {

/// Blends 24-bit `source` onto 24-bit `target` with its top-left corner at
/// (x, y), which may lie outside the target; only the overlapping part is
/// touched. Each channel becomes target x (1 - opacity) + source x opacity,
/// rounded to nearest: opacity 1.0 copies, 0.0 leaves the target as it is.
/// `source` and `target` must be different pictures. False with
/// BadParameter for an invalid picture or an opacity outside 0.0..1.0.
bool overlayImage(Image& target, const Image& source, int x, int y, double opacity);

} // namespace imaging
