#pragma once
// Checks and allocation shared by the pixel operations, so every operation
// refuses the same malformed pictures and reports allocation failures alike.

#include "imaging/Image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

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

/// Keeps the buffer of a picture the calling thread is done with for its
/// next picture of about that size (allocateRgb, the JPEG decoder): its
/// pages are in memory already, so the next picture faults in none. One
/// buffer per thread, of 1 to 128 MiB; any other is simply freed.
void recycleBuffer(std::vector<std::uint8_t>&& pixels);
/// An empty vector holding the thread's kept buffer when that has room for
/// `bytes` and is at most twice that; otherwise an empty one.
std::vector<std::uint8_t> reusedBuffer(std::size_t bytes);

} // namespace imaging
