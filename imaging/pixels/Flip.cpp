/*
 * Mirrors a picture within its own buffer by swapping pixels or whole rows from both ends towards
 * the middle. The 1-bit horizontal flip instead goes through a one-row buffer, because
 * reverseBitRow cannot write over the row it reads.
 */
#include "imaging/pixels/Flip.h"

#include "imaging/pixels/BitRows.h"
#include "imaging/Error.h"
#include "imaging/pixels/ImageBuffers.h"

#include <algorithm>
#include <new>
#include <vector>

namespace imaging {

bool flipHorizontal(Image& image) {
    if (isValidRgb(image)) {
        for (int y = 0; y < image.height; ++y) {
            std::uint8_t* left = image.row(y);
            std::uint8_t* right = left + (static_cast<std::size_t>(image.width) - 1) * 3;
            // Of four pixels, 0 and 3 are swapped, then 1 and 2; with an odd width the pointers
            // meet on the middle pixel, which stays.
            for (; left < right; left += 3, right -= 3)
                std::swap_ranges(left, left + 3, right);
        }
    } else if (isValidBitmap(image)) {
        try {
            // Allocated before any row changes, so running out of memory leaves the picture
            // untouched.
            std::vector<std::uint8_t> reversed(bitRowBytes(image.width));
            for (int y = 0; y < image.height; ++y) {
                reverseBitRow(image.row(y), image.width, reversed.data());
                std::copy(reversed.begin(), reversed.end(), image.row(y));
            }
        } catch (const std::bad_alloc&) {
            setLastError(Error::OutOfMemory);
            return false;
        }
    } else {
        setLastError(Error::BadParameter);
        return false;
    }
    setLastError(Error::None);
    return true;
}

bool flipVertical(Image& image) {
    if (!isValidRgb(image) && !isValidBitmap(image)) {
        setLastError(Error::BadParameter);
        return false;
    }
    // Swaps pixel bytes only, not the full stride, since the last row's buffer may end right after
    // its pixels.
    const std::size_t bytes =
        image.bitsPerPixel == 24 ? static_cast<std::size_t>(image.width) * 3 : bitRowBytes(image.width);
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.row(top), image.row(top) + bytes, image.row(bottom));
    setLastError(Error::None);
    return true;
}

} // namespace imaging
