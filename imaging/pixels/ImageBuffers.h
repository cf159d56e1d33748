#pragma once
// Checks and allocation shared by the pixel operations, so every operation
// refuses the same malformed pictures and reports allocation failures alike.

#include "imaging/Image.h"

namespace imaging {

/// True when `image` is a 24-bit picture whose buffer holds every row it claims.
bool isValidRgb(const Image& image);
/// True when `image` is a 1-bit picture whose buffer holds every row it claims.
bool isValidBitmap(const Image& image);

/// A zero-filled 24-bit picture with stride width x 3. Empty, with the last
/// error set (TooLarge beyond the size limits, OutOfMemory), on failure.
Image allocateRgb(int width, int height);
/// A zero-filled 1-bit picture with stride (width + 7) / 8, or empty as above.
Image allocateBitmap(int width, int height);

} // namespace imaging
