#pragma once
// Brightness and contrast adjustment.

#include "imaging/Image.h"

namespace imaging {

/// Adjusts a 24-bit picture in place: first the contrast, then the
/// brightness, each from -1.0 to 1.0, 0.0 leaving the picture alone.
/// Contrast c scales the distance from mid-gray 127.5 by 1 + c when c <= 0
/// (-1 gives flat gray) and by 1 / (1 - c) when c > 0 (1 gives black and
/// white). Brightness b scales values towards black by 1 + b when b < 0
/// (-0.8 leaves a fifth, the dimmed look of a crop view's surroundings) and
/// towards white by b when b > 0. Note the order of the arguments: contrast
/// first. False with BadParameter for an invalid picture or a value outside
/// -1.0..1.0.
bool adjustBrightnessContrast(Image& image, double contrast, double brightness);

} // namespace imaging
