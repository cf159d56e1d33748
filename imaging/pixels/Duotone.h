#pragma once
// Duotone rendering, the sepia effect's tone curve.

#include "imaging/Image.h"

#include <cstdint>

namespace imaging {

/// Renders a 24-bit picture in shades of `colour` (0x00BBGGRR, red in the
/// low byte): each pixel's luma (as convertToGrayscale) is placed on a ramp
/// from black through the colour to white, the colour sitting at its own
/// luma, so the result keeps the picture's brightness. A black or white
/// colour gives plain gray. False with BadParameter for an invalid picture.
bool duotone(Image& image, std::uint32_t colour);

} // namespace imaging
