#pragma once
// Bounds every decoder checks before it allocates, so a hostile header
// cannot ask for unbounded memory.

#include "imaging/Error.h"

#include <cstddef>
#include <cstdint>

namespace imaging {

inline constexpr int kMaxDimension = 65535;
/// 256 megapixels: 768 MB at 24 bits, far beyond any camera of today.
inline constexpr std::uint64_t kMaxPixels = 256ull * 1024 * 1024;

/// True when a width x height picture may be allocated.
constexpr bool dimensionsAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kMaxPixels;
}

/// Why a width x height picture that dimensionsAllowed() refuses is refused:
/// NoPixels when a side is 0 (or less), TooLarge otherwise.
constexpr Error sizeRefusal(std::int64_t width, std::int64_t height) {
    return width <= 0 || height <= 0 ? Error::NoPixels : Error::TooLarge;
}

} // namespace imaging
