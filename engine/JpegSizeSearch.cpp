/*
 * Bisects the JPEG quality with a halving step, after two early exits: a raw size already below
 * the limit, and a quality-0 encoding that still exceeds it.
 */
#include "engine/JpegSizeSearch.h"

namespace engine {

std::uint64_t searchJpegQuality(std::uint64_t limit, std::uint64_t rawSize, std::int32_t& quality,
                                const EncodedSizeAt& encodedSize) {
    if (rawSize < limit)
        return rawSize;
    const auto smallest = encodedSize(0);
    if (!smallest)
        return UINT64_MAX;
    if (*smallest > limit)
        return *smallest;

    // Single precision on purpose: the stop ratio is the float nearest 0.885.
    constexpr double kStopRatio = static_cast<double>(0.885f);
    // Starting at 100, the steps run 50, 25, 12, 6, 3, 1 and then stay at 1, so the quality still
    // moves once halving reaches zero.
    std::int32_t step = quality;
    for (int round = 0; round < 10; ++round) {
        const auto size = encodedSize(quality);
        if (!size)
            return UINT64_MAX;
        if (*size > limit) {
            step /= 2;
            quality -= step == 0 ? 1 : step;
        } else {
            if (static_cast<double>(*size) / static_cast<double>(limit) >= kStopRatio)
                break;
            step /= 2;
            quality += step == 0 ? 1 : step;
        }
    }
    return 0;
}

} // namespace engine
