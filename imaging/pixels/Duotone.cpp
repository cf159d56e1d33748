#include "imaging/pixels/Duotone.h"

#include "imaging/Error.h"
#include "imaging/pixels/Grayscale.h"
#include "imaging/pixels/ImageBuffers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace imaging {

namespace {

// Share of the colour's tint in the middle tones. 0.45 makes sepia read as
// a brown print; a full tint (1.0) looks like an orange filter.
constexpr double kMidtoneStrength = 0.45;

using Ramp = std::array<std::array<std::uint8_t, 3>, 256>;

Ramp makeRamp(std::uint32_t colour) {
    const int channel[3] = {static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                            static_cast<int>((colour >> 16) & 0xFFu)};
    const int pivot = luma(static_cast<std::uint8_t>(channel[0]), static_cast<std::uint8_t>(channel[1]),
                           static_cast<std::uint8_t>(channel[2]));
    Ramp ramp{};
    for (int l = 0; l < 256; ++l) {
        const double t = l / 255.0;
        // 4t(1 - t): 0 at black and white, 1 at the middle gray.
        const double strength = kMidtoneStrength * 4.0 * t * (1.0 - t);
        for (int c = 0; c < 3; ++c) {
            const double v = l + strength * (channel[c] - pivot);
            ramp[static_cast<std::size_t>(l)][static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
    }
    return ramp;
}

} // namespace

bool duotone(Image& image, std::uint32_t colour) {
    if (!isValidRgb(image)) {
        setLastError(Error::BadParameter);
        return false;
    }
    const Ramp ramp = makeRamp(colour);
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += 3) {
            const auto& shade = ramp[luma(p[0], p[1], p[2])];
            p[0] = shade[0];
            p[1] = shade[1];
            p[2] = shade[2];
        }
    }
    setLastError(Error::None);
    return true;
}

} // namespace imaging
