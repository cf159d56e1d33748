/*
 * Turns a contrast and a brightness into one 256-entry table and has applyLookupTables run all
 * three channels through it, so the floating-point work is done once per value, not per pixel.
 */
#include "imaging/pixels/BrightnessContrast.h"

#include "imaging/Error.h"
#include "imaging/pixels/ImageBuffers.h"
#include "imaging/pixels/LookupTables.h"

#include <algorithm>
#include <cmath>

namespace imaging {

namespace {

bool inRange(double value) {
    return value >= -1.0 && value <= 1.0;
} // false for NaN too

LookupTable makeTable(double contrast, double brightness) {
    constexpr double kMid = 127.5;
    // A contrast of exactly 1 is a hard threshold at mid-gray.
    const double gain = contrast <= 0.0 ? 1.0 + contrast : (contrast >= 1.0 ? 1e9 : 1.0 / (1.0 - contrast));
    LookupTable table{};
    for (int v = 0; v < 256; ++v) {
        // Contrast 0.5 gives gain 2, so v = 100 becomes 127.5 - 55 = 72.5. The clamp comes before
        // the brightness step, which relies on x being 0 to 255: 255 - x must not turn negative.
        double x = std::clamp(kMid + (v - kMid) * gain, 0.0, 255.0);
        x = brightness < 0.0 ? x * (1.0 + brightness) : x + (255.0 - x) * brightness;
        table[static_cast<std::size_t>(v)] =
            static_cast<std::uint8_t>(std::lround(std::clamp(x, 0.0, 255.0)));
    }
    return table;
}

} // namespace

bool adjustBrightnessContrast(Image& image, double contrast, double brightness) {
    if (!isValidRgb(image) || !inRange(contrast) || !inRange(brightness)) {
        setLastError(Error::BadParameter);
        return false;
    }
    const LookupTable table = makeTable(contrast, brightness);
    return applyLookupTables(image, &table, &table, &table);
}

} // namespace imaging
