/*
 * Overwrites the three channels of each pixel with their luma, in place.
 */
#include "imaging/pixels/Grayscale.h"

#include "imaging/Error.h"
#include "imaging/pixels/ImageBuffers.h"

namespace imaging {

bool convertToGrayscale(Image& image) {
    if (!isValidRgb(image)) {
        setLastError(Error::BadParameter);
        return false;
    }
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* p = image.row(y);
        // The luma is computed before any channel is overwritten: 255, 0, 0 becomes 76 in all
        // three.
        for (int x = 0; x < image.width; ++x, p += 3)
            p[0] = p[1] = p[2] = luma(p[0], p[1], p[2]);
    }
    setLastError(Error::None);
    return true;
}

} // namespace imaging
