#include "imaging/pixels/ImageBuffers.h"

#include "imaging/Error.h"
#include "imaging/Limits.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace imaging {

namespace {

bool holdsRows(const Image& image, std::size_t rowBytes) {
    if (image.width <= 0 || image.height <= 0 || image.stride < rowBytes)
        return false;
    const auto rows = static_cast<std::size_t>(image.height);
    // The last row may be short of a full stride, as in buffers of other libraries.
    return image.pixels.size() >= image.stride * (rows - 1) + rowBytes;
}

// Large buffers are asked to live on huge pages before they are first
// touched: a 12-megapixel picture then takes a few dozen page faults instead
// of thousands, which on virtual machines costs more than the pixel work.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

void fillZero(std::vector<std::uint8_t>& pixels, std::size_t size) {
    pixels.reserve(size);
#ifdef MADV_HUGEPAGE
    if (size >= 2 * kHugePage) {
        const auto begin = reinterpret_cast<std::uintptr_t>(pixels.data());
        const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
        if (last > first)
            ::madvise(reinterpret_cast<void*>(first), last - first,
                      MADV_HUGEPAGE); // a hint: failure is harmless
    }
#endif
    pixels.resize(size);
}

Image allocate(int width, int height, int bitsPerPixel, std::size_t stride) {
    if (!dimensionsAllowed(width, height)) {
        setLastError(width <= 0 || height <= 0 ? Error::BadParameter : Error::TooLarge);
        return {};
    }
    Image image;
    try {
        fillZero(image.pixels, stride * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return {};
    }
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bitsPerPixel;
    image.stride = stride;
    return image;
}

} // namespace

bool isValidRgb(const Image& image) {
    return image.bitsPerPixel == 24 && holdsRows(image, static_cast<std::size_t>(image.width) * 3);
}

bool isValidBitmap(const Image& image) {
    return image.bitsPerPixel == 1 && holdsRows(image, (static_cast<std::size_t>(image.width) + 7) / 8);
}

Image allocateRgb(int width, int height) {
    return allocate(width, height, 24, static_cast<std::size_t>(width > 0 ? width : 0) * 3);
}

Image allocateBitmap(int width, int height) {
    return allocate(width, height, 1, (static_cast<std::size_t>(width > 0 ? width : 0) + 7) / 8);
}

} // namespace imaging
