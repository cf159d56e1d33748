/*
 * Runs each pixel's three channels through their own tables, in place and in a single pass.
 */
#include "imaging/pixels/LookupTables.h"

#include "imaging/Error.h"
#include "imaging/pixels/ImageBuffers.h"

namespace imaging {

bool applyLookupTables(Image& image, const LookupTable* red, const LookupTable* green,
                       const LookupTable* blue) {
    if (!isValidRgb(image)) {
        setLastError(Error::BadParameter);
        return false;
    }
    // A missing table is the identity, so one loop serves every combination.
    LookupTable tables[3];
    // The order matches the bytes of a pixel: red first, then green and blue.
    const LookupTable* given[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        if (given[c]) {
            // Copied, so the pixel loop reads local tables and needs no null test.
            tables[c] = *given[c];
        } else {
            for (int v = 0; v < 256; ++v)
                tables[c][static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
        }
    }
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* p = image.row(y);
        // Stops at the width, so padding bytes between rows keep their values.
        for (int x = 0; x < image.width; ++x, p += 3) {
            p[0] = tables[0][p[0]];
            p[1] = tables[1][p[1]];
            p[2] = tables[2][p[2]];
        }
    }
    setLastError(Error::None);
    return true;
}

} // namespace imaging
