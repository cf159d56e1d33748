/*
 * Paints the visible part of a rectangle by building its top row once and copying that row
 * downwards.
 */
#include "imaging/pixels/FillRect.h"

#include "imaging/Error.h"
#include "imaging/pixels/ImageBuffers.h"

#include <cstring>

namespace imaging {

bool fillSolidRect(Image& image, const Rect& rect, std::uint32_t colour) {
    if (!isValidRgb(image)) {
        setLastError(Error::BadParameter);
        return false;
    }
    // Unlike cropImage, this does not normalise the rectangle first.
    const Rect area = rect.intersected(Rect{0, 0, image.width, image.height});
    if (!area.empty()) {
        // Each cast keeps the low byte, so 0x00FF8000 is stored as 0, 128, 255 and the top byte is
        // ignored.
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(colour),
                                     static_cast<std::uint8_t>(colour >> 8),
                                     static_cast<std::uint8_t>(colour >> 16)};
        // Fill the first row pixel by pixel, then copy it to the others.
        std::uint8_t* first = image.row(area.top) + static_cast<std::size_t>(area.left) * 3;
        for (int x = 0; x < area.width(); ++x)
            std::memcpy(first + static_cast<std::size_t>(x) * 3, rgb, 3);
        const std::size_t bytes = static_cast<std::size_t>(area.width()) * 3;
        // Starts one row down because memcpy must not copy the first row onto itself.
        for (int y = area.top + 1; y < area.bottom; ++y)
            std::memcpy(image.row(y) + static_cast<std::size_t>(area.left) * 3, first, bytes);
    }
    setLastError(Error::None);
    return true;
}

} // namespace imaging
