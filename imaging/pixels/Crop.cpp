/*
 * Copies the part of a rectangle that lies on the picture into a newly allocated picture, row by
 * row.
 */
#include "imaging/pixels/Crop.h"

#include "imaging/Error.h"
#include "imaging/pixels/ImageBuffers.h"

#include <cstring>

namespace imaging {

Image cropImage(const Image& source, const Rect& rect) {
    if (!isValidRgb(source)) {
        setLastError(Error::BadParameter);
        return {};
    }
    // Every offset below relies on this clipping: columns -5 to 10 become 0 to 10.
    const Rect area = rect.normalized().intersected(Rect{0, 0, source.width, source.height});
    if (area.empty()) {
        setLastError(Error::BadParameter);
        return {};
    }
    Image result = allocateRgb(area.width(), area.height());
    // allocateRgb has already set the last error, so it is not overwritten here.
    if (result.empty())
        return {};
    const std::size_t bytes = static_cast<std::size_t>(area.width()) * 3;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(result.row(y), source.row(area.top + y) + static_cast<std::size_t>(area.left) * 3, bytes);
    setLastError(Error::None);
    return result;
}

} // namespace imaging
