#pragma once
// Mirroring a picture in place, 24-bit or 1-bit.

#include "imaging/Image.h"

namespace imaging {

/// Reverses the order of the pixels in every row (mirrors left and right).
/// False with BadParameter for a picture that is neither a valid 24-bit
/// nor a valid 1-bit picture.
bool flipHorizontal(Image& image);
/// Reverses the order of the rows (mirrors top and bottom); false as above.
bool flipVertical(Image& image);

} // namespace imaging
