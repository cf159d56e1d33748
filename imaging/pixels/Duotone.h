#pragma once
// Duotone rendering, the sepia effect's tone curve.

#include "imaging/Image.h"

#include <cstdint>

namespace imaging {

/// Renders a 24-bit picture in shades of `colour` (0x00BBGGRR, red in the
/// low byte), the way a toned print looks: each pixel becomes its luma (as
/// convertToGrayscale) plus the colour's own tint (the colour less its luma)
/// at a strength that is greatest in the middle tones and fades out towards
/// black and white. So black stays black, white stays white, brightness is
/// kept, and the default sepia colour (255, 128, 0) gives the brown of an old
/// photograph rather than an orange wash. A gray colour gives plain gray.
/// False with BadParameter for an invalid picture.
bool duotone(Image& image, std::uint32_t colour);

} // namespace imaging
