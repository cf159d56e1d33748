#include "imaging/pixels/Duotone.h"

#include "imaging/Error.h"
#include "imaging/pixels/Grayscale.h"
#include "imaging/pixels/ImageBuffers.h"

#include <array>

namespace imaging {

namespace {

// The colour of each luma: black..colour below the colour's own luma,
// colour..white above it, rounded to nearest.
std::array<std::array<std::uint8_t, 3>, 256> makeRamp(std::uint32_t colour) {
    const unsigned channel[3] = {colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu};
    const unsigned pivot = luma(static_cast<std::uint8_t>(channel[0]), static_cast<std::uint8_t>(channel[1]),
                                static_cast<std::uint8_t>(channel[2]));
    std::array<std::array<std::uint8_t, 3>, 256> ramp{};
    for (unsigned l = 0; l < 256; ++l) {
        for (int c = 0; c < 3; ++c) {
            const unsigned m = channel[c];
            unsigned v;
            if (l <= pivot && pivot > 0)
                v = (m * l + pivot / 2) / pivot;
            else
                v = m + ((255 - m) * (l - pivot) + (255 - pivot) / 2) / (255 - pivot);
            ramp[l][static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(v);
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
    const auto ramp = makeRamp(colour);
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
