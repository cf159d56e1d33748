#pragma once
// Cutting a rectangle out of a picture.

#include "imaging/Image.h"
#include "imaging/Rect.h"

namespace imaging {

/// The part of a 24-bit `source` inside `rect`, as a new picture with
/// stride width x 3. The rectangle is normalised, then clipped to the
/// picture, so a selection that reaches past an edge yields what lies on the
/// picture. Empty with BadParameter when the source is invalid or no pixel
/// of the rectangle lies on it; OutOfMemory when allocation fails.
Image cropImage(const Image& source, const Rect& rect);

} // namespace imaging
