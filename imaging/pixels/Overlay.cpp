/*
 * Blends the overlapping part of one picture into another, row by row. overlayImage clips the
 * source to the target and turns the opacity into a fixed-point weight, from which blendRow mixes
 * the bytes; full opacity is a plain copy and a weight of zero writes nothing.
 */
#include "imaging/pixels/Overlay.h"

#include "imaging/Error.h"
#include "imaging/pixels/ImageBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace imaging {

namespace {

constexpr int kOpacityBits = 16;

void blendRow(std::uint8_t* __restrict to, const std::uint8_t* __restrict from, std::size_t count,
              std::uint32_t alpha) {
    // The two weights add up to 65536, so the sum below is at most 255 * 65536 + 32768, which fits
    // in 32 bits and shifts down to 255.
    const std::uint32_t keep = (1u << kOpacityBits) - alpha;
    constexpr std::uint32_t half = 1u << (kOpacityBits - 1);
    // At half opacity alpha is 32768, so 10 and 21 give 15.5, which half rounds up to 16.
    for (std::size_t i = 0; i < count; ++i)
        to[i] = static_cast<std::uint8_t>((to[i] * keep + from[i] * alpha + half) >> kOpacityBits);
}

} // namespace

bool overlayImage(Image& target, const Image& source, int x, int y, double opacity) {
    // Testing for inside the range and negating also refuses NaN.
    if (!isValidRgb(target) || !isValidRgb(source) || &target == &source ||
        !(opacity >= 0.0 && opacity <= 1.0)) {
        setLastError(Error::BadParameter);
        return false;
    }
    // Placement in 64 bits: a position near the int limits must not wrap.
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + source.width, target.width);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + source.height, target.height);
    if (left < right && top < bottom) {
        const auto alpha = static_cast<std::uint32_t>(std::lround(opacity * (1 << kOpacityBits)));
        const std::size_t bytes = static_cast<std::size_t>(right - left) * 3;
        for (long long ty = top; ty < bottom; ++ty) {
            std::uint8_t* to = target.row(static_cast<int>(ty)) + static_cast<std::size_t>(left) * 3;
            // With x = -10, left is 0 and reading starts at source column 10.
            const std::uint8_t* from =
                source.row(static_cast<int>(ty - y)) + static_cast<std::size_t>(left - x) * 3;
            if (alpha == 1u << kOpacityBits)
                std::memcpy(to, from, bytes);
            else if (alpha != 0)
                blendRow(to, from, bytes, alpha);
        }
    }
    setLastError(Error::None);
    return true;
}

} // namespace imaging
