#pragma once
// Filling a rectangle of a picture with one colour.

#include "imaging/Image.h"
#include "imaging/Rect.h"

#include <cstdint>

namespace imaging {

/// Fills `rect` (right and bottom exclusive), clipped to a 24-bit picture,
/// with `colour` (0x00BBGGRR, red in the low byte). A rectangle off the
/// picture or with right <= left or bottom <= top fills nothing and
/// succeeds. False with BadParameter for an invalid picture.
bool fillSolidRect(Image& image, const Rect& rect, std::uint32_t colour);

} // namespace imaging
